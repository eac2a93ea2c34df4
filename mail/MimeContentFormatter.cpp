/*
 * Opens itself on construction, so a subclass only has to supply writeData.
 */
#include "MimeContentFormatter.h"

MimeContentFormatter::MimeContentFormatter(QIODevice* target, int lineLength, QObject* parent)
    : QIODevice(parent), m_target(target), m_lineLength(lineLength)
{
    // QIODevice refuses writes until it is open.
    open(QIODevice::WriteOnly);
}

qint64 MimeContentFormatter::readData(char*, qint64)
{
    return -1;
}
