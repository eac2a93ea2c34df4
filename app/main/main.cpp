#include "BuildInfo.h"
#include "DeviceMenuBox.h"
#include "GlobalVar.h"
#include "HugePageHeap.h"
#include "MainWindowImpl.h"
#include "PeerWindows.h"
#include "PreferenceDialog.h"
#include "Preferences.h"
#include "ProgramTranslation.h"
#include "ProjectDialogBoxes.h"
#include "TestLabDialogBoxes.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QRegularExpression>
#include <QSettings>
#include <QTranslator>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// The language becomes part of a file name: only codes like "en", "nl" or
// "pt_BR" are taken, anything else falls back to English.
QString sanitisedLanguage(const QString& language)
{
    static const QRegularExpression code(QStringLiteral("^[a-z]{2,3}(_[A-Z]{2})?$"));
    return code.match(language).hasMatch() ? language : QStringLiteral("en");
}

QString chooseLanguage(const QStringList& arguments)
{
    const int index = arguments.indexOf(QStringLiteral("-language"));
    if (index >= 0)
        return index + 1 < arguments.size() ? arguments.at(index + 1) : QString();
    // Read from the store itself: building the settings service now would build the
    // preferences dialog before the translators are installed.
    const QSettings settings;
    return settings.value(QStringLiteral("Environment/language"), QStringLiteral("en")).toString();
}

} // namespace

int main(int argc, char* argv[])
{
    // A file-size limit (ulimit -f) must fail the write that passes it, which
    // the save reports, not end the program with the unsaved project.
    std::signal(SIGXFSZ, SIG_IGN);

    // Answered before anything else exists: no display, no settings needed.
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "-version") == 0 || std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s\n", BuildInfo::buildTag);
            return 0;
        }
    }

    // Before anything is allocated that the new start would only throw away.
    HugePageHeap::adopt(argv);

    // The program asks Qt for no network configurations; without this Qt's bearer thread would
    // poll every interface every ten seconds for as long as the program runs. The longest timer
    // interval rather than "off" (-1), which Qt warns about at every start.
    if (!qEnvironmentVariableIsSet("QT_BEARER_POLL_TIMEOUT"))
        qputenv("QT_BEARER_POLL_TIMEOUT", "2147483647");
    Q_INIT_RESOURCE(resources);
    Q_INIT_RESOURCE(device_tree);
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi, true);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QLatin1String(BuildInfo::organisationName));
    QCoreApplication::setOrganizationDomain(QLatin1String(BuildInfo::organisationDomain));
    QCoreApplication::setApplicationName(QLatin1String(BuildInfo::applicationName));
    QCoreApplication::setApplicationVersion(QLatin1String(BuildInfo::version));

    // The English singular and plural forms of the texts that say a count; the language's own
    // translators below are installed after it, so they are asked first.
    ProgramTranslation::install();
    QTranslator programTranslator;
    QTranslator qtTranslator;
    PreferenceDialog::install();
    ProjectDialogBoxes::install();
    DeviceMenuBox::install();
    PeerWindows::install();
    TestLabDialogBoxes::install();
    const QString language = sanitisedLanguage(chooseLanguage(QCoreApplication::arguments()));
    const QString appDir = QCoreApplication::applicationDirPath();
    (void)programTranslator.load(appDir + QStringLiteral("/orvinetmonitor_") + language);
    QCoreApplication::installTranslator(&programTranslator);
    (void)qtTranslator.load(appDir + QStringLiteral("/qt_") + language);
    QCoreApplication::installTranslator(&qtTranslator);

    qSetMessagePattern(QStringLiteral("%{function}: %{message}"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/window_icon/monitor_icon")));

    int result = 0;
    {
        auto window = std::make_unique<MainWindowImpl>();
        window->show();
        QObject::connect(&app, &QGuiApplication::lastWindowClosed, &app, &QCoreApplication::quit);
        result = app.exec();
    }
    GlobalVar::tearDown();
    Preferences::tearDown();
    return result;
}
