/*
 * Turns one answer of a device into the lines the upload log shows, possibly none. The functions
 * keep no results between calls, and each line is built by the same helper, which puts the address
 * in front. The two switch functions share the status reader, while the others use the text itself
 * or its opening words.
 */
#include "UploadLogLines.h"

#include <QDebug>
#include <QRegularExpression>

namespace {
QString line(const QString& address, const QString& text)
{
    return address + QStringLiteral(": ") + text;
}
} // namespace

QStringList UploadLogLines::node(const QString& address, const QByteArray& text, bool show)
{
    if (!show)
        return {};
    return {line(address, QString::fromUtf8(text))};
}

QStringList UploadLogLines::switchFirmware(const QString& address, const QByteArray& text, bool show)
{
    // The status comes first and does not depend on show, so an answer with both gives two lines.
    QStringList lines = status(address, text);
    if (show)
        lines.append(line(address, QString::fromUtf8(text)));
    return lines;
}

QStringList UploadLogLines::switchProfile(const QString& address, const QByteArray& text)
{
    return status(address, text);
}

QStringList UploadLogLines::orviNode(const QString& address, const QByteArray& text)
{
    // Only the beginning is compared, case-sensitively, so whatever follows these words does not
    // matter.
    if (text.startsWith("Uploading firmware"))
        return {line(address, QStringLiteral("uploading firmware ..."))};
    if (text.startsWith("Updating firmware"))
        return {line(address, QStringLiteral("firmware uploaded!")),
                line(address, QStringLiteral("starting firmware upgrade..."))};
    // Other texts go to the debug output only.
    qDebug().noquote() << QStringLiteral("updateLog: ") + QString::fromUtf8(text);
    return {};
}

QStringList UploadLogLines::refusal(const QString& address, const QByteArray& text)
{
    return {line(address, QString::fromUtf8(text))};
}

QStringList UploadLogLines::status(const QString& address, const QByteArray& text)
{
    // The shortest match ends at the first closing tag, and "." does not match a line break, so an
    // element spread over several lines is not found.
    static const QRegularExpression statusPattern(QStringLiteral("<status>(.*?)</status>"));
    static const QRegularExpression textPattern(QStringLiteral("<text>(.*?)</text>"));
    const QString answer = QString::fromUtf8(text);
    const QRegularExpressionMatch statusMatch = statusPattern.match(answer);
    // An empty status counts as none, even when a text element is present.
    if (!statusMatch.hasMatch() || statusMatch.captured(1).isEmpty())
        return {};
    QString result = line(address, statusMatch.captured(1));
    const QRegularExpressionMatch textMatch = textPattern.match(answer);
    if (textMatch.hasMatch())
        result += QStringLiteral(": ") + textMatch.captured(1);
    return {result};
}
