#pragma once

#include <QIODevice>

// Write-only device that breaks encoded content into lines of a fixed length
// on its way to a target device.
class MimeContentFormatter : public QIODevice
{
    Q_OBJECT
public:
    MimeContentFormatter(QIODevice* target, int lineLength, QObject* parent = nullptr);

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override = 0;

    QIODevice* m_target;
    int m_lineLength;
};
