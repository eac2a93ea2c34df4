// The application object's own RDM duties: it owns the devices to the end of the program, and it
// writes the project log of every registered device.
#include "ArtNetProtocol.h"
#include "GlobalVar.h"
#include "NetworkDeviceData.h"
#include "NetworkPeer.h"
#include "RdmContainer.h"
#include "RdmDevice.h"
#include "RdmDeviceData.h"
#include "RdmSensor.h"
#include "RdmSensorDefinition.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

namespace {
// Gives an empty array when the file cannot be opened, so a missing log fails at setContent() in
// the caller.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// Both tests work on the one GlobalVar object. The first empties the registry again; the second
// leaves its device registered, because the teardown at program exit is part of what it exercises.
class TestAppRdm : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Korvale"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_apprdm"));
        QVERIFY(m_dir.isValid());
        // The default QSettings constructor finds its store by the organisation and application
        // names, so both are set first. The storage location is written after clear(), which would
        // otherwise remove it.
        QSettings().clear();
        QSettings().setValue(QStringLiteral("RdmLogPref/storageLocation"), m_dir.path());
    }

    void projectLogHoldsOneEntryPerDevice()
    {
        RdmDeviceData& registry = GlobalVar::instance().rdmDeviceData();
        RdmContainer catalogue;
        // The last UID byte and the last text digit both come from n, giving 7f:f7:00:00:00:01 to
        // :03.
        for (quint8 n = 1; n <= 3; ++n) {
            const quint8 uid[6] = {0x7F, 0xF7, 0, 0, 0, n};
            auto* device = new RdmDevice(nullptr, 1, 0, QStringLiteral("7f:f7:00:00:00:0%1").arg(n), uid,
                                         nullptr, &catalogue);
            registry.addDevice(device->uid(), device);
        }
        QVERIFY(GlobalVar::instance().saveProjectLog());
        // The registry belongs to the application while the catalogue is local, so no device made
        // with that catalogue may stay registered after this function.
        registry.clear();
        const QStringList logs =
            QDir(m_dir.path()).entryList({QStringLiteral("*_projectlog.xml")}, QDir::Files);
        QCOMPARE(logs.size(), 1);
        QDomDocument document;
        QVERIFY(document.setContent(contents(m_dir.filePath(logs.first()))));
        const QDomElement data = document.documentElement().firstChildElement(QStringLiteral("RdmData"));
        QCOMPARE(data.elementsByTagName(QStringLiteral("LogDev")).count(), 3);
        QCOMPARE(data.firstChildElement(QStringLiteral("LogDev")).attribute(QStringLiteral("uid")),
                 QStringLiteral("7f:f7:00:00:00:01"));
    }

    void applicationObjectOwnsDevicesToTheEnd()
    {
        // Devices take the application's catalogue; the application object
        // destroys the device network and the catalogue before the registry, so
        // the device below outlives its node and its sensor definitions at exit.
        GlobalVar& application = GlobalVar::instance();
        ArtPollReply reply;
        ArtNet::initRecord(reply, ArtNet::OpPollReply);
        const quint8 mac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x66};
        std::memcpy(reply.MAC, mac, 6);
        reply.Oem = 0x01;
        reply.BindIndex = 1;
        const QHostAddress address(QStringLiteral("127.0.0.7"));
        // The node is made by handing in a poll reply, and is then looked up by the same sender
        // address.
        application.networkDeviceData().processArtPollReply(reply, address, ArtNet::Port);
        NetworkPeer* node = application.networkDeviceData().findPeer(address);
        QVERIFY(node);

        const quint8 uid[6] = {0x7F, 0xF7, 0, 0, 1, 0};
        auto* device = new RdmDevice(node, 1, 0, QStringLiteral("7f:f7:00:00:01:00"), uid, nullptr,
                                     &application.rdmContainer());
        device->setManufacturer("Korvale");
        // The manufacturer set on the device is read back from the catalogue under the device's
        // model key.
        QCOMPARE(application.rdmContainer().manufacturerName(device->modelKey()), QStringLiteral("Korvale"));
        QVERIFY(application.rdmDeviceData().addDevice(device->uid(), device));
        // Device and catalogue are both given two sensors before the rebind, so index 1 is the
        // last valid one and must have a definition.
        device->setSensorCount(2);
        application.rdmContainer().setSensorCount(device->modelKey(), 0, 2);
        device->rebindSensorDefinitions(0);
        QVERIFY(device->sensor(1)->definition());
    }
};

QTEST_GUILESS_MAIN(TestAppRdm)
#include "tst_apprdm.moc"
