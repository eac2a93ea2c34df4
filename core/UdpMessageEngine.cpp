#include "UdpMessageEngine.h"

#include "UdpMessageSocket.h"

UdpMessageEngine::UdpMessageEngine(const QHostAddress& interfaceAddress, QObject* parent)
    : QObject(parent), m_interfaceAddress(interfaceAddress)
{
}

UdpMessageEngine::UdpMessageEngine(const QHostAddress& interfaceAddress, UdpMessageTransport* transport,
                                   QObject* parent)
    : QObject(parent), m_socket(transport), m_interfaceAddress(interfaceAddress)
{
    if (m_socket)
        m_socket->setParent(nullptr);
}

UdpMessageEngine::~UdpMessageEngine()
{
    delete m_socket;
}

bool UdpMessageEngine::connectSocket(ushort port)
{
    if (!m_socket)
        m_socket = new UdpMessageSocket;
    m_port = port;
    // Always any IPv4 address: commands may come from tools on this host as well as from the
    // show network. Sharing lets a second instance or a debugging tool listen too.
    if (!m_socket->bind(QHostAddress::AnyIPv4, port,
                        QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint))
        return false;
    // -1 asks for the largest buffer the system allows, so command bursts are not dropped.
    m_socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, -1);
    connect(m_socket, &UdpMessageTransport::readyRead, this, &UdpMessageEngine::readPendingDatagrams,
            Qt::UniqueConnection);
    return true;
}

void UdpMessageEngine::disconnectSocket()
{
    if (!m_socket)
        return;
    m_socket->disconnect();
    m_socket->close();
}

void UdpMessageEngine::sendMessage(const QByteArray& data, const QHostAddress& address)
{
    if (m_socket)
        m_socket->writeDatagram(data, address, ReplyPort);
}

void UdpMessageEngine::readPendingDatagrams()
{
    QByteArray datagram;
    QHostAddress sender;
    UdpMessageTransport::Take taken;
    while (m_socket && (taken = m_socket->takeDatagram(&datagram, &sender, MaxDatagramSize)) !=
                           UdpMessageTransport::Take::Stop) {
        if (taken == UdpMessageTransport::Take::Datagram)
            dispatch(datagram, sender);
    }
}

void UdpMessageEngine::dispatch(const QByteArray& datagram, const QHostAddress& sender)
{
    // The text ends at the first NUL: senders written in C often pass their whole buffer.
    const int length = int(qstrnlen(datagram.constData(), uint(datagram.size())));
    const QString text = QString::fromUtf8(datagram.constData(), length);
    const QStringList fields = text.split(QLatin1Char('|'), Qt::KeepEmptyParts, Qt::CaseSensitive);
    const QString& family = fields.first();

    if (family.compare(QLatin1String("RDM"), Qt::CaseInsensitive) == 0)
        emit receivedRdmMessage(fields, sender);
    else if (family.compare(QLatin1String("PROJECT"), Qt::CaseInsensitive) == 0)
        emit receivedProjectMessage(fields, sender);
    else if (family.compare(QLatin1String("NODE"), Qt::CaseInsensitive) == 0)
        emit receivedNodeMessage(fields, sender);
    else
        sendMessage((QStringLiteral("ERROR|UNKNOWN_MESSAGE|") + family).toLatin1(), sender);
}
