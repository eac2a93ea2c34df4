#pragma once

#include "RdmSubDevice.h"
#include "RdmUid.h"

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QString>

#include <bitset>
#include <vector>

class NetworkPeer;
class QDomDocument;
class QDomElement;
class RdmStatusMessage;

// One RDM responder (its own sub-device 0): UID, the node, port and universe
// it was found on, its sub-devices, online state and status messages. Model
// texts are kept in the catalogue under the model key.
class RdmDevice : public RdmSubDevice
{
    Q_OBJECT
public:
    enum OnlineState
    {
        NotYetAnswered = 1,
        Online = 2,
        Offline = 3
    };

    // Without a catalogue the device keeps no model texts.
    RdmDevice(NetworkPeer* node, quint8 port, quint16 universe, const QString& uidText,
              const quint8* uidBytes, QObject* parent = nullptr, RdmContainer* catalogue = nullptr);
    ~RdmDevice() override;

    // Texts of the device model, kept in the catalogue (the first one stays).
    void setModelDescr(const QString& text) override;
    QString modelDescr() const override;
    // "ESTA: 0x" and the manufacturer id when the catalogue has no label.
    void setManufacturer(const QString& text) override;
    QString manufacturer() const override;
    void setSwLabel(const QString& text) override;
    QString swLabel() const override;
    // An IDENTIFY_DEVICE answer also shows the device is online.
    void setIdentify(quint8 on) override;

    QString uid() const { return m_uid; }
    const quint8* uidBytes() const { return m_uidBytes; }
    RdmUid rdmUid() const { return RdmUid(m_uidBytes); }
    // The node the device was found through; null once the node is gone.
    NetworkPeer* gatewayNode() const;
    // The node's address, kept when the node object goes.
    const QHostAddress& nodeAddress() const { return m_nodeAddress; }
    QString nodeAddressText() const { return m_nodeAddress.toString(); }
    quint8 outlet() const { return m_outlet; }
    quint8 portNo() const { return m_portNo; }
    quint16 universe() const { return m_universe; }
    QString location() const { return m_location; }
    void setLocation(const QString& location);
    int onlineState() const { return m_onlineState; }
    // Stores the state as given (a log or a test may hold one outside 1-3) and announces a change.
    void setOnlineState(int state);

    void setNode(NetworkPeer* node, quint8 port, quint16 universe);
    void setPortNo(quint8 port) { m_portNo = port; }

    // The device itself for 0, else the held sub-device; null when absent.
    RdmSubDevice* subDevice(quint16 number);
    // 0 for the device itself or an unknown object.
    quint16 subDeviceNumber(const RdmSubDevice* subDevice) const;
    // Ascending.
    QList<quint16> subDeviceNumbers() const;
    // Held plus announced.
    quint16 subDeviceCount() const { return quint16(m_subDevices.size() + m_pendingSubDeviceCount); }
    quint16 pendingSubDeviceCount() const { return m_pendingSubDeviceCount; }
    // A different total deletes every held sub-device; the count announced
    // becomes the pending count in every case.
    void setSubDeviceCount(quint16 count);
    void createSubDevice(quint16 number);
    // DMX_BLOCK_ADDRESS: gives the sub-devices in ascending order consecutive
    // start addresses from base, within the total footprint.
    void applyDmxBlockAddress(quint16 totalFootprint, quint16 baseAddress);

    // Keep-alive tick without an answer; returns the missed-poll counter. The
    // third silent tick takes the device offline.
    quint8 missedReply();
    // An answer arrived: the device is online.
    void replyReceived();
    quint8 missedPolls() const { return m_missedPolls; }

    // Owned; collected since the last snapshot.
    // The newest messages a device keeps between snapshots.
    static constexpr int maxStatusMessages = 1000;
    // Takes the message; past maxStatusMessages the oldest is deleted.
    void addStatusMessage(RdmStatusMessage* message);
    QList<RdmStatusMessage*> statusMessages() const { return m_statusMessages; }
    void clearStatusMessages();

    void queueStatusIdRequest(quint16 id, bool atFront);
    // 0 when none waits.
    quint16 takeStatusIdRequest();

    int requestedStatusType() const { return int(m_requestedStatusType); }
    void setRequestedStatusType(int type) { m_requestedStatusType = quint32(type); }
    quint8 expectedTransactionNumber() const { return m_expectedTransactionNumber; }
    // The status id a STATUS_ID_DESCRIPTION request asked for, by the transaction number it
    // left with: the answer carries only the text.
    void setStatusIdOfTransaction(quint8 transaction, quint16 id)
    {
        m_statusIdByTransaction.insert(transaction, id);
    }
    quint16 statusIdOfTransaction(quint8 transaction) const
    {
        return m_statusIdByTransaction.value(transaction, 0);
    }
    // The answer to that request arrived: the id is no longer asked for (0 when none was).
    quint16 takeStatusIdOfTransaction(quint8 transaction);
    // How long a request that left awaits its answer (milliseconds). Nodes pass answers on late,
    // up to a second and a half and more behind the request; an answer later than this is no
    // longer that request's, and a request without one is given up.
    static constexpr qint64 answerTimeoutMs = 3000;
    // A request for the sub-device leaves with this number at now (monotonic milliseconds): it
    // awaits its answer until it times out, and an id kept under the number belonged to an
    // earlier request. A SUPPORTED_PARAMETERS request awaits the list the requests filtered by
    // it are judged against.
    void setExpectedTransactionNumber(quint8 number, qint64 now, quint16 pid = 0, quint16 subDevice = 0);
    // Whether a request that left with this number has had no answer yet and has not timed out
    // at now. An answer may come after the next request has left (a node that is slower than the
    // pace); it is still that request's.
    bool awaitsAnswer(quint8 number, qint64 now);
    // The answer with this number has come: the request that left with it awaits none any more.
    void markAnswered(quint8 number);
    // Whether a SUPPORTED_PARAMETERS request for the sub-device has left and still awaits its
    // answer at now: until the list is in, refused or given up, the sub-device's filtered
    // requests wait for it rather than being judged without it.
    bool awaitsSupportedList(quint16 subDevice, qint64 now);

    // How many requests for this device wait in the port queues; the queues
    // keep it, so that asking costs nothing however long they are.
    int waitingRequestCount() const { return m_waitingRequests; }
    void addWaitingRequests(int delta) { m_waitingRequests += delta; }
    // Requests for this device stay in their queue until then (monotonic
    // milliseconds), while the others on its port go on: it asked for time
    // with ACK_TIMER.
    qint64 requestsHeldUntil() const { return m_requestsHeldUntil; }
    void holdRequestsUntil(qint64 milliseconds) { m_requestsHeldUntil = milliseconds; }

    // The UID carries the maker's ESTA manufacturer id.
    bool isOwnManufacturer() const;
    // False only for the maker's splitters before software version 6, which
    // use the draft endpoint PIDs.
    bool usesFinalEndpointPids() const;

    // The schedule file's "RdmDevice" element: node, port, universe, location,
    // the common data and the held sub-devices. Reading makes every listed
    // sub-device (numbers 1 to 512) again and reads it.
    QDomElement writeXml(QDomDocument& document) const;
    void readXml(const QDomElement& element);

signals:
    void addMessage(RdmStatusMessage* message);
    // The device turned from one online state to another (the registry counts them).
    void onlineStateChanged(int previous, int current);
    // A sub-device was created, or the held ones were deleted for a new total.
    void subDeviceNumbersChanged();

private:
    void computeOutlet();
    void changeOnlineState(int state);

    QString m_uid;
    quint8 m_uidBytes[6];
    QPointer<NetworkPeer> m_node;
    QHostAddress m_nodeAddress;
    quint8 m_outlet = 0;
    quint8 m_portNo = 0;
    quint16 m_universe = 0;
    QHash<quint16, RdmSubDevice*> m_subDevices;
    quint16 m_pendingSubDeviceCount = 0;
    QString m_location;
    int m_onlineState = NotYetAnswered;
    quint8 m_expectedTransactionNumber = 0;
    // By transaction number: the requests that left and have had no answer yet. At most one per
    // number: a number left again names the newer request.
    std::bitset<256> m_unansweredRequests;
    // The same requests in the order they left, with when each times out; for a
    // SUPPORTED_PARAMETERS request also the sub-device whose list it asks for.
    struct AwaitedAnswer
    {
        qint64 deadline;
        quint16 supportedListOf;
        quint8 number;
        bool supportedList;
    };
    std::vector<AwaitedAnswer> m_awaitedAnswers;
    // Of them, the SUPPORTED_PARAMETERS requests.
    int m_awaitedLists = 0;
    // Gives up the requests whose answers have not come by now.
    void expireAnswers(qint64 now);
    void forgetAwaited(quint8 number);
    int m_waitingRequests = 0;
    qint64 m_requestsHeldUntil = 0;
    quint32 m_requestedStatusType = 0;
    QList<quint16> m_statusIdRequests;
    QHash<quint8, quint16> m_statusIdByTransaction;
    QList<RdmStatusMessage*> m_statusMessages;
    quint8 m_missedPolls = 0;
};
