#pragma once

#include "MimePart.h"

#include <QList>

// A multipart body part holding other parts (not owned) in order, separated
// by its boundary.
class MimeMultiPart : public MimePart
{
public:
    enum MultiPartType
    {
        Mixed = 0,
        Digest = 1,
        Alternative = 2,
        Related = 3,
        Report = 4,
        Signed = 5,
        Encrypted = 6
    };

    explicit MimeMultiPart(MultiPartType type = Related);
    ~MimeMultiPart() override;

    void setMimeType(MultiPartType type);
    MultiPartType getMimeType() const { return m_type; }

    // The part stays owned by the caller and must outlive the writing.
    void addPart(MimePart* part);
    const QList<MimePart*>& getParts() const { return m_parts; }

    // The boundary for one byte: the lower-case hexadecimal MD5 of it.
    static QString boundaryFor(quint8 byte);

protected:
    void writeContent(QIODevice* device) override;
    void prepareToWrite() override;

private:
    MultiPartType m_type;
    quint8 m_boundaryByte = 0;
    QList<MimePart*> m_parts;
    QList<QByteArray> m_rendered;
};
