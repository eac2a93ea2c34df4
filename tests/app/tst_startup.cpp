#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The real program's version query: answered before anything starts.
class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void versionQuery_data();
    void versionQuery();
    void fileSizeLimitDoesNotKill();
};

void TestStartup::versionQuery_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("-version") << QStringList{"-version"};
    QTest::newRow("--version") << QStringList{"--version"};
    QTest::newRow("after other switches") << QStringList{"-nohost", "-language", "nl", "-version"};
}

void TestStartup::versionQuery()
{
    QFETCH(QStringList, args);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment env;
    env.insert("PATH", qEnvironmentVariable("PATH"));
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    // No DISPLAY and no QT_QPA_PLATFORM: the query must not need a display.
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(ORVINET_BINARY_DIR "/orvinet-monitor"), args);
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(program.readAllStandardOutput(), QByteArray("2.3.7 (0ff6702)\n"));
    QDirIterator it(home.path(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    QVERIFY2(!it.hasNext(), "the version query wrote a file");
}

// Under a file-size limit a write past it fails (EFBIG) instead of ending
// the program with SIGXFSZ: here the version text, written to a file under a
// limit of 0 blocks.
void TestStartup::fileSizeLimitDoesNotKill()
{
    QTemporaryDir home;
    QProcess shell;
    shell.start("sh", {"-c", "ulimit -f 0 && exec \"$0\" -version > \"$1\"",
                       QStringLiteral(ORVINET_BINARY_DIR "/orvinet-monitor"), home.filePath("version.txt")});
    QVERIFY(shell.waitForFinished(30000));
    QCOMPARE(shell.exitStatus(), QProcess::NormalExit);
    QCOMPARE(shell.exitCode(), 0);
    QCOMPARE(QFileInfo(home.filePath("version.txt")).size(), 0);
}

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
