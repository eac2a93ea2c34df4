#pragma once

#include <QDomElement>
#include <QObject>
#include <QString>

class QDomDocument;

// Registry of the discovered RDM devices and their outgoing request queues.
class RdmDeviceData : public QObject
{
    Q_OBJECT
public:
    explicit RdmDeviceData(QObject* parent = nullptr);

    void clear();
    void LoadRdmScheduleData(const QString& directory);
    bool saveRdmScheduleData(const QString& directory);
    QDomElement writeRdmData(QDomDocument& document);

signals:
    void rdmDeviceDataCleared();
};
