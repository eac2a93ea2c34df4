/*
 * Checks the plain records that RDM answers are kept in: enumeration values, endpoints, sensors
 * and status messages. Each test builds its record on the stack, drives it through its setters and
 * reads the result back, with a QSignalSpy where the number of change signals matters. The
 * threshold tests follow one rule from two sides: a sensor's alarm thresholds move with the
 * reported extremes until an operator sets them, and a restored sensor must still tell the two
 * cases apart. The tests share no record, but the names set in initTestCase and the logInUTC
 * preference apply to the whole process.
 */
#include "Preferences.h"
#include "Rdm.h"
#include "RdmEndpointInfo.h"
#include "RdmSensor.h"
#include "RdmStatusMessage.h"

#include <QtTest>

class TestRdmRecords : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void enumerationsCarryWireValues();
    void newEndpoint();
    void endpointSignalsOnlyOnChange();
    void endpointDeviceList();
    void startCodeFilterIsAlways32Bytes();
    void sensorUpdateCarriesExtremesIntoThresholds();
    void operatorThresholdSurvivesUpdate();
    void restoredThresholdsStayTheOperators_data();
    void restoredThresholdsStayTheOperators();
    void statusMessageTimeStamp_data();
    void statusMessageTimeStamp();
};

void TestRdmRecords::initTestCase()
{
    // Qt Test calls this before the first test function. A default-constructed QSettings derives
    // its storage from these two names, so they have to be set before anything opens one.
    QCoreApplication::setOrganizationName(QStringLiteral("Korvale"));
    QCoreApplication::setApplicationName(QStringLiteral("OrviNet Monitor tst_rdmrecords"));
}

void TestRdmRecords::enumerationsCarryWireValues()
{
    // The casts give both sides of the comparison the type int, which QCOMPARE needs, and pin the
    // numbers themselves: reordering an enumeration without explicit values would show up here.
    QCOMPARE(int(Rdm::IdentifyLoud), 0xFF);
    QCOMPARE(int(Rdm::LampNotPresent), 0x04);
    QCOMPARE(int(Rdm::LampError), 0x7F);
    QCOMPARE(int(Rdm::LampOnModeAfterCal), 0x03);
    QCOMPARE(int(Rdm::EndpointOutput), 0x02);
    QCOMPARE(int(Rdm::StatusErrorCleared), 0x14);
    QCOMPARE(int(Rdm::DiscoveryNotActive), 0x04);
}

void TestRdmRecords::newEndpoint()
{
    const RdmEndpointInfo endpoint(7, nullptr, nullptr);
    QCOMPARE(endpoint.objectName(), QStringLiteral("RdmEndpointInfo"));
    QCOMPARE(endpoint.getId(), quint16(7));
    QCOMPARE(endpoint.getDiscoveryState(), int(Rdm::DiscoveryNotActive));
    // A new endpoint starts at the highest 32-bit change number instead of 0, so a reported number
    // of 0 already differs from it.
    QCOMPARE(endpoint.listChangeNumber(), 0xFFFFFFFFu);
    QCOMPARE(endpoint.getMode(), int(Rdm::EndpointDisabled));
    QVERIFY(endpoint.getDevices().isEmpty());
}

void TestRdmRecords::endpointSignalsOnlyOnChange()
{
    RdmEndpointInfo endpoint(3, nullptr, nullptr);
    QSignalSpy updated(&endpoint, &RdmEndpointInfo::endpointUpdated);
    endpoint.setLabel("Out A");
    QCOMPARE(updated.count(), 1);
    QCOMPARE(updated.last().at(0).value<quint16>(), quint16(3));
    endpoint.setLabel("Out A");
    // Universe 0 and identify off are what a fresh endpoint already holds, so these setters, like
    // the repeated label, find nothing to change and the count stays at 1.
    endpoint.setUniverse(0);
    endpoint.setIdentify(false);
    QCOMPARE(updated.count(), 1);
    endpoint.setUniverse(12);
    endpoint.setMode(Rdm::EndpointOutput);
    QCOMPARE(updated.count(), 3);
    // These three setters store their value without a signal. The count stays at 3: one for the
    // label, one for the universe and one for the mode.
    endpoint.setDevCount(9);
    endpoint.setListChangeNumber(4);
    endpoint.setListAgeTime(100);
    QCOMPARE(updated.count(), 3);
    QCOMPARE(endpoint.getDevCount(), quint16(9));
}

void TestRdmRecords::endpointDeviceList()
{
    RdmEndpointInfo endpoint(1, nullptr, nullptr);
    QSignalSpy updated(&endpoint, &RdmEndpointInfo::endpointUpdated);
    endpoint.addDevice("7ff7:00:00:00:01");
    // A UID already in the list is neither added nor signalled, so three calls give two devices
    // and two signals. The device count follows the list.
    endpoint.addDevice("7ff7:00:00:00:01");
    endpoint.addDevice("7ff7:00:00:00:02");
    QCOMPARE(updated.count(), 2);
    QCOMPARE(endpoint.getDevCount(), quint16(2));
    endpoint.clearDevices();
    QCOMPARE(updated.count(), 3);
    QCOMPARE(endpoint.getDevCount(), quint16(0));
    QVERIFY(endpoint.getDevices().isEmpty());
}

void TestRdmRecords::startCodeFilterIsAlways32Bytes()
{
    RdmEndpointInfo endpoint(1, nullptr, nullptr);
    QCOMPARE(endpoint.getStartCodeFilterDescr(), QByteArray(32, '\0'));
    // A shorter filter is padded with zero bytes up to 32, and the 40-byte one below is cut to its
    // first 32.
    endpoint.setStartCodeFilterDescr(QByteArray("\x01\x02", 2));
    QCOMPARE(endpoint.getStartCodeFilterDescr().size(), 32);
    // The explicit length 3 keeps the trailing zero byte in the expected value; without it
    // QByteArray would end at that zero.
    QCOMPARE(endpoint.getStartCodeFilterDescr().left(3), QByteArray("\x01\x02\x00", 3));
    endpoint.setStartCodeFilterDescr(QByteArray(40, '\xff'));
    QCOMPARE(endpoint.getStartCodeFilterDescr(), QByteArray(32, '\xff'));
}

void TestRdmRecords::sensorUpdateCarriesExtremesIntoThresholds()
{
    RdmSensor sensor;
    QSignalSpy updated(&sensor, &RdmSensor::sensorUpdated);
    QCOMPARE(sensor.definition(), nullptr);
    QCOMPARE(sensor.updated(), quint8(0));
    // The arguments are present, lowest, highest and recorded value. No threshold was set before,
    // so the lowest and highest also become the alarm thresholds -3 and 61.
    sensor.update(25, -3, 61, 30);
    QCOMPARE(updated.count(), 1);
    QCOMPARE(updated.last().at(0).value<RdmSensor*>(), &sensor);
    QCOMPARE(sensor.value(), qint16(25));
    QCOMPARE(sensor.minValue(), qint16(-3));
    QCOMPARE(sensor.maxValue(), qint16(61));
    QCOMPARE(sensor.recordedValue(), qint16(30));
    QCOMPARE(sensor.minAlarm(), qint16(-3));
    QCOMPARE(sensor.maxAlarm(), qint16(61));
    QCOMPARE(sensor.updated(), quint8(1));
    sensor.setUpdated(false);
    QCOMPARE(sensor.updated(), quint8(0));
}

void TestRdmRecords::operatorThresholdSurvivesUpdate()
{
    RdmSensor sensor;
    QSignalSpy updated(&sensor, &RdmSensor::sensorUpdated);
    // Setting a threshold marks it as the operator's and sends no signal. The two thresholds are
    // marked separately: the update to 10 and 70 leaves the maximum at 50 but still moves the
    // minimum to 10.
    sensor.setMaxAlarm(50);
    QCOMPARE(updated.count(), 0);
    sensor.update(20, 10, 70, 0);
    QCOMPARE(sensor.maxAlarm(), qint16(50));
    QCOMPARE(sensor.minAlarm(), qint16(10));
    sensor.setMinAlarm(5);
    sensor.update(20, 12, 80, 0);
    QCOMPARE(sensor.minAlarm(), qint16(5));
    QCOMPARE(sensor.maxAlarm(), qint16(50));
}

void TestRdmRecords::restoredThresholdsStayTheOperators_data()
{
    QTest::addColumn<int>("minAlarm");
    QTest::addColumn<int>("maxAlarm");
    QTest::addColumn<int>("expectedMin");
    QTest::addColumn<int>("expectedMax");
    // Saved with lowest 10 and highest 70; the next answer reports 0 and 90.
    QTest::newRow("thresholds were the extremes") << 10 << 70 << 0 << 90;
    // 60 differs from the saved highest value 70, so it counts as the operator's and stays. The
    // lower threshold equals the saved lowest value 10 and follows the next answer down to 0.
    QTest::newRow("operator's upper threshold") << 10 << 60 << 0 << 60;
    QTest::newRow("operator's lower threshold") << 15 << 70 << 15 << 90;
}

void TestRdmRecords::restoredThresholdsStayTheOperators()
{
    QFETCH(int, minAlarm);
    QFETCH(int, maxAlarm);
    QFETCH(int, expectedMin);
    QFETCH(int, expectedMax);
    RdmSensor sensor;
    // restore receives no flag for who set a threshold; what tells the cases apart is whether the
    // threshold equals the extreme saved with it.
    sensor.restore(40, 10, 70, 0, qint16(minAlarm), qint16(maxAlarm));
    QCOMPARE(sensor.minAlarm(), qint16(minAlarm));
    QCOMPARE(sensor.maxAlarm(), qint16(maxAlarm));
    sensor.update(40, 0, 90, 0);
    QCOMPARE(int(sensor.minAlarm()), expectedMin);
    QCOMPARE(int(sensor.maxAlarm()), expectedMax);
}

void TestRdmRecords::statusMessageTimeStamp_data()
{
    QTest::addColumn<bool>("utc");
    QTest::addColumn<int>("spec");
    QTest::newRow("logInUTC on") << true << int(Qt::UTC);
    QTest::newRow("logInUTC off") << false << int(Qt::LocalTime);
}

void TestRdmRecords::statusMessageTimeStamp()
{
    QFETCH(bool, utc);
    QFETCH(int, spec);
    // Set before the message is built, because the message takes its time stamp, and with it the
    // time spec, on construction.
    Preferences::instance()->setPref(QStringLiteral("RdmLogPref"), QStringLiteral("logInUTC"), utc);
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const RdmStatusMessage message(2, Rdm::StatusWarning, 0x0021, 1, -40, 17);
    QCOMPARE(int(message.dateTime().timeSpec()), spec);
    // The second of slack lets a stamp cut to whole seconds pass, which could otherwise lie just
    // before the start time.
    QVERIFY(message.dateTime().toUTC() >= before.addSecs(-1));
    QVERIFY(message.dateTime().toUTC() <= QDateTime::currentDateTimeUtc());
    QCOMPARE(message.subDevice(), quint16(2));
    QCOMPARE(message.type(), int(Rdm::StatusWarning));
    QCOMPARE(message.messageId(), quint16(0x0021));
    QCOMPARE(message.dataValue2(), qint16(-40));
    QCOMPARE(message.transactionNumber(), quint8(17));
}

QTEST_GUILESS_MAIN(TestRdmRecords)
#include "tst_rdmrecords.moc"
