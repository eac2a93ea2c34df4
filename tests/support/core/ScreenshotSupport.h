#pragma once

// Screenshots for looking at a window: saved only when ORVINET_SCREENSHOT_DIR names a directory.

#include "DisplayStyle.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPalette>
#include <QString>
#include <QStyle>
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

// The application in its night look (style, palette and style sheet) for as long as it lives,
// when day is false; the day look comes back afterwards.
struct ScreenshotLook
{
    explicit ScreenshotLook(bool day)
        : dayPalette(QApplication::palette()), dayStyle(QApplication::style()->objectName())
    {
        if (!day) {
            QApplication::setStyle(DisplayStyle::nightStyleName());
            qApp->setPalette(DisplayStyle::nightPalette());
            qApp->setStyleSheet(DisplayStyle::nightStyleSheet());
        }
    }
    ~ScreenshotLook()
    {
        qApp->setStyleSheet(QString());
        QApplication::setStyle(dayStyle);
        qApp->setPalette(dayPalette);
    }
    QPalette dayPalette;
    QString dayStyle;
};
