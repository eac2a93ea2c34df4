#pragma once

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;
class UdpMessageTransport;

// The node reset window: sends the factory reset of one of the maker's newer nodes (or of all of
// them) as one multicast datagram to 224.0.0.197, port 11461.
class OrviNodeReset : public QWidget
{
    Q_OBJECT
public:
    static constexpr quint16 Port = 11461;
    static const char* const MulticastGroup;

    explicit OrviNodeReset(const QString& mac, QWidget* parent = nullptr);
    // Sends through the given transport (the window takes it over) instead of a socket of its own.
    OrviNodeReset(const QString& mac, UdpMessageTransport* transport, QWidget* parent);
    ~OrviNodeReset() override;

    // The 18-byte reset datagram for six MAC bytes and the two keep options.
    static QByteArray resetDatagram(const QByteArray& mac, bool keepIp, bool keepProfiles);
    // The six bytes of a complete MAC text "HH:HH:HH:HH:HH:HH" (either case); empty otherwise.
    static QByteArray parseMac(const QString& text);

public slots:
    void resetClicked();

private:
    QLineEdit* m_macEdit;
    QCheckBox* m_keepIp;
    QCheckBox* m_keepProfiles;
    UdpMessageTransport* m_socket;
};
