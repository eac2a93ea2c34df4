#pragma once

// Start-up as the main window tests want it: the settings an earlier run on loopback left
// behind, operator warning boxes silenced and the real preference dialog installed. The
// application's resources are initialised by the caller (Q_INIT_RESOURCE works only outside a
// namespace).

#include "MainWindowTestSupport.h"
#include "OperatorWarning.h"
#include "PreferenceDialog.h"

#include <QSettings>

namespace MainWindowTest {

inline void prepareQuietStartUp()
{
    QSettings settings;
    seedStartUpSettings(settings);
    settings.sync();
    OperatorWarning::setHandler([](QWidget*, const QString&, const QString&) {});
    PreferenceDialog::install();
}

} // namespace MainWindowTest
