#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>

// What the interface dialog needs to know of one network interface of the host; read from the
// system by fromHost(), or made up by a test.
struct NetworkInterfaceRecord
{
    struct Address
    {
        QHostAddress ip;
        QHostAddress netmask;
        QHostAddress broadcast;
    };

    QString humanReadableName;
    QString hardwareAddress; // "AA:BB:CC:DD:EE:FF"
    QString name;            // the system's name, the key the settings store
    QString description;     // readable adapter description for the tool tip
    bool isUp = false;
    QList<Address> addresses; // every address entry, IPv6 ones included, in the system's order

    // Every interface of the host in the order the system lists them.
    static QList<NetworkInterfaceRecord> fromHost();

    // The adapter description for an interface's system name: on Windows the "Description" of
    // the matching entry under the registry's NetworkCards key; elsewhere, and whenever nothing
    // matches, the system name itself.
    static QString adapterDescription(const QString& systemName);
};
