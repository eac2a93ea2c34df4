/*
 * Copies what Qt reports of the host's interfaces into plain records that no longer depend on Qt's
 * interface objects. Interfaces that are down or have no address are kept too, so a caller filters
 * by isUp and addresses itself. The description comes from a separate lookup by system name.
 */
#include "NetworkInterfaceRecord.h"

#include <QNetworkInterface>
#include <QSettings>
#include <QStringList>

QList<NetworkInterfaceRecord> NetworkInterfaceRecord::fromHost()
{
    QList<NetworkInterfaceRecord> records;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& interface : interfaces) {
        NetworkInterfaceRecord record;
        record.humanReadableName = interface.humanReadableName();
        record.hardwareAddress = interface.hardwareAddress();
        record.name = interface.name();
        record.description = adapterDescription(interface.name());
        record.isUp = interface.flags().testFlag(QNetworkInterface::IsUp);
        const QList<QNetworkAddressEntry> entries = interface.addressEntries();
        for (const QNetworkAddressEntry& entry : entries)
            record.addresses.append({entry.ip(), entry.netmask(), entry.broadcast()});
        records.append(record);
    }
    return records;
}

QString NetworkInterfaceRecord::adapterDescription(const QString& systemName)
{
#ifdef Q_OS_WIN
    QSettings cards(
        QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards"),
        QSettings::NativeFormat);
    const QStringList groups = cards.childGroups();
    for (const QString& group : groups) {
        cards.beginGroup(group);
        const QVariant serviceName = cards.value(QStringLiteral("ServiceName"));
        // The comparison is exact, including case; a near match falls through to the system name.
        if (serviceName.isValid() && serviceName.toString() == systemName) {
            const QVariant description = cards.value(QStringLiteral("Description"));
            // Returning with the group still open does no harm, since cards ends with this call.
            return description.isValid() ? description.toString() : systemName;
        }
        // Groups nest in QSettings: without this, the next beginGroup() would look below the
        // current card instead of beside it.
        cards.endGroup();
    }
#endif
    // No adapter list on this platform: the system name is the best readable text there is.
    return systemName;
}
