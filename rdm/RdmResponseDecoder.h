#pragma once

#include "ArtRdm.h"
#include "RdmAnswerCounts.h"

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTimer>

class RdmContainer;
class RdmDevice;
class RdmDeviceData;
class RdmRequestBuilder;
class RdmResponse;
class RdmSubDevice;

// Decodes the RDM answers the nodes hand on in ArtRdm records: the acceptance checks every answer
// passes, ACK_TIMER, NACK and ACK_OVERFLOW, and one decoder per parameter that puts an accepted
// value into the device data or the catalogue and asks for what follows from it.
class RdmResponseDecoder : public QObject
{
    Q_OBJECT
public:
    // The registry finds the answering device; the catalogue names parameters in the log; the
    // follow-up requests (and the controller's UID) come from requests, those of an answer that
    // matches no request sent from its builder for such answers.
    RdmResponseDecoder(RdmDeviceData* deviceData, RdmContainer* catalogue, RdmRequestBuilder& requests,
                       QObject* parent = nullptr);

    // Takes a DEVICE_INFO answer addressed to another controller as one to this one.
    void setIgnoreDuid(bool on) { m_ignoreDuid = on; }
    bool ignoreDuid() const { return m_ignoreDuid; }

    // One ArtRdm record from the given sender: decoded when it is a valid answer to this controller
    // from a registered device, sent by the node that carries the device; logged or dropped
    // otherwise.
    void decode(const ArtRdm& packet, const QHostAddress& sender);

    // Corrupt answers (wrong checksum or length) are counted per host over this time, on the
    // registry's clock: those of a host that carries no registered device make one line; of a
    // host that carries devices the first is logged with what is wrong with it, and the others
    // make one more line. A second with corrupt answers from more than a few hosts makes one line
    // with the count of answers and of hosts. Answers with an unexpected transaction number that
    // match no request sent are counted per device the same way: the first of a device's second
    // is logged in full, the others make one more line, and more than a few devices one line; so are
    // the answers of a device meant for another controller.
    static constexpr int CorruptCountMs = RdmAnswerCounts::PeriodMs;
    static QString corruptCountText(const QString& timeText, const QString& host, int count);
    static QString moreCorruptText(const QString& timeText, const QString& host, int count);
    static QString corruptHostsText(const QString& timeText, int count, int hosts);
    static QString moreUnexpectedText(const QString& timeText, const QString& uid, int count);
    static QString unexpectedDevicesText(const QString& timeText, int count, int devices);
    static QString moreForeignText(const QString& timeText, const QString& uid, int count);
    static QString foreignDevicesText(const QString& timeText, int count, int devices);

    // True when the checksum the message carries equals the computed one; logs otherwise.
    bool checksumOk(const ArtRdm& packet);
    // 0xCC plus every message byte before the checksum, modulo 0x10000.
    static quint16 rdmChecksum(const ArtRdm& packet);
    static QString lengthErrorText(int expected, int received);
    // The HTML text of one RDM message for the RDM log: time, UID (or "Undefined" without a
    // device), PID and command class with the catalogue's names.
    static QString logText(const RdmContainer* catalogue, const quint8* message, const RdmDevice* device,
                           const QString& timeText);
    // The same at the current time.
    QString logText(const quint8* message, const RdmDevice* device) const;

signals:
    void sendRdmErrorMsg(QString message, uchar level);
    // A device refused a SET: the text names the device, the parameter and the reason.
    void setRefused(const QString& message);
    // A sub-device's endpoint responders were read: its endpoint table is wanted.
    void endpointRespondersDecoded(RdmDevice* device, RdmSubDevice* subDevice);
    void rideRororUpgradeStartProcedureAck(quint16 timeOut, RdmDevice* device);
    void rideRororUpgradeDataAck(RdmDevice* device);
    void rideRororUpgradeChecksumAck(uchar state, RdmDevice* device);
    void rideRororUpgradeApply(RdmDevice* device);
    void rideRororTestModeEnableAck(RdmDevice* device);
    void rideRororTestRcallPresetAck(RdmDevice* device);
    void rideRororLedColourAck(RdmDevice* device);
    void rideRororCurrentButtonAck(quint16 state, RdmDevice* device);
    void rideRororPushedButtonAck(quint16 state, RdmDevice* device);

private:
    // One accepted answer on its way through a parameter's decoder, with the length rules.
    struct Answer;
    using Decode = void (*)(Answer&);
    // The decoders of one parameter: its GET answer and its SET answer (null: nothing to do).
    struct Row;
    struct SplitterRow;
    static const Row* findRow(quint16 pid);
    static const SplitterRow* findSplitterRow(quint16 pid, bool set);

    void reportLengthError(const RdmResponse& response, RdmDevice* device, int expected);
    // Length rules of the decoders; each logs a length error when the rule fails.
    bool pdlAtLeast(const RdmResponse& response, RdmDevice* device, int minimum);
    bool pdlExactly(const RdmResponse& response, RdmDevice* device, int length);
    bool pdlBetween(const RdmResponse& response, RdmDevice* device, int minimum, int maximum, int shown);
    // The decoders below file what follows from an answer through requests: the controller's own
    // builder, or its builder for answers that match no request sent.
    bool acceptForeignDestination(const RdmResponse& response, RdmDevice* device, RdmSubDevice* sub,
                                  RdmRequestBuilder& requests);
    void handleAckTimer(const RdmResponse& response, RdmDevice* device, RdmSubDevice* counter,
                        RdmRequestBuilder& requests);
    void handleNack(const RdmResponse& response, RdmDevice* device, RdmRequestBuilder& requests);
    // Counts an ACK_OVERFLOW part; false when the parts in a row exceed the bound: the part is
    // dropped and no further one asked for.
    bool countOverflow(const RdmResponse& response, RdmDevice* device, RdmSubDevice* counter);
    // False when the decoder dropped the data and no further ACK_OVERFLOW part is to be asked for.
    bool decodeAck(const RdmResponse& response, RdmDevice* device, RdmSubDevice* sub,
                   RdmRequestBuilder& requests);
    // False when the text would make the URL too long: the pieces are dropped.
    bool decodeUrl(const RdmResponse& response, RdmDevice* device, RdmSubDevice* sub);
    void decodeStatusMessages(const RdmResponse& response, RdmDevice* device, RdmRequestBuilder& requests);
    void decodeStatusIdDescription(const RdmResponse& response, RdmDevice* device);
    void decodeSupportedParameters(const RdmResponse& response, RdmDevice* device,
                                   RdmRequestBuilder& requests);
    void decodeParameterDescription(const RdmResponse& response, RdmDevice* device);
    void decodeDeviceInfo(const RdmResponse& response, RdmDevice* device, RdmSubDevice* sub,
                          RdmRequestBuilder& requests);
    // The personality descriptions the catalogue lacks, once the count of the sub-device is known.
    void askPersonalityDescriptions(RdmDevice* device, RdmSubDevice* sub, quint16 n,
                                    RdmRequestBuilder& requests);
    void decodeSlotInfo(const RdmResponse& response, RdmDevice* device, RdmSubDevice* sub,
                        RdmRequestBuilder& requests);
    void decodeDimmerGet(const RdmResponse& response, RdmDevice* device, RdmSubDevice* sub,
                         RdmRequestBuilder& requests);
    void decodeDimmerSet(const RdmResponse& response, RdmDevice* device, RdmSubDevice* sub);
    // False when the PID is no endpoint parameter.
    bool decodeEndpoint(const RdmResponse& response, RdmDevice* device, RdmSubDevice* sub,
                        RdmRequestBuilder& requests);
    void decodeEndpointResponders(const RdmResponse& response, RdmDevice* device, RdmSubDevice* sub,
                                  bool draft, RdmRequestBuilder& requests);
    // False when the PID is none of the maker's splitter parameters (or the device is another
    // maker's).
    bool decodeSplitterAck(const RdmResponse& response, RdmDevice* device, RdmRequestBuilder& requests);
    void decodeCustomPid(const RdmResponse& response, RdmDevice* device, RdmSubDevice* sub);

    RdmDeviceData* m_deviceData;
    RdmContainer* m_catalogue;
    RdmRequestBuilder& m_requests;
    // A corrupt answer: counted, and logged with its text when it is the first of its host's
    // count and the host carries a device. False when the answer is not corrupt.
    bool dropCorrupt(const ArtRdm& packet, const QHostAddress& sender);
    // Counts an answer of the device (one with an unexpected transaction number that matches no
    // request sent, or one meant for another controller); true when it is to be logged in full.
    bool countAnswer(RdmAnswerCounts& counts, const RdmDevice* device);
    // Logs and ends the counts whose time is over at now.
    void reportCounts(qint64 now);
    void startCountTimer();
    void countTimeOut();
    qint64 now() const;
    // Logs what an answer brings (sendRdmErrorMsg) unless its lines are only counted.
    void report(const QString& message, uchar level);

    bool m_ignoreDuid = false;
    // While an answer whose lines are only counted is decoded.
    bool m_quiet = false;
    RdmAnswerCounts m_corruptCounts;
    RdmAnswerCounts m_unexpectedCounts;
    RdmAnswerCounts m_foreignCounts;
    // Reports the counts when no further answer comes to end them.
    QTimer m_countTimer;
};
