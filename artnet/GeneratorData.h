#pragma once

#include "UniverseProtocols.h"
#include "XmlFiles.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThread>

#include <functional>

class ArtNetEngine;
class GeneratorControls;
class GeneratorOutput;
class QTimer;

// Owner of the project's DMX test-pattern generators, the worker thread they
// run on with its forty rate timers (each running while a generator uses it),
// and the project file "/generators.xml".
class GeneratorData : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultRate = 36;
    static constexpr int MaxRate = 40;

    explicit GeneratorData(QObject* parent = nullptr);
    ~GeneratorData() override;

    // Appends a generator with the default settings, paced at rate 36 and
    // connected to the engine when there is one.
    GeneratorControls* createGenerator();
    // Moves the generator at index to the timer of rate (none outside 1..40).
    void setGeneratorRate(int index, int rate);
    // Stops the generator, closes its control panel and releases it.
    void deleteGenerator(int index);

    int count() const { return m_generators.size(); }
    GeneratorControls* generatorAt(int index) const;
    const QStringList& functionNames() const { return m_functionNames; }
    // The protocols a generator can send, with the universe range of each.
    UniverseProtocols& protocols() { return m_protocols; }
    const UniverseProtocols& protocols() const { return m_protocols; }
    // The rate timer of a rate, or null; the timers live on the worker thread.
    QTimer* rateTimer(int rate) const { return m_rateTimers.value(rate); }
    QThread* workerThread() { return &m_workerThread; }
    // Sends the frames on the worker thread when the engine's transport allows it.
    GeneratorOutput* output() const { return m_output; }

    // Hands the generators' output to the engine: every generator, also those
    // made before, is connected to it.
    void setArtNetEngine(ArtNetEngine* engine);
    ArtNetEngine* artNetEngine() const;

    XmlFiles::LoadResult LoadGeneratorData(const QString& directory);
    // Returns false when the file could not be written.
    bool SaveGeneratorData(const QString& directory);

    // Releases every generator with its panel and stops and joins the worker
    // thread; safe to call more than once.
    void shutdown();

public slots:
    void clear();

signals:
    void generatorDataCleared();
    void generatorAdded(int index);

private:
    UniverseProtocols m_protocols;
    // Appends a generator following the timer of rate (none outside 1..40),
    // set up by setup before it is announced.
    GeneratorControls* appendGenerator(const std::function<void(GeneratorControls*)>& setup,
                                       int rate = DefaultRate);
    void connectToEngine(GeneratorControls* generator);
    void releaseGenerator(GeneratorControls* generator);
    // Counts a generator onto (+1) or off (-1) the timer of a rate; a timer runs only while
    // some generator uses it, so an idle program is not woken hundreds of times a second.
    void useRateTimer(int rate, int change);

    QList<GeneratorControls*> m_generators;
    QStringList m_functionNames;
    QHash<int, QTimer*> m_rateTimers;
    QHash<int, int> m_rateTimerUsers;
    QHash<GeneratorControls*, int> m_generatorRates;
    QThread m_workerThread;
    GeneratorOutput* m_output;
    QPointer<ArtNetEngine> m_engine;
};
