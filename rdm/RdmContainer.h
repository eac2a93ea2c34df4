#pragma once

#include <QObject>
#include <QString>

// The RDM parameter catalogue: standard texts and the per-model description cache.
class RdmContainer : public QObject
{
    Q_OBJECT
public:
    explicit RdmContainer(QObject* parent = nullptr);

    void loadRdmContainerData(const QString& directory);
    bool saveRdmContainerData(const QString& directory);
};
