#pragma once

// Screenshots for looking at a window: saved only when ORVINET_SCREENSHOT_DIR names a directory.

#include <QCoreApplication>
#include <QString>
#include <QWidget>
#include <QtTest>

inline void saveScreenshot(QWidget* widget, const QString& name)
{
    const QString directory = qEnvironmentVariable("ORVINET_SCREENSHOT_DIR");
    if (directory.isEmpty())
        return;
    QCoreApplication::processEvents();
    QVERIFY(widget->grab().save(directory + QLatin1Char('/') + name));
}
