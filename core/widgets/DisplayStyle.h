#pragma once

#include <QPalette>
#include <QString>

// The program's night look (dark palette and style sheet) and the name of the
// widget style used by day where the platform has it.
namespace DisplayStyle {
QPalette nightPalette();
QString nightStyleSheet();
QString nightStyleName();
QString preferredDayStyleName();
} // namespace DisplayStyle
