#pragma once

// Screenshots of a window as the operator sees it: with ORVINET_SCREENSHOT_DIR set, the whole
// screen where there is one (a window manager draws the frames), else the window itself.

#include "ScreenshotSupport.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QString>
#include <QWidget>
#include <QtTest>

inline void saveScreenScreenshot(QWidget* window, const QString& name)
{
    const QString directory = qEnvironmentVariable("ORVINET_SCREENSHOT_DIR");
    if (directory.isEmpty())
        return;
    QCoreApplication::processEvents();
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        // The window manager draws its frame on its own time.
        QTest::qWait(150);
        QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).save(directory + QLatin1Char('/') + name));
        return;
    }
    saveScreenshot(window, name);
}
