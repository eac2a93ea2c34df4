#pragma once

// Widget probes shared by the splitter upgrade window tests, with the firmware files they load.

#include "RideRororFirmwareBytes.h"
#include "RideRororUpgrade.h"
#include "RideRororUpgradeWidget.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTextEdit>

inline QStringList logLines(const RideRororUpgradeWidget& widget)
{
    return widget.findChild<QTextEdit*>(QStringLiteral("logEdit"))->toPlainText().split(QLatin1Char('\n'));
}

template <typename T> T* part(const RideRororUpgradeWidget& widget, const char* name)
{
    return widget.findChild<T*>(QLatin1String(name));
}
