// The generators' owner: rate timers on the worker thread, creating, re-rating
// and releasing generators, their hand-over to the Art-Net engine (through a
// fake transport) and the file "/generators.xml".
#include "ArtNetEngine.h"
#include "ArtNetFakeTransport.h"
#include "GeneratorControls.h"
#include "GeneratorData.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

namespace {
// Expected state of one generator, used both to set generators up and to check loaded ones. Rows
// fill it by position, so the field order is part of every table below: {QString(), 0, 0, 0, 44,
// 0, 0, false} means priority 44. Priority is an int here, so the generator's 8-bit value is
// widened before it is compared.
struct Attributes
{
    QString name;
    quint32 first;
    quint32 last;
    int protocol;
    int priority;
    int function;
    int fps;
    bool enabled;
};

// A QVERIFY that fails in here leaves this helper, not the calling test, which then carries on
// without the file. On success the QFile destructor closes and flushes the file, so a load right
// after the call sees all of the content.
void writeFile(const QString& directory, const QByteArray& content)
{
    QFile file(directory + QStringLiteral("/generators.xml"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// 512 levels as a file stores them: hexadecimal digits.
QByteArray levelsAttribute(const QByteArray& name, char level)
{
    // The leading space lets the result be appended straight after another attribute. 512 bytes
    // become 1024 digits: level 7 gives "07" repeated 512 times.
    return " " + name + "=\"" + QByteArray(512, level).toHex() + "\"";
}

QByteArray generatorsFile(const QByteArray& body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE GeneratorData>\n<Generators>\n" + body +
           "</Generators>\n";
}

// The size test comes first because at(8) and at(9) need ten bytes. The identifier is built with
// an explicit length of 8 so that its closing zero byte is compared too. The opcode 0x5000 travels
// low byte first, hence 0x00 and then 0x50.
bool isArtDmx(const QByteArray& datagram)
{
    return datagram.size() >= 10 && datagram.startsWith(QByteArray("Art-Net\0", 8)) &&
           quint8(datagram.at(8)) == 0x00 && quint8(datagram.at(9)) == 0x50;
}

// Counts from the first datagram the transport ever recorded, so a test interested in a later
// period has to take a count beforehand and compare against it.
int artDmxCount(const ArtNetFakeTransport& transport)
{
    int count = 0;
    for (const auto& sent : transport.sent)
        count += isArtDmx(sent.data) ? 1 : 0;
    return count;
}

// The low byte comes first: bytes 0x07 0x01 give 0x0107, which is 263. The quint8 casts keep a
// byte of 0x80 or more from being sign-extended and filling the upper bits. The datagram must hold
// at least 16 bytes, so callers check isArtDmx() first.
quint16 portAddressOf(const QByteArray& datagram)
{
    return quint16(quint8(datagram.at(14)) | (quint8(datagram.at(15)) << 8));
}

// Repeated frames collapse into one entry, so a comparison with the expected set fails both when a
// universe is missing and when an unexpected one was sent.
QSet<quint16> universesSent(const ArtNetFakeTransport& transport)
{
    QSet<quint16> universes;
    for (const auto& sent : transport.sent) {
        if (isArtDmx(sent.data))
            universes.insert(portAddressOf(sent.data));
    }
    return universes;
}

// Sets a flag on destruction and checks that its generator still exists then.
class PanelStandIn : public QObject
{
public:
    // No QObject parent is passed on, so the object lives until the generator's owner deletes it.
    PanelStandIn(GeneratorControls* generator, bool* destroyed)
        : m_generator(generator), m_destroyed(destroyed)
    {
    }
    ~PanelStandIn() override
    {
        // A panel stores its levels back on destruction: the generator must still be there.
        m_generator->setPanelLevels(QByteArray(512, char(1)));
        *m_destroyed = true;
    }

private:
    // Used in the destructor, so the generator has to outlive this object; that order is what the
    // test is about.
    GeneratorControls* m_generator;
    // Points at a local variable of the test, which must still exist when the panel is destroyed.
    bool* m_destroyed;
};
} // namespace

// Lets QVariant hold the struct, which QTest::addColumn and QFETCH need for QList<Attributes>. The
// macro has to stand at global scope, after the struct is complete.
Q_DECLARE_METATYPE(Attributes)

class TestGeneratorData : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs these slots in the order of declaration. A slot whose name ends in _data is not
    // a test itself: it supplies the rows for the slot of the same name without the suffix.
    void functionNames();
    void rateTimers();
    void createGeneratorDefaults();
    void setGeneratorRate_data();
    void setGeneratorRate();
    void deleteOutsideTheListDoesNothing();
    void saveAndLoadKeepEveryAttribute();
    void savedFileFormat();
    void saveReportsFailure();
    void load_data();
    void load();
    void loadAppends();
    void levelsSurviveSaveAndLoad();
    void generatorWithoutLevelsSendsNothing();
    void loadIgnoresBadFiles_data();
    void loadIgnoresBadFiles();
    void sharedTimerServesInAttachOrder();
    void everyGeneratorReachesTheEngine();
    void removalStopsOutput_data();
    void removalStopsOutput();
    void panelGoesBeforeItsGenerator();
    void framesTakeOneSnapshot();
    void busyGuiThreadCollectsOneFramePerGenerator();

private:
    // Shared by several tests and removed with the test object. Each test that writes here makes
    // its own subdirectory, and "missing" must not be created, because saveReportsFailure() relies
    // on its absence.
    QTemporaryDir m_dir;
};

void TestGeneratorData::functionNames()
{
    GeneratorData data;
    // The comparison goes by position as well as by text. Files store a function as a number, so
    // moving a name in this list matters.
    QCOMPARE(data.functionNames(),
             (QStringList{QStringLiteral("Ramp"), QStringLiteral("Alternate"), QStringLiteral("Step"),
                          QStringLiteral("Sine"), QStringLiteral("Control"), QStringLiteral("On/Off")}));
}

void TestGeneratorData::rateTimers()
{
    GeneratorData data;
    // Rates run from 1 to 40; the values just outside give a null pointer.
    QVERIFY(!data.rateTimer(0));
    QVERIFY(!data.rateTimer(41));
    // The interval is 1000 / rate in whole milliseconds, rounded down: 1000 / 30 = 33.3 gives 33
    // and 1000 / 36 = 27.8 gives 27, so rate 36 really ticks about 37 times a second.
    const QList<QPair<int, int>> intervals{{1, 1000}, {10, 100}, {25, 40}, {30, 33}, {36, 27}, {40, 25}};
    for (const auto& pair : intervals)
        QCOMPARE(data.rateTimer(pair.first)->interval(), pair.second);
    for (int rate = 1; rate <= 40; ++rate) {
        QTimer* timer = data.rateTimer(rate);
        QVERIFY(timer);
        // A QTimer may be started and stopped only from the thread it lives in, so every change to
        // these timers has to be carried out on the worker.
        QCOMPARE(timer->thread(), data.workerThread());
        QVERIFY(!timer->isSingleShot());
        QCOMPARE(timer->timerType(), Qt::PreciseTimer);
    }
    // A timer runs only while a generator is paced by it: an idle program sleeps.
    QTest::qWait(20);
    for (int rate = 1; rate <= 40; ++rate)
        QVERIFY(!data.rateTimer(rate)->isActive());
    // Both generators start at the default rate of 36 and share that timer. Neither is enabled, so
    // it is being attached to a timer, not being enabled, that makes the timer run.
    data.createGenerator();
    data.createGenerator();
    // Timers change state on the worker thread, so the test polls for the result instead of
    // checking once.
    QTRY_VERIFY(data.rateTimer(36)->isActive());
    // Moves the first generator only; the second one still needs the timer for 36, which must keep
    // running.
    data.setGeneratorRate(0, 10);
    QTRY_VERIFY(data.rateTimer(10)->isActive());
    QVERIFY(data.rateTimer(36)->isActive());
    // Takes away the last generator at 36 while the one at 10 stays.
    data.deleteGenerator(1);
    QTRY_VERIFY(!data.rateTimer(36)->isActive());
    QVERIFY(data.rateTimer(10)->isActive());
    data.setGeneratorRate(0, 40);
    QTRY_VERIFY(!data.rateTimer(10)->isActive());
    QTRY_VERIFY(data.rateTimer(40)->isActive());
    data.clear();
    QTRY_VERIFY(!data.rateTimer(40)->isActive());
    // Clearing the list leaves the worker thread running for later generators; shutdown() is what
    // ends it.
    QVERIFY(data.workerThread()->isRunning());
    data.shutdown();
    QVERIFY(!data.workerThread()->isRunning());
    // Safe to call twice (the destructor calls it again).
    data.shutdown();
}

void TestGeneratorData::createGeneratorDefaults()
{
    GeneratorData data;
    QSignalSpy added(&data, &GeneratorData::generatorAdded);
    GeneratorControls* first = data.createGenerator();
    GeneratorControls* second = data.createGenerator();
    QCOMPARE(data.count(), 2);
    QCOMPARE(added.count(), 2);
    // The signal's first argument is the position of the new generator in the list.
    QCOMPARE(added.at(0).at(0).toInt(), 0);
    QCOMPARE(added.at(1).at(0).toInt(), 1);
    QCOMPARE(data.generatorAt(0), first);
    QCOMPARE(data.generatorAt(1), second);
    QVERIFY(!data.generatorAt(2));
    QVERIFY(!data.generatorAt(-1));

    // Living on the worker thread lets a generator build its frames there, apart from the thread
    // that calls createGenerator().
    QCOMPARE(first->thread(), data.workerThread());
    QCOMPARE(first->fps(), 36);
    QCOMPARE(first->timer(), data.rateTimer(36));
    QVERIFY(!first->isEnabled());
    QCOMPARE(first->function(), int(GeneratorControls::Ramp));
    QCOMPARE(first->protocol(), 0);
    // QCOMPARE needs the same type on both sides, hence the cast of the literal.
    QCOMPARE(first->priority(), quint8(100));
}

void TestGeneratorData::setGeneratorRate_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<bool>("hasTimer");

    QTest::newRow("1") << 1 << true;
    QTest::newRow("40") << 40 << true;
    QTest::newRow("0 follows no timer") << 0 << false;
    QTest::newRow("41 follows no timer") << 41 << false;
}

void TestGeneratorData::setGeneratorRate()
{
    QFETCH(int, rate);
    QFETCH(bool, hasTimer);

    GeneratorData data;
    GeneratorControls* generator = data.createGenerator();
    data.setGeneratorRate(0, rate);
    // The requested rate is kept even when no timer exists for it, so fps() can return 41 while
    // timer() is null.
    QCOMPARE(generator->fps(), rate);
    QCOMPARE(generator->timer(), hasTimer ? data.rateTimer(rate) : nullptr);
    // Out of the list: nothing happens.
    data.setGeneratorRate(1, 5);
    data.setGeneratorRate(-1, 5);
    // Still the old rate, so neither call fell back to the generator at index 0.
    QCOMPARE(generator->fps(), rate);
}

void TestGeneratorData::deleteOutsideTheListDoesNothing()
{
    GeneratorData data;
    data.createGenerator();
    // With one generator, index 1 is the first position past the end.
    data.deleteGenerator(1);
    data.deleteGenerator(-1);
    QCOMPARE(data.count(), 1);
    data.deleteGenerator(0);
    QCOMPARE(data.count(), 0);
}

void TestGeneratorData::saveAndLoadKeepEveryAttribute()
{
    // The rows sit at the limits: universes 0 and 32767, priorities 0 and 255, rates 1 and 40, an
    // empty name, and a name with non-ASCII letters and characters that XML must escape.
    const QList<Attributes> generators{
        {QStringLiteral("Front wash"), 1, 3, 0, 100, GeneratorControls::Ramp, 40, true},
        {QStringLiteral("Ünïcode & <tags>"), 0, 0, 1, 200, GeneratorControls::Sine, 1, false},
        {QString(), 32767, 32767, 0, 0, GeneratorControls::OnOff, 36, true},
        {QStringLiteral("panel"), 7, 9, 0, 255, GeneratorControls::Control, 25, false},
    };
    const QString directory = m_dir.filePath(QStringLiteral("roundtrip"));
    // QTemporaryDir creates just its own directory, and saving does not create missing ones.
    QVERIFY(QDir().mkpath(directory));
    {
        GeneratorData data;
        for (const Attributes& a : generators) {
            GeneratorControls* generator = data.createGenerator();
            generator->setName(a.name);
            generator->setUniverseRange(a.first, a.last);
            generator->setProtocol(a.protocol);
            generator->setPriority(quint8(a.priority));
            generator->setFunction(a.function);
            // The generator just created is the last one, so its index is count() - 1.
            data.setGeneratorRate(data.count() - 1, a.fps);
            generator->setSync(true);
        }
        // Enabled last, as a user would, and with sync set: sync is not stored.
        for (int i = 0; i < generators.size(); ++i)
            data.generatorAt(i)->setEnabled(generators.at(i).enabled);
        // The block ends right after saving, so the first owner and its worker are gone before the
        // second one loads the file.
        QVERIFY(data.SaveGeneratorData(directory));
    }
    GeneratorData loaded;
    QSignalSpy added(&loaded, &GeneratorData::generatorAdded);
    loaded.LoadGeneratorData(directory);
    QCOMPARE(loaded.count(), generators.size());
    QCOMPARE(added.count(), generators.size());
    for (int i = 0; i < generators.size(); ++i) {
        const Attributes& a = generators.at(i);
        GeneratorControls* generator = loaded.generatorAt(i);
        QCOMPARE(generator->name(), a.name);
        QCOMPARE(generator->firstUniverse(), a.first);
        QCOMPARE(generator->lastUniverse(), a.last);
        QCOMPARE(generator->protocol(), a.protocol);
        QCOMPARE(int(generator->priority()), a.priority);
        QCOMPARE(generator->function(), a.function);
        QCOMPARE(generator->fps(), a.fps);
        QCOMPARE(generator->timer(), loaded.rateTimer(a.fps));
        QCOMPARE(generator->isEnabled(), a.enabled);
        // Sync was switched on for every generator before saving, so false here shows that the
        // file did not carry it over.
        QVERIFY(!generator->isSync());
        QCOMPARE(generator->thread(), loaded.workerThread());
    }
    // Stop the loaded, enabled generators before the test moves on.
    loaded.clear();
}

void TestGeneratorData::savedFileFormat()
{
    const QString directory = m_dir.filePath(QStringLiteral("format"));
    QVERIFY(QDir().mkpath(directory));
    GeneratorData data;
    GeneratorControls* generator = data.createGenerator();
    generator->setName(QStringLiteral("G"));
    generator->setUniverseRange(2, 5);
    // Dot segments and doubled separators are taken out of the path.
    QVERIFY(data.SaveGeneratorData(directory + QStringLiteral("/./sub/..//")));
    // The path passed above reduces to the plain directory. Its "sub" part is never created, so
    // the path could not be opened as written on systems that resolve every segment.
    QFile file(directory + QStringLiteral("/generators.xml"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY2(
        text.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE GeneratorData>\n<Generators>"),
        text.constData());
    // Attributes are searched for one at a time, so their order inside the element is free. The
    // one-space indent is fixed, and enabled is written as a digit, the form that loading reads
    // back.
    QVERIFY2(text.contains("\n <Generator ") && text.contains("name=\"G\"") &&
                 text.contains("rangeStart=\"2\"") && text.contains("rangeStop=\"5\"") &&
                 text.contains("protocol=\"0\"") && text.contains("priority=\"100\"") &&
                 text.contains("function=\"0\"") && text.contains("fps=\"36\"") &&
                 text.contains("enabled=\"0\""),
             text.constData());
}

void TestGeneratorData::saveReportsFailure()
{
    GeneratorData data;
    data.createGenerator();
    // Besides hiding the warning, ignoreMessage() makes the test fail when the warning does not
    // appear.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot write .*generators.xml")));
    QVERIFY(!data.SaveGeneratorData(m_dir.filePath(QStringLiteral("missing/directory"))));
}

void TestGeneratorData::load_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QList<Attributes>>("expected");

    QTest::newRow("empty root") << QByteArray() << QList<Attributes>{};
    // Attributes that are absent load as zero, not as the defaults of a new generator: priority is
    // 0 instead of 100 and fps is 0 instead of 36, which leaves it without a timer.
    QTest::newRow("no attributes") << QByteArray("<Generator/>")
                                   << QList<Attributes>{{QString(), 0, 0, 0, 0, 0, 0, false}};
    // The text does not parse as a number and counts as 0, so the generator stays off.
    QTest::newRow("enabled true is not a number")
        << QByteArray("<Generator name=\"a\" enabled=\"true\" fps=\"36\"/>")
        << QList<Attributes>{{QStringLiteral("a"), 0, 0, 0, 0, 0, 36, false}};
    // Any number other than 0 enables, provided valid levels are stored too.
    QTest::newRow("enabled 2") << QByteArray("<Generator enabled=\"2\" fps=\"10\"" +
                                             levelsAttribute("levels", 0) + "/>")
                               << QList<Attributes>{{QString(), 0, 0, 0, 0, 0, 10, true}};
    // 300 is 0x12C; its low byte 0x2C is 44.
    QTest::newRow("priority keeps low 8 bits") << QByteArray("<Generator priority=\"300\"/>")
                                               << QList<Attributes>{{QString(), 0, 0, 0, 44, 0, 0, false}};
    // 4294967295 is the largest quint32, so it parses and is then limited to 32767, the highest
    // 15-bit universe.
    QTest::newRow("universes clamped")
        << QByteArray("<Generator rangeStart=\"4294967295\" rangeStop=\"4294967295\"/>")
        << QList<Attributes>{{QString(), 32767, 32767, 0, 0, 0, 0, false}};
    QTest::newRow("range stop clamped")
        << QByteArray("<Generator rangeStart=\"1\" rangeStop=\"4294967295\" enabled=\"1\" fps=\"40\"" +
                      levelsAttribute("levels", 0) + "/>")
        << QList<Attributes>{{QString(), 1, 32767, 0, 0, 0, 40, true}};
    // Written before levels were stored: nothing the operator set would go out.
    QTest::newRow("enabled without levels stays off")
        << QByteArray("<Generator enabled=\"1\" fps=\"40\" function=\"4\"/>")
        << QList<Attributes>{{QString(), 0, 0, 0, 0, 4, 40, false}};
    // Four digits are two bytes, far from the 512 needed, so the levels are refused and the
    // generator stays off.
    QTest::newRow("levels too short") << QByteArray("<Generator enabled=\"1\" levels=\"00ff\"/>")
                                      << QList<Attributes>{{QString(), 0, 0, 0, 0, 0, 0, false}};
    // The text has the right length of 1024 characters but holds no hexadecimal digit, so checking
    // the length of the attribute alone would let it through.
    QTest::newRow("levels not hexadecimal")
        << QByteArray("<Generator enabled=\"1\" levels=\"" + QByteArray(1024, 'g') + "\"/>")
        << QList<Attributes>{{QString(), 0, 0, 0, 0, 0, 0, false}};
    // Panel levels are no replacement for the levels that are sent; alone they do not let the
    // generator start.
    QTest::newRow("only panel levels")
        << QByteArray("<Generator enabled=\"1\"" + levelsAttribute("panelLevels", 7) + "/>")
        << QList<Attributes>{{QString(), 0, 0, 0, 0, 0, 0, false}};
    // The failed parse gives 0. Had -1 wrapped round to 4294967295, the clamp would have produced
    // 32767.
    QTest::newRow("negative universe is not unsigned")
        << QByteArray("<Generator rangeStart=\"-1\"/>")
        << QList<Attributes>{{QString(), 0, 0, 0, 0, 0, 0, false}};
    QTest::newRow("fps above 40 kept without timer")
        << QByteArray("<Generator fps=\"50\" function=\"3\" protocol=\"1\"/>")
        << QList<Attributes>{{QString(), 0, 0, 1, 0, 3, 50, false}};
    // Only Generator elements count. The other element, the comment and the loose text neither add
    // an entry nor end the reading, and file order is kept.
    QTest::newRow("other children skipped")
        << QByteArray("<Other name=\"x\"/><!-- note --><Generator name=\"b\"/>text<Generator name=\"c\"/>")
        << QList<Attributes>{{QStringLiteral("b"), 0, 0, 0, 0, 0, 0, false},
                             {QStringLiteral("c"), 0, 0, 0, 0, 0, 0, false}};
}

void TestGeneratorData::load()
{
    QFETCH(QByteArray, body);
    QFETCH(QList<Attributes>, expected);

    // A new directory for each row keeps one row's file from being read by the next.
    QTemporaryDir directory;
    writeFile(directory.path(), generatorsFile(body));
    GeneratorData data;
    data.LoadGeneratorData(directory.path());
    QCOMPARE(data.count(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const Attributes& a = expected.at(i);
        GeneratorControls* generator = data.generatorAt(i);
        QCOMPARE(generator->name(), a.name);
        QCOMPARE(generator->firstUniverse(), a.first);
        QCOMPARE(generator->lastUniverse(), a.last);
        QCOMPARE(generator->protocol(), a.protocol);
        QCOMPARE(int(generator->priority()), a.priority);
        QCOMPARE(generator->function(), a.function);
        QCOMPARE(generator->fps(), a.fps);
        // For rates 0 and 50 rateTimer() returns null, so this line also checks that no timer was
        // attached.
        QCOMPARE(generator->timer(), data.rateTimer(a.fps));
        QCOMPARE(generator->isEnabled(), a.enabled);
    }
    data.clear();
}

void TestGeneratorData::levelsSurviveSaveAndLoad()
{
    QTemporaryDir directory;
    QByteArray levels(512, '\0');
    QByteArray faders(512, '\0');
    for (int i = 0; i < 512; ++i) {
        // Neighbouring levels differ by 7 modulo 256 (3, 10, 17 and so on), so a shifted or
        // reordered byte shows up. The fader values run downwards from 255, so mixing up the two
        // attributes would show as well.
        levels[i] = char((i * 7 + 3) & 0xFF);
        faders[i] = char(255 - (i & 0xFF));
    }
    {
        GeneratorData data;
        GeneratorControls* control = data.createGenerator();
        control->setFunction(GeneratorControls::Control);
        control->setLevels(levels, 0, 512);
        control->setPanelLevels(faders);
        control->setEnabled(true);
        GeneratorControls* untouched = data.createGenerator();
        untouched->setFunction(GeneratorControls::Sine);
        QVERIFY(data.SaveGeneratorData(directory.path()));
        data.clear();
    }
    GeneratorData loaded;
    loaded.LoadGeneratorData(directory.path());
    QCOMPARE(loaded.count(), 2);
    GeneratorControls* control = loaded.generatorAt(0);
    QVERIFY(control->isEnabled());
    QCOMPARE(control->function(), qint32(GeneratorControls::Control));
    QCOMPARE(control->pattern(), levels);
    QVERIFY(control->hasPanelLevels());
    QCOMPARE(control->panelLevels(), faders);
    // A generator whose panel was never used keeps its function's pattern and no panel levels.
    GeneratorControls* untouched = loaded.generatorAt(1);
    QVERIFY(!untouched->hasPanelLevels());
    // A generator built without an owner supplies the expected pattern, which saves repeating the
    // sine values here.
    GeneratorControls sine;
    sine.setFunction(GeneratorControls::Sine);
    QCOMPARE(untouched->pattern(), sine.pattern());
    loaded.clear();
}

void TestGeneratorData::generatorWithoutLevelsSendsNothing()
{
    // Passed to the engine and not deleted here; the test reads it only while the engine exists.
    auto* transport = new ArtNetFakeTransport;
    // Declared before the GeneratorData, so it is destroyed after it, and the generators are gone
    // before the engine they send to.
    ArtNetEngine engine(QHostAddress(QStringLiteral("127.0.0.1")), 6454, 6, false, transport);
    engine.setBroadcastAddress(QStringLiteral("127.255.255.255"));
    QTemporaryDir directory;
    // Both enabled at 40 frames a second on a Control pattern: the one stored without levels
    // (universe 5) stays off, the one with them (universe 9) sends.
    writeFile(directory.path(),
              generatorsFile("<Generator name=\"old\" rangeStart=\"5\" rangeStop=\"5\" function=\"4\" "
                             "fps=\"40\" enabled=\"1\"/>\n"
                             "<Generator name=\"new\" rangeStart=\"9\" rangeStop=\"9\" function=\"4\" "
                             "fps=\"40\" enabled=\"1\"" +
                             levelsAttribute("levels", char(0x80)) + "/>\n"));
    GeneratorData data;
    data.setArtNetEngine(&engine);
    data.LoadGeneratorData(directory.path());
    QCOMPARE(data.count(), 2);
    QVERIFY(!data.generatorAt(0)->isEnabled());
    // Ten frames at 40 a second take about 250 ms, long enough for the generator on universe 5 to
    // have shown itself if it were running.
    QTRY_VERIFY_WITH_TIMEOUT(artDmxCount(*transport) >= 10, 5000);
    QCOMPARE(universesSent(*transport), QSet<quint16>{9});
    for (const auto& sent : transport->sent) {
        // The levels follow the 18-byte ArtDmx header.
        if (isArtDmx(sent.data))
            QCOMPARE(sent.data.mid(18), QByteArray(512, char(0x80)));
    }
    data.clear();
}

void TestGeneratorData::loadAppends()
{
    QTemporaryDir directory;
    writeFile(directory.path(), generatorsFile("<Generator name=\"from file\"/>"));
    GeneratorData data;
    // Put in before loading, so it must keep index 0 and the generator from the file must go
    // behind it.
    data.createGenerator()->setName(QStringLiteral("existing"));
    data.LoadGeneratorData(directory.path());
    QCOMPARE(data.count(), 2);
    QCOMPARE(data.generatorAt(0)->name(), QStringLiteral("existing"));
    QCOMPARE(data.generatorAt(1)->name(), QStringLiteral("from file"));
}

void TestGeneratorData::loadIgnoresBadFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("warning");

    // Empty content means that no file is written at all, and an empty warning means that none is
    // announced to Qt Test.
    QTest::newRow("missing file") << QByteArray() << QString();
    QTest::newRow("not xml") << QByteArray("this is not xml <Generators>") << QString();
    // The file breaks off inside a Generator tag, and nothing of that half-read element may reach
    // the list.
    QTest::newRow("truncated") << QByteArray("<Generators><Generator name=\"a\"") << QString();
    // Well-formed XML with the wrong root element; this is the row for which the warning text is
    // checked.
    QTest::newRow("wrong root") << QByteArray("<Generator name=\"a\"/>")
                                << QStringLiteral("LoadGeneratorData: invalid root element: Generator");
}

void TestGeneratorData::loadIgnoresBadFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, warning);

    QTemporaryDir directory;
    if (!content.isEmpty())
        writeFile(directory.path(), content);
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    GeneratorData data;
    data.createGenerator()->setName(QStringLiteral("kept"));
    QSignalSpy added(&data, &GeneratorData::generatorAdded);
    data.LoadGeneratorData(directory.path());
    QCOMPARE(data.count(), 1);
    QCOMPARE(added.count(), 0);
    QCOMPARE(data.generatorAt(0)->name(), QStringLiteral("kept"));
}

void TestGeneratorData::sharedTimerServesInAttachOrder()
{
    GeneratorData data;
    GeneratorControls* first = data.createGenerator();
    GeneratorControls* second = data.createGenerator();
    // Attach the second before the first: service order follows attachment.
    data.setGeneratorRate(1, 1);
    // Both generators began on the timer for 36, so each call attaches its generator afresh at the
    // end of the new timer's line. Rate 1 has a 1000 ms interval, which keeps real ticks rare
    // during the test.
    data.setGeneratorRate(0, 1);
    first->setEnabled(true);
    second->setEnabled(true);
    QStringList order;
    // Emitted on this thread below, so these run directly; frames the worker
    // might build meanwhile are queued and never delivered here.
    connect(first, &GeneratorControls::sendArtDmxPackets, this,
            [&order] { order.append(QStringLiteral("first")); });
    connect(second, &GeneratorControls::sendArtDmxPackets, this,
            [&order] { order.append(QStringLiteral("second")); });
    // QTimer::timeout is a private signal that outside code cannot emit directly, so it is called
    // by name. With a direct connection the whole tick runs inside this call, and the list is
    // complete when it returns.
    QMetaObject::invokeMethod(data.rateTimer(1), "timeout", Qt::DirectConnection);
    QCOMPARE(order, (QStringList{QStringLiteral("second"), QStringLiteral("first")}));
    data.clear();
}

void TestGeneratorData::everyGeneratorReachesTheEngine()
{
    auto* transport = new ArtNetFakeTransport;
    ArtNetEngine engine(QHostAddress(QStringLiteral("127.0.0.1")), 6454, 6, false, transport);
    engine.setBroadcastAddress(QStringLiteral("127.255.255.255"));

    QTemporaryDir directory;
    writeFile(directory.path(),
              generatorsFile(
                  "<Generator name=\"loaded\" rangeStart=\"7\" rangeStop=\"7\" fps=\"40\" enabled=\"1\"" +
                  levelsAttribute("levels", 0) + "/>"));
    GeneratorData data;
    // Made and loaded before the engine is handed over.
    GeneratorControls* created = data.createGenerator();
    created->setUniverseRange(3, 3);
    data.setGeneratorRate(0, 40);
    // Enabled by the file, so this one is already running before there is an engine to receive its
    // frames.
    data.LoadGeneratorData(directory.path());
    data.setArtNetEngine(&engine);
    // Handing over the same engine again makes no second connection.
    data.setArtNetEngine(&engine);
    // Made after the hand-over.
    GeneratorControls* later = data.createGenerator();
    later->setUniverseRange(11, 11);
    // Index 2, because the list now holds the created generator at 0 and the loaded one at 1.
    data.setGeneratorRate(2, 40);
    created->setEnabled(true);
    later->setEnabled(true);

    // Universe 3 stands for the generator created before the hand-over, 7 for the loaded one and
    // 11 for the one made afterwards, so a missing number tells which path failed.
    QTRY_COMPARE_WITH_TIMEOUT(universesSent(*transport), (QSet<quint16>{3, 7, 11}), 5000);
    data.clear();
    const int before = artDmxCount(*transport);
    QVERIFY(before > 0);
    for (const auto& sent : transport->sent) {
        if (isArtDmx(sent.data)) {
            // 18 header bytes plus 512 levels.
            QCOMPARE(sent.data.size(), 530);
            QCOMPARE(sent.address, QHostAddress(QStringLiteral("127.255.255.255")));
            QCOMPARE(sent.port, quint16(6454));
        }
    }
    // Handing over another engine moves every generator's output to it.
    auto* otherTransport = new ArtNetFakeTransport;
    ArtNetEngine other(QHostAddress(QStringLiteral("127.0.0.1")), 6454, 6, false, otherTransport);
    GeneratorControls* moved = data.createGenerator();
    data.setGeneratorRate(0, 40);
    moved->setEnabled(true);
    // Waits until the first engine receives frames from this generator, so that the switch below
    // moves a connection known to work.
    QTRY_VERIFY(artDmxCount(*transport) > before);
    data.setArtNetEngine(&other);
    QTRY_VERIFY(artDmxCount(*otherTransport) > 0);
    const int stale = artDmxCount(*transport);
    // About four ticks at 25 ms. The event loop keeps running meanwhile, so a frame still bound
    // for the first engine would arrive and change the count.
    QTest::qWait(100);
    QCOMPARE(artDmxCount(*transport), stale);
    // The second engine was declared after the GeneratorData and is destroyed before it, so the
    // generators have to be gone by then.
    data.clear();
}

void TestGeneratorData::removalStopsOutput_data()
{
    QTest::addColumn<bool>("clearAll");
    QTest::newRow("delete generator") << false;
    QTest::newRow("clear") << true;
}

void TestGeneratorData::removalStopsOutput()
{
    QFETCH(bool, clearAll);

    auto* transport = new ArtNetFakeTransport;
    ArtNetEngine engine(QHostAddress(QStringLiteral("127.0.0.1")), 6454, 6, false, transport);
    GeneratorData data;
    data.setArtNetEngine(&engine);
    GeneratorControls* generator = data.createGenerator();
    generator->setUniverseRange(1, 4);
    // Four universes plus one sync packet make five datagrams for each frame.
    generator->setSync(true);
    data.setGeneratorRate(0, 40);
    generator->setEnabled(true);
    QSignalSpy cleared(&data, &GeneratorData::generatorDataCleared);
    // Eight ArtDmx packets are two frames of four, so output is well under way when the generator
    // is removed.
    QTRY_VERIFY(artDmxCount(*transport) >= 8);
    if (clearAll)
        data.clear();
    else
        data.deleteGenerator(0);
    QCOMPARE(data.count(), 0);
    QCOMPARE(cleared.count(), clearAll ? 1 : 0);
    // Counts every datagram, sync packets included, straight after the removal. The 150 ms that
    // follow are six ticks at 25 ms, and frames left in the event queue would be delivered during
    // that wait.
    const int sent = transport->sent.size();
    QTest::qWait(150);
    QCOMPARE(transport->sent.size(), sent);
    // Whole frames only: four ArtDmx then one ArtSync each.
    QCOMPARE(sent % 5, 0);
}

void TestGeneratorData::panelGoesBeforeItsGenerator()
{
    GeneratorData data;
    bool firstGone = false;
    bool secondGone = false;
    for (bool* flag : {&firstGone, &secondGone}) {
        GeneratorControls* generator = data.createGenerator();
        generator->setPanelWindow(new PanelStandIn(generator, flag));
        generator->setEnabled(true);
    }
    data.deleteGenerator(0);
    // No event loop has run since deleteGenerator(), so the panel must be destroyed within the
    // call and not by a deferred delete.
    QVERIFY(firstGone);
    QVERIFY(!secondGone);
    data.clear();
    QVERIFY(secondGone);
}

void TestGeneratorData::framesTakeOneSnapshot()
{
    // Frames built on another thread while this thread rewrites the range and
    // the levels: every frame must show one consistent state.
    GeneratorControls generator;
    generator.setFunction(GeneratorControls::Control);
    generator.setUniverseRange(10, 20);
    generator.setLevels(QByteArray(512, char(0x11)), 0, 512);
    generator.setEnabled(true);
    QMutex mutex;
    int frames = 0;
    QStringList faults;
    // The direct connection runs the lambda on the thread that calls frameTimeOut(). A queued one
    // would wait for this thread's event loop, which does not run during the test.
    connect(
        &generator, &GeneratorControls::sendArtDmxPackets, &generator,
        [&](quint32 first, quint32 last, const QByteArray& levels) {
            // Range and levels are judged separately because they are set by two calls: 100-200
            // with levels of 0x11 is a valid moment between them, whereas 10-200 could only come
            // from a half-written range.
            const bool rangeOk = (first == 10 && last == 20) || (first == 100 && last == 200);
            const bool levelsOk =
                levels == QByteArray(512, char(0x11)) || levels == QByteArray(512, char(0x22));
            // The counter and the fault list are written on the worker and read by the test thread
            // at the end.
            QMutexLocker locker(&mutex);
            ++frames;
            if (!rangeOk || !levelsOk)
                faults.append(QStringLiteral("%1-%2").arg(first).arg(last));
        },
        Qt::DirectConnection);
    std::atomic<bool> running{true};
    std::thread worker([&] {
        while (running)
            generator.frameTimeOut();
    });
    // Odd rounds write the second state and even rounds the first. The partial write repeats the
    // value just set, so the 512 levels are uniform between calls and a mixed frame means that a
    // write was caught halfway.
    for (int i = 0; i < 20000; ++i) {
        if (i % 2) {
            generator.setUniverseRange(100, 200);
            generator.setLevels(QByteArray(512, char(0x22)), 0, 512);
        } else {
            generator.setUniverseRange(10, 20);
            generator.setLevels(QByteArray(512, char(0x11)), 0, 512);
        }
        // Half-way writes would show up as mixed levels.
        generator.setLevels(QByteArray(256, char(i % 2 ? 0x22 : 0x11)), 0, 256);
    }
    running = false;
    // Must come before the checks: a failing QVERIFY returns at once, and destroying a std::thread
    // that is still joinable ends the program.
    worker.join();
    QMutexLocker locker(&mutex);
    // Without a single frame the fault list would be empty too, and the test would prove nothing.
    QVERIFY(frames > 0);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 5).join(QLatin1Char(' '))));
}

// While the GUI thread (the engine's) is busy, the generators keep their
// pace on the worker thread; what waits for the engine is one frame per
// generator, not every frame of the busy time.
void TestGeneratorData::busyGuiThreadCollectsOneFramePerGenerator()
{
    auto* transport = new ArtNetFakeTransport;
    ArtNetEngine engine(QHostAddress(QStringLiteral("127.0.0.1")), 6454, 6, false, transport);
    GeneratorData data;
    data.setArtNetEngine(&engine);
    for (int i = 0; i < 3; ++i) {
        GeneratorControls* generator = data.createGenerator();
        generator->setUniverseRange(quint32(i), quint32(i));
        data.setGeneratorRate(i, 40);
        generator->setEnabled(true);
    }
    // Waits until all three generators have sent, so none of them is still starting up when the
    // busy second begins.
    QTRY_COMPARE_WITH_TIMEOUT(universesSent(*transport), (QSet<quint16>{0, 1, 2}), 5000);

    // Delivers what is already queued, so that those frames fall before the starting count and not
    // into the measured period.
    QCoreApplication::processEvents();
    const int before = artDmxCount(*transport);
    // Forty ticks of every generator pass while the GUI thread sleeps.
    QThread::msleep(1000);
    // Unlike qWait(), msleep() runs no event loop, so calls to the engine have piled up. This
    // delivers just those queued calls, and the count can be taken before the event loop runs
    // again.
    QCoreApplication::sendPostedEvents(&engine, QEvent::MetaCall);
    const int collected = artDmxCount(*transport) - before;
    // One frame for each of the three generators. Queuing every tick would give about 3 * 40 =
    // 120.
    QVERIFY2(collected <= 3, qPrintable(QString::number(collected)));
    // And the output goes on at its rate afterwards.
    QTRY_VERIFY_WITH_TIMEOUT(artDmxCount(*transport) - before > collected + 10, 5000);
    data.clear();
}

// Creates a QCoreApplication, which supplies the event loop without needing a display. The moc
// output is included below because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestGeneratorData)
#include "tst_generatordata.moc"
