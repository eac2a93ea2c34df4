// The fixture library's enumeration tables of the application state object: empty without a
// library, filled when a library is chosen, never changed once filled.
#include "GlobalVar.h"
#include "Preferences.h"

#include "TestLampLibrary.h"

#include <QTemporaryDir>
#include <QtTest>

class TestLampEnumerations : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void filledOnceWhenALibraryIsChosen();

private:
    QTemporaryDir m_settingsDir;
};

void TestLampEnumerations::initTestCase()
{
    QVERIFY(m_settingsDir.isValid());
    QCoreApplication::setOrganizationName("Korvale");
    QCoreApplication::setApplicationName("OrviNet Monitor");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
}

void TestLampEnumerations::filledOnceWhenALibraryIsChosen()
{
    QVERIFY(!Preferences::instance()->getLampLibraryPath());
    GlobalVar& global = GlobalVar::instance();
    QVERIFY(global.lampCategories().isEmpty());
    QVERIFY(global.lampChannelNames().isEmpty());

    QTemporaryDir library;
    QVERIFY(TestLampLibrary::write(library.path()));
    Preferences::instance()->setLampLibraryPath(library.path());
    QCOMPARE(global.lampCategories(), TestLampLibrary::expectedCategories());
    QCOMPARE(global.lampChannelNames(), TestLampLibrary::expectedChannelNames());

    // Another library with other positions leaves the tables as they are: types already read
    // were checked against them.
    QTemporaryDir other;
    QVERIFY(TestLampLibrary::writeFile(
        other.filePath("declarations.xsd"),
        "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:simpleType name=\"Category\">"
        "<xs:restriction base=\"xs:string\"><xs:enumeration value=\"Smell\"/></xs:restriction>"
        "</xs:simpleType></xs:schema>"));
    Preferences::instance()->setLampLibraryPath(other.path());
    QCOMPARE(global.lampCategories(), TestLampLibrary::expectedCategories());
    QCOMPARE(global.lampChannelNames(), TestLampLibrary::expectedChannelNames());
    GlobalVar::tearDown();
}

QTEST_MAIN(TestLampEnumerations)
#include "tst_lampenumerations.moc"
