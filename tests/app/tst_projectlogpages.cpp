// The project log with the program's real preference pages: the sequence
// number is the one the store holds now, not the copy a page took when it
// last loaded.

#include "GlobalVar.h"
#include "PreferenceDialog.h"
#include "Preferences.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

class TestProjectLogPages : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void sequenceNumberFromTheStore_data();
    void sequenceNumberFromTheStore();

private:
    QTemporaryDir m_settings;
    QTemporaryDir m_logs;
};

void TestProjectLogPages::initTestCase()
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path());
    QCoreApplication::setOrganizationName(QStringLiteral("Korvale"));
    QCoreApplication::setApplicationName(QStringLiteral("OrviNet Monitor"));
    {
        QSettings settings;
        settings.setValue(QStringLiteral("RdmLogPref/storageLocation"), m_logs.path());
        settings.setValue(QStringLiteral("RdmLogPref/logSequenceNo"), 1);
    }
    // The real pages: they load the store once, here.
    PreferenceDialog::install();
    QVERIFY(Preferences::instance()->dialog());
}

void TestProjectLogPages::cleanupTestCase()
{
    Preferences::tearDown();
}

void TestProjectLogPages::sequenceNumberFromTheStore_data()
{
    QTest::addColumn<uint>("stored");
    QTest::newRow("5") << 5u;
    QTest::newRow("counted on") << 6u;
    QTest::newRow("large") << 4000000000u;
}

void TestProjectLogPages::sequenceNumberFromTheStore()
{
    QFETCH(uint, stored);
    for (const QString& name : QDir(m_logs.path()).entryList(QDir::Files))
        QFile::remove(m_logs.filePath(name));
    // As the snapshot timer does: straight into the store, no page involved.
    QSettings().setValue(QStringLiteral("RdmLogPref/logSequenceNo"), stored);

    QVERIFY(GlobalVar::instance().saveProjectLog());
    const QStringList files = QDir(m_logs.path()).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    QFile file(m_logs.filePath(files.first()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QDomDocument document;
    QVERIFY(document.setContent(&file));
    QCOMPARE(document.documentElement().attribute(QStringLiteral("seqNo")), QString::number(stored));
}

QTEST_MAIN(TestProjectLogPages)
#include "tst_projectlogpages.moc"
