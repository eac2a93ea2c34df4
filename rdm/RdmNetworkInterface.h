/*
 * Holds what has been read of one network interface as plain values. Construction sets the id and
 * the hardware type; the rest starts as zero or empty text and is filled in by the setters.
 * Nothing is checked or converted, so a zero can mean either a value not yet read or a real zero.
 */
#pragma once

#include <QString>

// One network interface of an RDM responder (E1.37-2 LIST_INTERFACES), with
// room for the address parameters read for it.
class RdmNetworkInterface
{
public:
    // Both arguments have defaults, so this is the default constructor too.
    RdmNetworkInterface(quint32 interfaceId = 0, quint16 hardwareType = 0)
        : m_interfaceId(interfaceId), m_hardwareType(hardwareType)
    {
    }

    quint32 interfaceId() const { return m_interfaceId; }
    quint16 hardwareType() const { return m_hardwareType; }
    QString label() const { return m_label; }
    quint8 dhcpMode() const { return m_dhcpMode; }
    quint8 zeroconfMode() const { return m_zeroconfMode; }
    quint32 currentAddress() const { return m_currentAddress; }
    // One byte cannot hold a dotted mask: E1.37-2 sends the number of leading one bits, for
    // example 24 for 255.255.255.0.
    quint8 currentNetmask() const { return m_currentNetmask; }
    quint32 staticAddress() const { return m_staticAddress; }
    quint8 staticNetmask() const { return m_staticNetmask; }
    quint32 defaultRoute() const { return m_defaultRoute; }
    QString hostName() const { return m_hostName; }
    QString domainName() const { return m_domainName; }

    // Changes this record alone; a table that files the record under its id must be updated
    // separately.
    void setInterfaceId(quint32 value) { m_interfaceId = value; }
    void setHardwareType(quint16 value) { m_hardwareType = value; }
    void setLabel(const QString& value) { m_label = value; }
    void setDhcpMode(quint8 value) { m_dhcpMode = value; }
    void setZeroconfMode(quint8 value) { m_zeroconfMode = value; }
    void setCurrentAddress(quint32 value) { m_currentAddress = value; }
    void setCurrentNetmask(quint8 value) { m_currentNetmask = value; }
    void setStaticAddress(quint32 value) { m_staticAddress = value; }
    void setStaticNetmask(quint8 value) { m_staticNetmask = value; }
    void setDefaultRoute(quint32 value) { m_defaultRoute = value; }
    void setHostName(const QString& value) { m_hostName = value; }
    void setDomainName(const QString& value) { m_domainName = value; }

private:
    quint32 m_interfaceId;
    quint16 m_hardwareType;
    QString m_label;
    quint8 m_dhcpMode = 0;
    quint8 m_zeroconfMode = 0;
    quint32 m_currentAddress = 0;
    quint8 m_currentNetmask = 0;
    quint32 m_staticAddress = 0;
    quint8 m_staticNetmask = 0;
    quint32 m_defaultRoute = 0;
    QString m_hostName;
    QString m_domainName;
};
