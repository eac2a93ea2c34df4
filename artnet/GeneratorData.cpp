#include "GeneratorData.h"

#include "ArtNetEngine.h"
#include "GeneratorControls.h"
#include "GeneratorOutput.h"
#include "XmlFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QDomElement>
#include <QTimer>

#include <cctype>
#include <optional>

namespace {
const QString FileName = QStringLiteral("/generators.xml");
const QString RootName = QStringLiteral("Generators");
const QString ElementName = QStringLiteral("Generator");

quint32 readUInt(const QDomElement& element, const QString& name)
{
    bool ok = false;
    const quint32 value = element.attribute(name).toUInt(&ok);
    return ok ? value : 0;
}

qint32 readInt(const QDomElement& element, const QString& name)
{
    bool ok = false;
    const qint32 value = element.attribute(name).toInt(&ok);
    return ok ? value : 0;
}

// The 512 levels of an attribute written as hexadecimal digits; none when it is missing or is
// anything else.
std::optional<QByteArray> readLevels(const QDomElement& element, const QString& name)
{
    const QString text = element.attribute(name);
    if (text.size() != 2 * GeneratorControls::Slots)
        return std::nullopt;
    for (const QChar c : text) {
        if (!isxdigit(c.unicode() < 128 ? c.toLatin1() : 'x'))
            return std::nullopt;
    }
    return QByteArray::fromHex(text.toLatin1());
}
} // namespace

GeneratorData::GeneratorData(QObject* parent) : QObject(parent), m_output(new GeneratorOutput)
{
    // A name's position is its GeneratorControls::Function number.
    m_functionNames =
        QStringList{tr("Ramp"), tr("Alternate"), tr("Step"), tr("Sine"), tr("Control"), tr("On/Off")};

    m_workerThread.setObjectName(QStringLiteral("GeneratorWorker"));
    for (int rate = 1; rate <= MaxRate; ++rate) {
        auto* timer = new QTimer;
        m_rateTimers.insert(rate, timer);
        timer->setInterval(1000 / rate);
        // A coarse timer may stretch or shrink each interval by 5 %, which drifts
        // the frame rate off the chosen one (30 fps came out at 31.25 on the wire).
        timer->setTimerType(Qt::PreciseTimer);
        timer->moveToThread(&m_workerThread);
        connect(&m_workerThread, &QThread::finished, timer, &QObject::deleteLater);
    }
    m_output->moveToThread(&m_workerThread);
    m_workerThread.start();
}

GeneratorData::~GeneratorData()
{
    shutdown();
    delete m_output;
}

void GeneratorData::shutdown()
{
    if (!m_generators.isEmpty())
        clear();
    m_rateTimers.clear();
    m_rateTimerUsers.clear();
    if (m_workerThread.isRunning()) {
        m_workerThread.quit();
        m_workerThread.wait();
    }
}

GeneratorControls* GeneratorData::appendGenerator(const std::function<void(GeneratorControls*)>& setup,
                                                  int rate)
{
    auto* generator = new GeneratorControls;
    generator->moveToThread(&m_workerThread);
    connect(&m_workerThread, &QThread::finished, generator, &QObject::deleteLater);
    m_generators.append(generator);
    const int index = m_generators.size() - 1;
    // Attached once, to the timer it keeps: leaving a timer searches all of
    // that timer's connections, which made loading many generators quadratic.
    setGeneratorRate(index, rate);
    if (setup)
        setup(generator);
    connectToEngine(generator);
    emit generatorAdded(index);
    return generator;
}

GeneratorControls* GeneratorData::createGenerator()
{
    return appendGenerator(nullptr);
}

void GeneratorData::setGeneratorRate(int index, int rate)
{
    GeneratorControls* generator = generatorAt(index);
    if (!generator)
        return;
    useRateTimer(m_generatorRates.value(generator, 0), -1);
    generator->attachTimer(m_rateTimers.value(rate));
    m_generatorRates.insert(generator, rate);
    useRateTimer(rate, +1);
    generator->setFps(rate);
}

void GeneratorData::useRateTimer(int rate, int change)
{
    QTimer* timer = m_rateTimers.value(rate);
    if (!timer)
        return;
    const int before = m_rateTimerUsers.value(rate, 0);
    const int after = qMax(0, before + change);
    m_rateTimerUsers.insert(rate, after);
    // The timers live on the worker thread: they are started and stopped there.
    if (before == 0 && after > 0)
        QMetaObject::invokeMethod(timer, qOverload<>(&QTimer::start), Qt::QueuedConnection);
    else if (before > 0 && after == 0)
        QMetaObject::invokeMethod(timer, &QTimer::stop, Qt::QueuedConnection);
}

GeneratorControls* GeneratorData::generatorAt(int index) const
{
    return m_generators.value(index);
}

void GeneratorData::setArtNetEngine(ArtNetEngine* engine)
{
    if (m_engine == engine)
        return;
    if (m_engine) {
        for (GeneratorControls* generator : qAsConst(m_generators))
            disconnect(generator, nullptr, m_engine, nullptr);
    }
    for (GeneratorControls* generator : qAsConst(m_generators))
        disconnect(generator, nullptr, m_output, nullptr);
    m_engine = engine;
    m_output->setEngine(engine && engine->sendsFromAnyThread() ? engine : nullptr);
    for (GeneratorControls* generator : qAsConst(m_generators))
        connectToEngine(generator);
}

ArtNetEngine* GeneratorData::artNetEngine() const
{
    return m_engine;
}

void GeneratorData::connectToEngine(GeneratorControls* generator)
{
    if (!m_engine || !generator)
        return;
    ArtNetEngine* engine = m_engine;
    if (engine->sendsFromAnyThread()) {
        // The frames go out on the generators' own thread, a bounded slice per turn: a hundred
        // generators over the whole universe range leave the GUI thread free. The generator builds
        // its next frame only once this one has gone out.
        GeneratorOutput* output = m_output;
        connect(
            generator, &GeneratorControls::sendArtDmxPackets, output,
            [output, generator](quint32 first, quint32 last, const QByteArray& levels) {
                output->enqueue(generator, first, last, levels, generator->isSync());
            },
            Qt::DirectConnection);
        generator->setPacedOutput(true);
        return;
    }
    // A transport bound to the engine's thread: the calls are queued to it. The generator builds
    // its next frame only once the engine sent this one: a busy GUI thread never collects more
    // than one frame per generator, whatever the rate and range.
    connect(generator, &GeneratorControls::sendArtDmxPackets, engine,
            [engine, generator](quint32 first, quint32 last, const QByteArray& levels) {
                engine->sendArtDmxPackets(first, last, levels);
                generator->frameDelivered();
            });
    generator->setPacedOutput(true);
    connect(generator, &GeneratorControls::sendArtSync, m_engine, &ArtNetEngine::sendArtSync,
            Qt::UniqueConnection);
}

void GeneratorData::releaseGenerator(GeneratorControls* generator)
{
    // The panel stores its levels back into the generator on destruction, so
    // it goes first, on this (the GUI) thread.
    delete generator->panelWindow();
    generator->setPanelWindow(nullptr);
    // No frame is built after this returns.
    generator->stop();
    useRateTimer(m_generatorRates.take(generator), -1);
    disconnect(generator, nullptr, nullptr, nullptr);
    m_output->forget(generator);
    // Frames queued to the engine before the stop go out now, so none of this
    // generator's packets follows its removal.
    if (m_engine && m_engine->thread() == QThread::currentThread())
        QCoreApplication::sendPostedEvents(m_engine, QEvent::MetaCall);
    generator->deleteLater();
}

void GeneratorData::deleteGenerator(int index)
{
    GeneratorControls* generator = generatorAt(index);
    if (!generator)
        return;
    releaseGenerator(generator);
    m_generators.removeAt(index);
}

void GeneratorData::clear()
{
    const QList<GeneratorControls*> generators = m_generators;
    m_generators.clear();
    for (GeneratorControls* generator : generators)
        releaseGenerator(generator);
    emit generatorDataCleared();
}

XmlFiles::LoadResult GeneratorData::LoadGeneratorData(const QString& directory)
{
    QDomDocument document;
    const XmlFiles::LoadResult result =
        XmlFiles::load(directory + FileName, RootName, "LoadGeneratorData", document);
    if (!result)
        return result;
    for (QDomNode node = document.documentElement().firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (node.nodeName() != ElementName)
            continue;
        const QDomElement element = node.toElement();
        const int fps = readInt(element, QStringLiteral("fps"));
        const std::optional<QByteArray> levels = readLevels(element, QStringLiteral("levels"));
        const std::optional<QByteArray> panelLevels = readLevels(element, QStringLiteral("panelLevels"));
        // The generator is fully set up before it is announced, so views and
        // sorted proxies see its real values.
        appendGenerator(
            [&](GeneratorControls* generator) {
                generator->setName(element.attribute(QStringLiteral("name")));
                generator->setFirstUniverse(readUInt(element, QStringLiteral("rangeStart")));
                generator->setLastUniverse(readUInt(element, QStringLiteral("rangeStop")));
                generator->setProtocol(readInt(element, QStringLiteral("protocol")));
                generator->setPriority(quint8(readUInt(element, QStringLiteral("priority")) & 0xFF));
                generator->setFunction(readInt(element, QStringLiteral("function")));
                if (panelLevels)
                    generator->setPanelLevels(*panelLevels);
                // A generator stored without its levels would send levels nobody set (a
                // blackout on a live universe): it comes back disabled.
                if (levels)
                    generator->setLevels(*levels, 0, GeneratorControls::Slots);
                generator->setEnabled(levels && readUInt(element, QStringLiteral("enabled")) != 0);
            },
            fps);
    }
    return result;
}

bool GeneratorData::SaveGeneratorData(const QString& directory)
{
    QDomDocument document(QStringLiteral("GeneratorData"));
    QDomElement root = XmlFiles::createRoot(document, RootName, false);
    for (GeneratorControls* generator : qAsConst(m_generators)) {
        QDomElement element = document.createElement(ElementName);
        element.setAttribute(QStringLiteral("name"), generator->name());
        element.setAttribute(QStringLiteral("rangeStart"), generator->firstUniverse());
        element.setAttribute(QStringLiteral("rangeStop"), generator->lastUniverse());
        element.setAttribute(QStringLiteral("protocol"), generator->protocol());
        element.setAttribute(QStringLiteral("priority"), uint(generator->priority()));
        element.setAttribute(QStringLiteral("function"), generator->function());
        element.setAttribute(QStringLiteral("fps"), generator->fps());
        element.setAttribute(QStringLiteral("enabled"), generator->isEnabled() ? 1 : 0);
        // The levels it sends from and the control panel's faders, as hexadecimal digits.
        element.setAttribute(QStringLiteral("levels"), QString::fromLatin1(generator->pattern().toHex()));
        if (generator->hasPanelLevels())
            element.setAttribute(QStringLiteral("panelLevels"),
                                 QString::fromLatin1(generator->panelLevels().toHex()));
        root.appendChild(element);
    }
    return XmlFiles::save(QDir::cleanPath(directory + FileName), document, 1);
}
