#pragma once

#include <QtGlobal>

// The program's identity and version texts, used by start-up, the window title
// and the about box.
namespace BuildInfo {
inline constexpr const char* applicationName = "OrviNet Monitor";
inline constexpr const char* version = "2.3.7";
inline constexpr const char* buildTag = "2.3.7 (0ff6702)";
inline constexpr const char* organisationName = "Korvale";
inline constexpr const char* organisationDomain = "korvale.example";
// The Qt the program was compiled against, as the build saw it.
inline constexpr const char* compiledQtVersion = QT_VERSION_STR;
} // namespace BuildInfo
