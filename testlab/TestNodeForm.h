#pragma once

#include <QHostAddress>
#include <QNetworkRequest>
#include <QString>
#include <QUrlQuery>

// The port set-up form of one bench test node: four ports, each either the
// driving port (the node outputs DMX into the device under test) or a sensing
// port (the node sends what it reads back as Art-Net).
class TestNodeForm
{
public:
    // The form for ports first to end - 1 (numbered across all test nodes,
    // four per node) of the node at nodeAddress, in the order its page reads.
    static QUrlQuery query(int first, int end, int drivingPort, bool allSensing, const QString& nodeAddress);
    // The urlencoded body of the form ("+" of the values kept, which the node
    // reads as blanks).
    static QByteArray body(const QUrlQuery& query);
    // The POST request to the node's set-up page.
    static QNetworkRequest request(const QHostAddress& node);
    // The status text shown while the node is set up.
    static QString message(int first, int end);
};
