#pragma once

#include <QList>
#include <QNetworkInterface>

// Whether this process sees loopback as its only interface, as inside scripts/test's private
// network namespace: tests that send on fixed ports run only there, never on a real network.
inline bool onlyLoopbackInterfaces()
{
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& i : interfaces) {
        if (!(i.flags() & QNetworkInterface::IsLoopBack))
            return false;
    }
    return true;
}
