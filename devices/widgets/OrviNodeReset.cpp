/*
 * Builds a small form for a MAC address and two keep options, and multicasts the resulting reset
 * as one datagram. The constructor prepares the transport: it binds to the configured address and
 * picks the configured network interface. A click on Reset then runs in a fixed order: confirm,
 * parse the MAC, encode, send. The encoding and parsing are static functions without window state,
 * so they can be used on their own.
 */
#include "OrviNodeReset.h"

#include "UdpMessageSocket.h"

#include <QCheckBox>
#include <QDebug>
#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkInterface>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QVBoxLayout>

const char* const OrviNodeReset::MulticastGroup = "224.0.0.197";

namespace {
// Type bytes of the records in the datagram; the values are part of the wire format and must not
// be renumbered.
enum RecordType : char
{
    TargetMac = 1,
    KeepIpSettings = 2,
    KeepProfiles = 3
};

// Writes type, two length bytes with the high one first, then the value. A six-byte MAC becomes 01
// 00 06 and its six bytes. The length field holds at most 65535.
void appendRecord(QByteArray& datagram, char type, const QByteArray& value)
{
    datagram.append(type);
    datagram.append(char(value.size() >> 8));
    datagram.append(char(value.size() & 0xFF));
    datagram.append(value);
}
} // namespace

OrviNodeReset::OrviNodeReset(const QString& mac, QWidget* parent)
    : OrviNodeReset(mac, new UdpMessageSocket, parent)
{
}

OrviNodeReset::OrviNodeReset(const QString& mac, UdpMessageTransport* transport, QWidget* parent)
    : QWidget(parent), m_socket(transport)
{
    // Detached from any parent so that this window is the sole owner; the destructor deletes it,
    // and a parent would delete it a second time.
    m_socket->setParent(nullptr);
    setObjectName(QStringLiteral("OrviNodeReset"));
    setWindowTitle(tr("Reset OrviNode..."));
    // A tool window: closing it must never end the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    // Wide enough for the whole title in the title bar: window managers draw it in bold, beside
    // their icon and up to three buttons (about two text heights each, with their margins).
    QFont titleFont = font();
    titleFont.setBold(true);
    const QFontMetrics title(titleFont);
    // Eight text heights stand for the icon and three buttons at two each. A title 150 wide and 16
    // high gives 150 + 128 = 278; results under 194 are raised to 194.
    resize(qMax(194, title.horizontalAdvance(windowTitle()) + 8 * title.height()), 146);

    m_macEdit = new QLineEdit(this);
    m_macEdit->setObjectName(QStringLiteral("macLineEdit"));
    // The mask supplies the colons and limits typing to hex digits, but gaps can remain, so
    // parseMac still checks the text.
    m_macEdit->setInputMask(QStringLiteral("HH:HH:HH:HH:HH:HH;_"));
    m_macEdit->setText(mac);
    m_keepIp = new QCheckBox(tr("Keep IP settings"), this);
    m_keepIp->setObjectName(QStringLiteral("keepIpCheckBox"));
    m_keepProfiles = new QCheckBox(tr("Keep profiles"), this);
    m_keepProfiles->setObjectName(QStringLiteral("keepProfCheckBox"));
    // Profiles are kept unless the operator unticks this; the IP settings box starts unticked, so
    // they are not kept by default.
    m_keepProfiles->setChecked(true);
    auto* closeButton = new QPushButton(tr("close"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    auto* resetButton = new QPushButton(tr("Reset"), this);
    resetButton->setObjectName(QStringLiteral("resetButton"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(closeButton);
    buttons->addWidget(resetButton);
    auto* layout = new QVBoxLayout(this);
    // Tight margins: the whole form must fit the window's small fixed size in every style.
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    layout->addWidget(m_macEdit);
    layout->addWidget(m_keepIp);
    layout->addWidget(m_keepProfiles);
    layout->addLayout(buttons);

    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    connect(resetButton, &QPushButton::clicked, this, &OrviNodeReset::resetClicked);

    QSettings settings;
    const QHostAddress address(
        settings.value(QStringLiteral("Network/ip"), QStringLiteral("0.0.0.0")).toString());
    // Sharing lets other sockets that also allow it use the same port at the same time.
    if (!m_socket->bind(address, Port, QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint)) {
        // The reset is still sent: the system then binds the socket to any free port.
        qDebug() << "OrviNode Reset Unable to bind to Socket";
        QMessageBox::warning(this, tr("OrviNode Reset protocol"),
                             tr("The OrviNode reset was not able to bind to port %1.\nPlease check any "
                                "other applications having this port in use,\nor it might be blocked by "
                                "a firewall.")
                                 .arg(Port));
    }
    const QNetworkInterface iface =
        QNetworkInterface::interfaceFromName(settings.value(QStringLiteral("Network/interface")).toString());
    // An empty or unknown name gives an invalid interface; the choice of outgoing interface is
    // then left to the system.
    if (iface.isValid())
        m_socket->setMulticastInterface(iface);
}

OrviNodeReset::~OrviNodeReset()
{
    delete m_socket;
}

// One leading byte and three records: 1 + (3 + 6) + (3 + 1) + (3 + 1) = 18 bytes. The MAC's length
// is not checked here; callers pass the result of parseMac.
QByteArray OrviNodeReset::resetDatagram(const QByteArray& mac, bool keepIp, bool keepProfiles)
{
    QByteArray datagram;
    datagram.append(char(0xAA));
    appendRecord(datagram, TargetMac, mac);
    // A one-byte value, 1 for keep and 0 for not; the record is sent in both cases.
    appendRecord(datagram, KeepIpSettings, QByteArray(1, keepIp ? 1 : 0));
    appendRecord(datagram, KeepProfiles, QByteArray(1, keepProfiles ? 1 : 0));
    return datagram;
}

QByteArray OrviNodeReset::parseMac(const QString& text)
{
    // Only six whole two-digit bytes: a half-typed last byte ("B_") is no MAC, never 0B.
    static const QRegularExpression complete(QStringLiteral("^[0-9A-Fa-f]{2}(:[0-9A-Fa-f]{2}){5}$"));
    if (!complete.match(text).hasMatch())
        return QByteArray();
    // fromHex skips the colons, so seventeen characters become six bytes.
    return QByteArray::fromHex(text.toLatin1());
}

void OrviNodeReset::resetClicked()
{
    // Upper case makes the comparison with the all-devices address independent of how it was
    // typed.
    const QString text = m_macEdit->text().toUpper();
    const QString question = text == QLatin1String("FF:FF:FF:FF:FF:FF")
                                 ? tr("Are you sure you like to reset ALL OrviNode devices?")
                                 : tr("Are you sure you like to reset the OrviNode?");
    // No is the default button, so pressing Enter by reflex resets nothing.
    if (QMessageBox::warning(this, tr("Reset OrviNode"), question, QMessageBox::Yes | QMessageBox::No,
                             QMessageBox::No) != QMessageBox::Yes)
        return;
    // Checked only after the confirmation, so a malformed address is reported once the operator
    // has said yes.
    const QByteArray mac = parseMac(text);
    if (mac.isEmpty()) {
        QMessageBox::warning(this, tr("Reset OrviNode"), tr("Invalid MAC address entered"), QMessageBox::Ok);
        return;
    }
    // The destination is the group even for a single node; the MAC inside the datagram names the
    // target.
    m_socket->writeDatagram(resetDatagram(mac, m_keepIp->isChecked(), m_keepProfiles->isChecked()),
                            QHostAddress(QString::fromLatin1(MulticastGroup)), Port);
}
