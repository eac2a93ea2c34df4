// Log lines as the program writes them: its message pattern already puts the
// function in front, so a line must not name it again, and a call that
// succeeded must not be reported with the socket's "Unknown error".

#include "ArtNetEngine.h"
#include "ArtNetFakeTransport.h"
#include "DrovixEngine.h"

#include <QHostAddress>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// A message handler is a plain function and can hold no state, so the lines live in a static list
// that is created on first use.
QStringList& formattedLines()
{
    static QStringList lines;
    return lines;
}

// Applies the message pattern itself, because Qt hands a handler the bare message and the context
// separately.
void keepFormatted(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    formattedLines().append(qFormatLogMessage(type, context, message));
}
} // namespace

class TestNetLogMessages : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void drovixEngineStartUp();
    void artNetEngineRefusesMac();

private:
    static void checkLines(const QString& function);
    QTemporaryDir m_settings;
    QtMessageHandler m_previous = nullptr;
};

void TestNetLogMessages::initTestCase()
{
    // Must come before the first QSettings object, so that the value below lands in the temporary
    // directory.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
    QSettings().setValue("Network/interface", "lo");
    // The program's own pattern (main.cpp).
    qSetMessagePattern(QStringLiteral("%{function}: %{message}"));
    m_previous = qInstallMessageHandler(keepFormatted);
}

// Runs before each test function, so no test is judged by lines logged earlier.
void TestNetLogMessages::init()
{
    formattedLines().clear();
}

void TestNetLogMessages::cleanupTestCase()
{
    qInstallMessageHandler(m_previous);
}

// Expects at least one line, each starting with the function's name. The prefix is one occurrence,
// so a count of 2 means the message repeats the name. A failed check returns only from here, so
// callers make this their last step.
void TestNetLogMessages::checkLines(const QString& function)
{
    const QStringList lines = formattedLines();
    QVERIFY2(!lines.isEmpty(), "nothing was logged");
    for (const QString& line : lines) {
        QVERIFY2(line.startsWith(function + QStringLiteral(": ")), qPrintable(line));
        QVERIFY2(line.count(function) == 1, qPrintable(line));
        QVERIFY2(!line.contains(QStringLiteral("Unknown error")), qPrintable(line));
    }
}

void TestNetLogMessages::drovixEngineStartUp()
{
    // Construction is the step under test; its log lines carry the constructor's name.
    DrovixEngine engine(QHostAddress(QStringLiteral("127.0.0.1")), nullptr);
    QVERIFY(engine.isBound());
    checkLines(QStringLiteral("DrovixEngine::DrovixEngine"));
}

void TestNetLogMessages::artNetEngineRefusesMac()
{
    auto* transport = new ArtNetFakeTransport;
    ArtNetEngine engine(QHostAddress(QStringLiteral("127.0.0.1")), 6454, 6, true, transport);
    // The text cannot be read as a MAC address, so the setter has to log a line under its own
    // name.
    engine.setMacAddress(QStringLiteral("not a mac"));
    checkLines(QStringLiteral("ArtNetEngine::setMacAddress"));
}

QTEST_MAIN(TestNetLogMessages)
#include "tst_net_logmessages.moc"
