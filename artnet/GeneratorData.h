#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

class ArtNetEngine;
class GeneratorControls;

// Owner of the project's DMX test-pattern generators and the worker thread
// they run on.
class GeneratorData : public QObject
{
    Q_OBJECT
public:
    explicit GeneratorData(QObject* parent = nullptr);
    ~GeneratorData() override;

    int count() const;
    GeneratorControls* generatorAt(int index) const;
    const QStringList& functionNames() const { return m_functionNames; }
    void setArtNetEngine(ArtNetEngine* engine);

    void LoadGeneratorData(const QString& directory);
    // Returns false when the file could not be written.
    bool SaveGeneratorData(const QString& directory);

    // Stops and joins the worker thread; safe to call more than once.
    void shutdown();

public slots:
    void clear();

signals:
    void generatorDataCleared();
    void generatorAdded(int index);

private:
    QStringList m_functionNames;
    QThread m_workerThread;
    ArtNetEngine* m_engine = nullptr;
};
