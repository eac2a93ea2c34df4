#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The lines the progress log of a drop-to-upload shows for one answer of a web interface, each
// beginning with the address of the device that gave it.
class UploadLogLines
{
public:
    // DMX nodes: texts meant for display; raw replies are not listed.
    static QStringList node(const QString& address, const QByteArray& text, bool show);
    // Switch firmware: the status of the answer, then the text when it is meant for display.
    static QStringList switchFirmware(const QString& address, const QByteArray& text, bool show);
    // Switch profiles: the status of the answer only.
    static QStringList switchProfile(const QString& address, const QByteArray& text);
    // OrviNode firmware: the upload and upgrade notices in words of their own; anything else
    // gives no line.
    static QStringList orviNode(const QString& address, const QByteArray& text);
    // A file the device's window refused to upload, with the window's text saying why.
    static QStringList refusal(const QString& address, const QByteArray& text);
    // "<address>: <status>" and ": <text>" when there is one, from the "<status>" and "<text>"
    // elements of a switch answer; none without a status.
    static QStringList status(const QString& address, const QByteArray& text);
};
