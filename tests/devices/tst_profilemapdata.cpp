/*
 * Exercises reading and writing of profilemap.xml, the file in which maps of profile items are
 * kept. Tests write the XML into a temporary directory or let ProfileMapData save it there, load
 * it, and compare the result as one text made by dump(). The loading rows fix how odd but
 * well-formed input is understood. The remaining tests cover merging into maps already held, a
 * full round trip, the exact layout of the file, and failures, after which the held data must be
 * unchanged.
 */
#include "ProfileMap.h"
#include "ProfileMapData.h"
#include "ProfileMapItem.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Every map, item, attribute and pair in one comparable text.
QString dump(const ProfileMapData& data)
{
    // Lines follow the order of mapIds() and items(), so a comparison of two dumps also checks the
    // order of maps and items.
    QStringList lines;
    for (int id : data.mapIds()) {
        const ProfileMap* map = data.findProfileMap(id);
        lines << QStringLiteral("map %1 image=%2 text=%3").arg(id).arg(map->imagePath(), map->text());
        for (const ProfileMapItem* item : map->items()) {
            QStringList params;
            // A pair of two empty texts shows as "=", which keeps [=] apart from [], an item
            // without pairs.
            for (const ProfileMapItem::Param& pair : item->params())
                params << pair.first + QLatin1Char('=') + pair.second;
            lines << QStringLiteral(" item %1 profile=%2 user=%3 passwd=%4 recall=%5 url=%6 wait=%7 [%8]")
                         .arg(item->ip())
                         .arg(item->profileId())
                         .arg(item->user(), item->passwd())
                         .arg(item->netRecall() ? 1 : 0)
                         .arg(item->url())
                         .arg(item->waitSecs())
                         .arg(params.join(QLatin1Char(',')));
        }
    }
    return lines.join(QLatin1Char('\n'));
}

// Adds the header and root element that a valid file has, so the rows hold nothing but the
// elements they are about.
QByteArray maps(const QByteArray& body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE ProfileMapData>\n<ProfileMaps>" + body +
           "</ProfileMaps>\n";
}

} // namespace

class TestProfileMapData : public QObject
{
    Q_OBJECT
private slots:
    void loading_data();
    void loading();
    void loadingMergesIntoHeldMaps();
    void profileMapIsNeverNull();
    void everythingSurvivesSaveAndLoad();
    void savedFileLayout();
    void emptyDataSavesEmptyRoot();
    void malformedFiles_data();
    void malformedFiles();
    void unwritableFileFailsTheSave();

private:
    static void write(const QString& directory, const QByteArray& bytes);
};

// A failed check here leaves just this helper; the test is marked as failed but the caller carries
// on. The file is flushed and closed when the function ends, before the caller loads it.
void TestProfileMapData::write(const QString& directory, const QByteArray& bytes)
{
    QFile file(directory + QStringLiteral("/profilemap.xml"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

void TestProfileMapData::loading_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");

    // A missing number reads as 0, and 0 is an ordinary map id, so the element is kept.
    QTest::newRow("map without mapId is map 0")
        << QByteArray("<ProfileMap imagePath=\"a.png\" text=\"Hall\"/>") << "map 0 image=a.png text=Hall";
    QTest::newRow("non-numeric mapId is map 0")
        << QByteArray("<ProfileMap mapId=\"seven\" text=\"T\"/>") << "map 0 image= text=T";
    QTest::newRow("negative mapId") << QByteArray("<ProfileMap mapId=\"-3\"/>") << "map -3 image= text=";
    // The second element overwrites the map's picture and text, while its items are added to those
    // of the first.
    QTest::newRow("two elements of one id fill one map")
        << QByteArray("<ProfileMap mapId=\"4\" imagePath=\"old.png\" text=\"old\">"
                      "<ProfileMapItem ip=\"10.0.0.1\" profileId=\"1\"/></ProfileMap>"
                      "<ProfileMap mapId=\"4\" imagePath=\"new.png\" text=\"new\">"
                      "<ProfileMapItem ip=\"10.0.0.2\" profileId=\"2\"/></ProfileMap>")
        << "map 4 image=new.png text=new\n"
           " item 10.0.0.1 profile=1 user= passwd= recall=0 url= wait=0 []\n"
           " item 10.0.0.2 profile=2 user= passwd= recall=0 url= wait=0 []";
    // Items are matched by the address, not by its spelling. The first spelling stays, the second
    // element's attributes win even where they are missing (user "u" becomes empty), and the pairs
    // are united: a=1 stays single and b=2 joins it.
    QTest::newRow("two ip texts of one address are one item")
        << QByteArray(
               "<ProfileMap mapId=\"1\">"
               "<ProfileMapItem ip=\"10.0.0.1\" profileId=\"1\" user=\"u\"><Param param=\"a\" value=\"1\"/>"
               "</ProfileMapItem>"
               "<ProfileMapItem ip=\"10.0.000.1\" profileId=\"9\"><Param param=\"a\" value=\"1\"/>"
               "<Param param=\"b\" value=\"2\"/></ProfileMapItem></ProfileMap>")
        << "map 1 image= text=\n item 10.0.0.1 profile=9 user= passwd= recall=0 url= wait=0 [a=1,b=2]";
    // Any number other than 0 counts as set, not just 1.
    QTest::newRow("netRecall 2 is set")
        << QByteArray("<ProfileMap><ProfileMapItem ip=\"10.0.0.1\" netRecall=\"2\"/></ProfileMap>")
        << "map 0 image= text=\n item 10.0.0.1 profile=0 user= passwd= recall=1 url= wait=0 []";
    // Param and value together decide whether a pair is a repeat. A Param element without
    // attributes is kept too, as a pair of two empty texts.
    QTest::newRow("repeated pair kept once, one param with two values twice")
        << QByteArray("<ProfileMap><ProfileMapItem ip=\"10.0.0.1\">"
                      "<Param param=\"p\" value=\"1\"/><Param param=\"p\" value=\"1\"/>"
                      "<Param param=\"p\" value=\"2\"/><Param/></ProfileMapItem></ProfileMap>")
        << "map 0 image= text=\n item 10.0.0.1 profile=0 user= passwd= recall=0 url= wait=0 [p=1,p=2,=]";
    QTest::newRow("item without ip is skipped")
        << QByteArray("<ProfileMap><ProfileMapItem profileId=\"3\"/><ProfileMapItem ip=\"\"/></ProfileMap>")
        << "map 0 image= text=";
    QTest::newRow("texts that are no IPv4 address stay apart")
        << QByteArray("<ProfileMap><ProfileMapItem ip=\"node-a\" profileId=\"1\"/>"
                      "<ProfileMapItem ip=\"node-b\" profileId=\"2\"/>"
                      "<ProfileMapItem ip=\"0.0.0.0\" profileId=\"3\"/>"
                      "<ProfileMapItem ip=\"node-a\" user=\"again\"/></ProfileMap>")
        << "map 0 image= text=\n"
           " item node-a profile=0 user=again passwd= recall=0 url= wait=0 []\n"
           " item node-b profile=2 user= passwd= recall=0 url= wait=0 []\n"
           " item 0.0.0.0 profile=3 user= passwd= recall=0 url= wait=0 []";
    // Numbers are cut to their low 16 bits: 65537 is 65536 + 1 and leaves a wait of 1, while 65535
    // just fits. Texts that are no numbers give 0, which for netRecall means off.
    QTest::newRow("numbers missing, not numbers or wider than 16 bits")
        << QByteArray(
               "<ProfileMap><ProfileMapItem ip=\"10.0.0.1\" profileId=\"x\" waitSecs=\"65537\""
               " netRecall=\"yes\"/><ProfileMapItem ip=\"10.0.0.2\" profileId=\"65535\"/></ProfileMap>")
        << "map 0 image= text=\n"
           " item 10.0.0.1 profile=0 user= passwd= recall=0 url= wait=1 []\n"
           " item 10.0.0.2 profile=65535 user= passwd= recall=0 url= wait=0 []";
    // An unknown element is skipped together with its content, so map 8 inside Other is not
    // loaded, and reading goes on with the element after it.
    QTest::newRow("other elements are skipped at every level")
        << QByteArray("<Other><ProfileMap mapId=\"8\"/></Other><ProfileMap mapId=\"2\"><Junk/>"
                      "<ProfileMapItem ip=\"10.0.0.1\"><Para param=\"x\"/></ProfileMapItem></ProfileMap>")
        << "map 2 image= text=\n item 10.0.0.1 profile=0 user= passwd= recall=0 url= wait=0 []";
}

void TestProfileMapData::loading()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    QTemporaryDir directory;
    write(directory.path(), maps(body));
    ProfileMapData data;
    QVERIFY(data.loadProfileMapData(directory.path()));
    QCOMPARE(dump(data), expected);
}

// Loading does not start from empty maps; code that wants just the file's content has to begin
// with fresh data.
void TestProfileMapData::loadingMergesIntoHeldMaps()
{
    ProfileMapData data;
    ProfileMapItem* held = data.profileMap(1)->addItem(QStringLiteral("10.0.0.1"));
    // The file's element for this address has no user attribute, so this text is gone after
    // loading.
    held->setUser(QStringLiteral("kept"));
    held->addParam(QStringLiteral("a"), QStringLiteral("1"));
    // Map 2 does not occur in the file and must come through unchanged.
    data.profileMap(2)->setText(QStringLiteral("untouched"));

    QTemporaryDir directory;
    write(directory.path(), maps("<ProfileMap mapId=\"1\" text=\"file\">"
                                 "<ProfileMapItem ip=\"10.0.0.1\" profileId=\"5\">"
                                 "<Param param=\"b\" value=\"2\"/></ProfileMapItem>"
                                 "<ProfileMapItem ip=\"10.0.0.2\"/></ProfileMap>"));
    QVERIFY(data.loadProfileMapData(directory.path()));
    // The file's element replaces the item's texts, and adds its pairs to those held.
    QCOMPARE(dump(data), QString("map 1 image= text=file\n"
                                 " item 10.0.0.1 profile=5 user= passwd= recall=0 url= wait=0 [a=1,b=2]\n"
                                 " item 10.0.0.2 profile=0 user= passwd= recall=0 url= wait=0 []\n"
                                 "map 2 image= text=untouched"));
    // The item is updated in place, so a pointer taken before loading still refers to it.
    QCOMPARE(data.profileMap(1)->item(QStringLiteral("10.0.0.1")), held);
}

// findProfileMap() just looks and may return null; profileMap() creates the map on first use.
// Asking for an id through the latter therefore changes the data, and would add an empty map to a
// saved file.
void TestProfileMapData::profileMapIsNeverNull()
{
    ProfileMapData data;
    QVERIFY(!data.findProfileMap(7));
    ProfileMap* map = data.profileMap(7);
    QVERIFY(map);
    QCOMPARE(data.profileMap(7), map);
    // The second request returned the map made by the first and did not add another.
    QCOMPARE(data.count(), 1);
    data.clear();
    QCOMPARE(data.count(), 0);
    QVERIFY(!data.findProfileMap(7));
}

void TestProfileMapData::everythingSurvivesSaveAndLoad()
{
    ProfileMapData data;
    ProfileMap* first = data.profileMap(0);
    // Quotes, angle brackets and ampersands have to be escaped inside an attribute. The line break
    // in the text below is harder: an XML reader turns a raw one into a space, so it survives only
    // as a character reference.
    first->setImagePath(QStringLiteral("/pictures/hall \"A\".png"));
    first->setText(QStringLiteral("Hall <A> & ümlaut\nsecond line"));
    ProfileMapItem* item = first->addItem(QStringLiteral("192.168.1.20"));
    // The largest value that fits into 16 bits.
    item->setProfileId(65535);
    item->setUser(QStringLiteral("admin"));
    item->setPasswd(QStringLiteral("p&ss\"word'<>"));
    item->setNetRecall(true);
    item->setUrl(QStringLiteral("http://192.168.1.20/x?a=1&b=2"));
    item->setWaitSecs(30);
    // One param with two values makes two pairs, and the pair of empty texts is a third. None of
    // them may be lost or merged.
    item->addParam(QStringLiteral("mode"), QStringLiteral("1"));
    item->addParam(QStringLiteral("mode"), QStringLiteral("2"));
    item->addParam(QString(), QString());
    first->addItem(QStringLiteral("node-a"))->setProfileId(1);
    first->addItem(QStringLiteral("node-b"))->setProfileId(2);
    // A negative id and, below, the largest 32-bit one cover the ends of the id range.
    data.profileMap(-12)->addItem(QStringLiteral("10.1.1.1"))->setUser(QStringLiteral("ops"));
    data.profileMap(2147483647)->setText(QStringLiteral("last"));

    QTemporaryDir directory;
    QVERIFY(data.saveProfileMapData(directory.path()));
    ProfileMapData reopened;
    QVERIFY(reopened.loadProfileMapData(directory.path()));
    QCOMPARE(dump(reopened), dump(data));
    // Needed besides the dumps: had node-a and node-b become one item when they were added, both
    // dumps would lack it and still be equal.
    QCOMPARE(reopened.profileMap(0)->items().size(), 3);
}

void TestProfileMapData::savedFileLayout()
{
    ProfileMapData data;
    ProfileMapItem* item = data.profileMap(3)->addItem(QStringLiteral("10.0.0.1"));
    item->setNetRecall(true);
    item->addParam(QStringLiteral("p"), QStringLiteral("v"));
    QTemporaryDir directory;
    // Slashes at the end of the directory must not change where the file goes; it is read back
    // from the plain path.
    QVERIFY(data.saveProfileMapData(directory.path() + QStringLiteral("//")));
    QFile file(directory.filePath(QStringLiteral("profilemap.xml")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // value() gives an empty text past the end, so a file with too few lines fails the comparison
    // and does not crash the test.
    QCOMPARE(lines.value(0), QString("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
    QCOMPARE(lines.value(1), QString("<!DOCTYPE ProfileMapData>"));
    QCOMPARE(lines.value(2), QString("<ProfileMaps>"));
    // One space of indentation per level below the root. Name and attribute are checked separately
    // because the order of attributes is left open.
    QVERIFY2(lines.value(3).startsWith(" <ProfileMap ") && lines.value(3).contains("mapId=\"3\""),
             qPrintable(lines.value(3)));
    QVERIFY2(lines.value(4).startsWith("  <ProfileMapItem ") && lines.value(4).contains("netRecall=\"1\""),
             qPrintable(lines.value(4)));
    QVERIFY2(lines.value(5).startsWith("   <Param ") && lines.value(5).contains("param=\"p\"") &&
                 lines.value(5).contains("value=\"v\""),
             qPrintable(lines.value(5)));
}

void TestProfileMapData::emptyDataSavesEmptyRoot()
{
    ProfileMapData data;
    QTemporaryDir directory;
    QVERIFY(data.saveProfileMapData(directory.path()));
    QFile file(directory.filePath(QStringLiteral("profilemap.xml")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The whole file is compared byte by byte: a closed root element, a line break at the end,
    // nothing else.
    QCOMPARE(file.readAll(),
             QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE ProfileMapData>\n"
                        "<ProfileMaps/>\n"));
}

// A debugLine is given where a particular warning is expected. An empty one leaves the output
// unchecked, and the row then just demands that loading fails.
void TestProfileMapData::malformedFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("debugLine");

    // A complete, valid map, so that the wrong-root row fails because of the root alone and would
    // show if the map were read all the same.
    const QByteArray map(
        "<ProfileMap mapId=\"1\"><ProfileMapItem ip=\"10.0.0.1\" passwd=\"secret\"/></ProfileMap>");
    QTest::newRow("wrong root") << QByteArray("<?xml version=\"1.0\"?><ProfileMapz>" + map + "</ProfileMapz>")
                                << "loadProfileMapData: invalid root element: ProfileMapz";
    QTest::newRow("other project file") << QByteArray("<NetworkData><NetworkDeviceList/></NetworkData>")
                                        << "loadProfileMapData: invalid root element: NetworkData";
    QTest::newRow("not XML") << QByteArray("ProfileMaps, not XML at all") << QString();
    // The two header lines take 65 characters with their line breaks, so 70 cuts the file after
    // five characters of the root's start tag.
    QTest::newRow("truncated") << maps(map).left(70) << QString();
    QTest::newRow("empty") << QByteArray() << QString();
    // The length is passed because the data starts with a zero byte, at which a plain C string
    // would end.
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe<\x01ProfileMaps>", 17) << QString();
}

void TestProfileMapData::malformedFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, debugLine);
    QTemporaryDir directory;
    write(directory.path(), bytes);
    ProfileMapData data;
    // Stands for data already in use; a failed load must neither clear it nor add to it.
    data.profileMap(5)->setText(QStringLiteral("held"));
    // Has to come before the load. It also makes the test fail if the warning does not appear.
    if (!debugLine.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable(debugLine));
    QVERIFY(!data.loadProfileMapData(directory.path()));
    QCOMPARE(dump(data), QString("map 5 image= text=held"));
}

void TestProfileMapData::unwritableFileFailsTheSave()
{
    QTemporaryDir directory;
    // A directory in the file's place makes opening it for writing fail for any user, whereas
    // missing write permission would not stop root.
    QVERIFY(QDir(directory.path()).mkdir(QStringLiteral("profilemap.xml")));
    ProfileMapData data;
    data.profileMap(1)->addItem(QStringLiteral("10.0.0.1"))->setPasswd(QStringLiteral("never-logged"));
    // A pattern, since the temporary directory's path in the message differs from run to run.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("profilemap\\.xml"));
    QVERIFY(!data.saveProfileMapData(directory.path()));
    // A missing file loads nothing and says nothing.
    QVERIFY(!data.loadProfileMapData(directory.filePath(QStringLiteral("nowhere"))));
}

QTEST_GUILESS_MAIN(TestProfileMapData)
#include "tst_profilemapdata.moc"
