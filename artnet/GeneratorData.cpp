#include "GeneratorData.h"

GeneratorData::GeneratorData(QObject* parent) : QObject(parent)
{
    m_functionNames = QStringList{tr("Ramp"), tr("Alternate"), tr("Step"), tr("Sine"), tr("Control"), tr("On/Off")};
    m_workerThread.setObjectName(QStringLiteral("GeneratorWorker"));
    m_workerThread.start();
}

GeneratorData::~GeneratorData()
{
    shutdown();
}

void GeneratorData::shutdown()
{
    if (m_workerThread.isRunning()) {
        m_workerThread.quit();
        m_workerThread.wait();
    }
}

int GeneratorData::count() const
{
    return 0;
}

GeneratorControls* GeneratorData::generatorAt(int) const
{
    return nullptr;
}

void GeneratorData::setArtNetEngine(ArtNetEngine* engine)
{
    m_engine = engine;
}

void GeneratorData::LoadGeneratorData(const QString&) {}

bool GeneratorData::SaveGeneratorData(const QString&)
{
    return true;
}

void GeneratorData::clear()
{
    emit generatorDataCleared();
}
