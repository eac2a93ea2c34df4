#pragma once

#include <QDateTime>
#include <QString>

// One line of the Art-Net log: what happened, where, which kind, and when it was logged.
struct ArtNetLogEntry
{
    QString message;
    QString source;
    int kind = 0;
    QDateTime time;
    QString kindText;
};
