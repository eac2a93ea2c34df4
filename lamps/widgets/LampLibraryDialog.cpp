/*
 * Shows the installed lamp library beside the newest one online, and lets the user choose its
 * directory, install a version and rebuild its indexes. The path lives in the preferences:
 * choosing a directory only sets it there, and the change signal then refreshes the labels and
 * reloads the library. An installation runs from installVersion through the progress callbacks to
 * installationEnded, which ends in the same reloadLibrary as the Reload button. The progress bar
 * and the status line are shared by checking, installing and reloading; m_installing, m_reloading
 * and m_showingCheckFailure decide which of them may write there. updateButtons derives the
 * Install and Reload buttons from the path and the two versions.
 */
#include "LampLibraryDialog.h"

#include "ClickableLabel.h"
#include "GrowDialogToFit.h"
#include "LampLibrary.h"
#include "LampLibraryDownloader.h"
#include "LampLibraryGenerator.h"
#include "Preferences.h"
#include "RegularFile.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

namespace {
const QString redStyleSheet = QStringLiteral("QLabel { color: \"red\"; }");

// Used until another chooser is set in m_chooseDirectory. It returns an empty string when the user
// cancels, which chooseDirectory takes as no change.
QString defaultChooser(QWidget* parent, const QString& title, const QString& start)
{
    return QFileDialog::getExistingDirectory(parent, title, start, QFileDialog::ShowDirsOnly);
}

QLabel* caption(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The fixed width leaves the spare room of a row to the value column, which has the stretch.
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    return label;
}

QLabel* valueLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    // Versions, paths and error causes are shown literally; with the default format a text that
    // looks like HTML would be rendered as such.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QPushButton* button(QWidget* parent, const char* name)
{
    auto* result = new QPushButton(parent);
    result->setObjectName(QLatin1String(name));
    return result;
}
} // namespace

// The preferences must not be null: they are connected to and read before the constructor returns.
// The dialog opens with the local state already shown and an online check already running.
LampLibraryDialog::LampLibraryDialog(Preferences* preferences, std::function<void()> onLibraryChanged,
                                     QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), m_preferences(preferences), m_onLibraryChanged(std::move(onLibraryChanged)),
      m_chooseDirectory(defaultChooser), m_downloader(new LampLibraryDownloader(preferences, this))
{
    setObjectName(QStringLiteral("LampLibraryDialog"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setMinimumSize(400, 280);

    m_directoryBox = new QGroupBox(this);
    m_directoryBox->setObjectName(QStringLiteral("directoryBox"));
    m_directoryCaption = caption(m_directoryBox);
    m_versionCaption = caption(m_directoryBox);
    m_directoryLabel = new ClickableLabel(m_directoryBox);
    m_directoryLabel->setObjectName(QStringLiteral("directoryLabel"));
    m_directoryLabel->setTextFormat(Qt::PlainText);
    m_installedVersionLabel = valueLabel(m_directoryBox, "installedVersionLabel");
    auto* directoryGrid = new QGridLayout(m_directoryBox);
    directoryGrid->addWidget(m_directoryCaption, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    directoryGrid->addWidget(m_directoryLabel, 0, 1);
    directoryGrid->addWidget(m_versionCaption, 1, 0, Qt::AlignLeft | Qt::AlignVCenter);
    directoryGrid->addWidget(m_installedVersionLabel, 1, 1);
    directoryGrid->setColumnStretch(1, 1);

    m_onlineBox = new QGroupBox(this);
    m_onlineBox->setObjectName(QStringLiteral("onlineBox"));
    m_latestCaption = caption(m_onlineBox);
    m_lastCheckCaption = caption(m_onlineBox);
    m_latestVersionLabel = valueLabel(m_onlineBox, "latestVersionLabel");
    m_lastCheckLabel = valueLabel(m_onlineBox, "lastCheckLabel");
    m_installButton = button(m_onlineBox, "installButton");
    auto* onlineGrid = new QGridLayout(m_onlineBox);
    onlineGrid->addWidget(m_latestCaption, 0, 0);
    onlineGrid->addWidget(m_latestVersionLabel, 0, 1);
    onlineGrid->addWidget(m_installButton, 0, 2);
    onlineGrid->addWidget(m_lastCheckCaption, 1, 0);
    onlineGrid->addWidget(m_lastCheckLabel, 1, 1);
    onlineGrid->setColumnStretch(1, 1);
    // Stays hidden until a check delivers a version.
    m_onlineBox->hide();

    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName(QStringLiteral("progressBar"));
    m_progressBar->setRange(0, 100);
    m_progressBar->hide();
    m_statusLabel = valueLabel(this, "statusLabel");
    // The reason a check failed can be long: it takes more lines, not a wider dialog.
    m_statusLabel->setWordWrap(true);
    m_statusLabel->hide();

    m_setDirectoryButton = button(this, "setDirectoryButton");
    m_checkButton = button(this, "checkButton");
    m_reloadButton = button(this, "reloadButton");
    m_closeButton = button(this, "closeButton");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_setDirectoryButton);
    buttons->addWidget(m_checkButton);
    buttons->addWidget(m_reloadButton);
    buttons->addWidget(m_closeButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_directoryBox);
    layout->addWidget(m_onlineBox);
    layout->addWidget(m_progressBar);
    layout->addWidget(m_statusLabel);
    layout->addStretch();
    layout->addLayout(buttons);
    // The texts are set in retranslate alone, so that a language change can set them again. It
    // needs all the widgets above to exist.
    retranslate();

    connect(m_checkButton, &QPushButton::clicked, this, &LampLibraryDialog::checkForUpdates);
    connect(m_directoryLabel, &ClickableLabel::clicked, this, &LampLibraryDialog::openDirectory);
    connect(m_setDirectoryButton, &QPushButton::clicked, this, &LampLibraryDialog::chooseDirectory);
    connect(m_reloadButton, &QPushButton::clicked, this, &LampLibraryDialog::reloadClicked);
    connect(m_closeButton, &QPushButton::clicked, this, &LampLibraryDialog::close);
    // The path can also be changed outside this dialog; any change reported by the preferences
    // takes the same way as a choice made here.
    connect(m_preferences, &Preferences::lampLibraryPathChanged, this,
            &LampLibraryDialog::libraryPathChanged);
    connect(m_installButton, &QPushButton::clicked, this, &LampLibraryDialog::installClicked);

    // Determines the installed version first, so that the result of the check has something to be
    // compared with.
    refreshDirectory();
    checkForUpdates();
}

LampLibraryDialog::~LampLibraryDialog()
{
    // The downloader is a child object and is deleted by the QObject base, after this dialog's own
    // members are gone. Its callbacks capture this, so they are cancelled while the members still
    // exist.
    m_downloader->cancelAll();
}

// Covers the texts that do not depend on state. Those of the Install button, the directory and the
// installed version are set by refreshDirectory and the methods it calls, which is why changeEvent
// runs both.
void LampLibraryDialog::retranslate()
{
    setWindowTitle(tr("Lamp Library Manager"));
    m_directoryBox->setTitle(tr("Lamp Directory details:"));
    m_directoryCaption->setText(tr("Directory:"));
    m_versionCaption->setText(tr("Version:"));
    m_onlineBox->setTitle(tr("Online version:"));
    m_latestCaption->setText(tr("Latest version:"));
    m_lastCheckCaption->setText(tr("Last check:"));
    m_checkButton->setText(tr("Check for Updates"));
    m_checkButton->setToolTip(tr("Check online for updated versions of the Lamp library"));
    m_reloadButton->setText(tr("Reload"));
    m_setDirectoryButton->setText(tr("Set directory"));
    m_setDirectoryButton->setToolTip(tr("Use another directory containing a Lamp library"));
    m_closeButton->setText(tr("Close"));
    m_closeButton->setToolTip(tr("Close this dialog menu"));
}

void LampLibraryDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        refreshDirectory();
    }
    QDialog::changeEvent(event);
}

// Closing, accepting and rejecting a QDialog all pass through here, so this is the one place where
// ending the dialog stops the downloader, a running version check included.
void LampLibraryDialog::done(int result)
{
    // A running installation is dropped: the library stays as it was.
    m_downloader->cancelAll();
    if (m_installing) {
        // Cleared before updateButtons, which keeps Install disabled as long as the flag is set.
        m_installing = false;
        m_checkButton->setEnabled(true);
        m_progressBar->hide();
        m_statusLabel->hide();
        updateButtons();
    }
    QDialog::done(result);
}

void LampLibraryDialog::checkForUpdates()
{
    // Disabled while the query runs, so a second click cannot start another one.
    m_checkButton->setEnabled(false);
    // A failure from the previous check would otherwise stand beside the new one while it runs.
    hideCheckFailed();
    m_downloader->fetchLatestVersion(
        [this](const VersionNumber& version) {
            setOnlineVersion(version);
            m_checkButton->setEnabled(!m_installing && !m_reloading);
        },
        [this](const QString& cause) {
            // Forgets the version of an earlier check, which hides the online box and disables
            // Install: after a failed check nothing is offered.
            setOnlineVersion(std::nullopt);
            showCheckFailed(cause);
            m_checkButton->setEnabled(!m_installing && !m_reloading);
        });
}

void LampLibraryDialog::showCheckFailed(const QString& cause)
{
    // The status line then belongs to the installation or the reload, and its text must not be
    // replaced by a failed check.
    if (m_installing || m_reloading)
        return;
    // Both texts go into a single arg call, so a "%1" inside the cause is shown as it is and not
    // filled in.
    m_statusLabel->setText(
        tr("could not retrieve the latest version from %1: %2").arg(m_downloader->server().host(), cause));
    m_statusLabel->setStyleSheet(redStyleSheet);
    m_statusLabel->show();
    m_showingCheckFailure = true;
    growDialogToFit(this);
}

// Clears the line only if it holds a check failure. Without the flag a new check would also wipe
// out a progress text such as "Parsing...".
void LampLibraryDialog::hideCheckFailed()
{
    if (!m_showingCheckFailure)
        return;
    m_showingCheckFailure = false;
    m_statusLabel->hide();
    m_statusLabel->setStyleSheet(QString());
}

void LampLibraryDialog::showStatus(const QString& text)
{
    // The line now holds a progress text: hideCheckFailed must leave it alone, and it must not
    // keep the red of an earlier failure.
    m_showingCheckFailure = false;
    m_statusLabel->setStyleSheet(QString());
    m_statusLabel->setText(text);
    m_statusLabel->show();
}

void LampLibraryDialog::setOnlineVersion(const std::optional<VersionNumber>& version)
{
    m_onlineVersion = version;
    if (version) {
        m_latestVersionLabel->setText(version->toString());
        // The time is that of the last successful check, since a failed one does not come through
        // this branch.
        m_lastCheckLabel->setText(
            QLocale::system().toString(QDateTime::currentDateTime(), QLocale::LongFormat));
        m_onlineBox->show();
        growDialogToFit(this);
    } else {
        m_onlineBox->hide();
    }
    // Whether Install is offered depends on the version just stored.
    updateButtons();
}

void LampLibraryDialog::refreshDirectory()
{
    const std::optional<QString>& path = m_preferences->getLampLibraryPath();
    if (path) {
        m_directoryLabel->setText(*path);
        m_directoryLabel->setToolTip(*path);
        // A path that is set but holds no valid library is still shown, in red, so the user sees
        // which directory is meant.
        m_directoryLabel->setStyleSheet(isValidLampLibrary(*path) ? QString() : redStyleSheet);
    } else {
        m_directoryLabel->setText(tr("no directory has been set"));
        m_directoryLabel->setStyleSheet(redStyleSheet);
        m_directoryLabel->setToolTip(tr("set directory to a valid Lamp Library directory"));
    }
    refreshInstalledVersion();
    updateButtons();
    growDialogToFit(this);
}

void LampLibraryDialog::refreshInstalledVersion()
{
    const std::optional<QString>& path = m_preferences->getLampLibraryPath();
    std::optional<VersionNumber> installed;
    if (path && isValidLampLibrary(*path)) {
        // A valid library whose version file is absent, cannot be opened or cannot be parsed
        // counts as the default version, not as missing. Only an invalid or unset directory leaves
        // the version empty.
        installed = defaultVersionNumber;
        // Through the checked open: a FIFO put in its place would hold the window for good.
        QFile file;
        if (RegularFile::openForReading(file, *path + QStringLiteral("/version.txt")).opened()) {
            // A version line is short; the rest of a strange file is not read.
            if (const auto read = VersionNumber::fromString(QString::fromLocal8Bit(file.readLine(256))))
                installed = read;
        }
    }
    m_installedVersion = installed;
    if (installed) {
        m_installedVersionLabel->setText(installed->toString());
        m_installedVersionLabel->setStyleSheet(QString());
    } else {
        m_installedVersionLabel->setText(tr("no valid Lamp Library found!"));
        m_installedVersionLabel->setStyleSheet(redStyleSheet);
    }
    updateButtons();
}

// Called after each change of the path, of either version or of m_installing; it recomputes the
// buttons from these and keeps no state of its own.
void LampLibraryDialog::updateButtons()
{
    // Without a directory there is nowhere to install to and nothing to reload, whatever the
    // versions are.
    if (!m_preferences->getLampLibraryPath()) {
        m_installButton->setText(tr("Install"));
        m_installButton->setEnabled(false);
        m_installButton->setToolTip(tr("Specify a directory first"));
        m_reloadButton->setEnabled(false);
        return;
    }
    // Needs an online version that is not older than the installed one. An equal version may be
    // installed again, to repair a library, and with no valid library any online version will do.
    const bool installable =
        m_onlineVersion && (!m_installedVersion || *m_onlineVersion >= *m_installedVersion);
    m_installButton->setEnabled(installable && !m_installing);
    m_installButton->setToolTip(tr("Download and install the this version."));
    // Equal versions make the button read "Re-install". It reads the same when both are unknown,
    // but is then disabled and hidden with its box.
    const bool same = m_onlineVersion && m_installedVersion && *m_onlineVersion == *m_installedVersion;
    const bool neither = !m_onlineVersion && !m_installedVersion;
    m_installButton->setText(same || neither ? tr("Re-install") : tr("Install"));
    m_reloadButton->setEnabled(true);
    m_reloadButton->setToolTip(QString());
}

void LampLibraryDialog::openDirectory()
{
    if (const std::optional<QString>& path = m_preferences->getLampLibraryPath())
        QDesktopServices::openUrl(QUrl::fromLocalFile(*path));
}

void LampLibraryDialog::chooseDirectory()
{
    const std::optional<QString>& path = m_preferences->getLampLibraryPath();
    // Starts in the current directory, or in the default one if none is set.
    const QString chosen = m_chooseDirectory(this, tr("Select Lamp Library Directory"),
                                             path ? *path : m_preferences->getDefaultLampLibraryPath());
    // Nothing is refreshed here: the change signal of the preferences leads to libraryPathChanged.
    if (!chosen.isEmpty())
        m_preferences->setLampLibraryPath(chosen);
}

void LampLibraryDialog::libraryPathChanged(const std::optional<QString>&,
                                           const std::optional<QString>& newPath)
{
    // Shows the new path before the reload, which can take a while. A path that was cleared is
    // shown as well, but leaves nothing to load.
    refreshDirectory();
    if (!newPath)
        return;
    // A success stays silent here, unlike after a click on Reload, where the user waits for an
    // answer.
    if (const std::optional<QString> error = reloadLibrary())
        showReloadFailed(*error);
}

void LampLibraryDialog::reloadClicked()
{
    if (!m_preferences->getLampLibraryPath())
        return;
    if (const std::optional<QString> error = reloadLibrary()) {
        showReloadFailed(*error);
        return;
    }
    QMessageBox box(QMessageBox::Information, tr("Reloaded Lamp Library"),
                    tr("Succesfully reloaded the Lamp library."), QMessageBox::Ok, this);
    box.exec();
}

// Rebuilds the indexes of the library at the current path. Returns the reason of a failure, or
// nothing on success; showing the reason is left to the caller, so that each can word or skip its
// message.
std::optional<QString> LampLibraryDialog::reloadLibrary()
{
    const std::optional<QString>& path = m_preferences->getLampLibraryPath();
    if (!path)
        return tr("no Lamp library directory has been set!");
    if (!isValidLampLibrary(*path))
        return tr("the Lamp libary is corrupt!");
    m_progressBar->show();
    showStatus(tr("Parsing..."));
    LampLibraryGenerator generator;
    connect(&generator, &LampLibraryGenerator::progress, this, [this](int done, int total) {
        // The maximum is the generator's own total and not 100, so the bar counts steps here.
        // installVersion sets the range back to 0 to 100 for its percentages.
        m_progressBar->setMaximum(total);
        m_progressBar->setValue(done);
    });
    // Off the window's thread: a library of thousands of manufacturers takes seconds.
    m_reloading = true;
    // The state found is put back afterwards instead of plainly enabling the button. It is
    // disabled meanwhile so that a click cannot start a second run over the same indexes.
    const bool reloadButton = m_reloadButton->isEnabled();
    m_reloadButton->setEnabled(false);
    const bool generated = generator.generateInBackground(*path);
    m_reloading = false;
    m_reloadButton->setEnabled(reloadButton);
    m_progressBar->hide();
    m_statusLabel->hide();
    if (!generated)
        // A failed run must never read as a success, even without a text.
        return generator.lastError().value_or(tr("the indexes could not be written"));
    // Told only after a complete rebuild, so the listener does not read indexes of a failed run.
    if (m_onLibraryChanged)
        m_onLibraryChanged();
    return std::nullopt;
}

void LampLibraryDialog::showReloadFailed(const QString& reason)
{
    // The line breaks make this rich text, so the reason is escaped: a "<" in a file name or
    // parser message would otherwise be taken as markup.
    QMessageBox box(
        QMessageBox::Critical, tr("Reloading Failed"),
        tr("%1<br><br>Reason: %2").arg(tr("Failed to reload the Lamp library!"), reason.toHtmlEscaped()),
        QMessageBox::Ok, this);
    box.exec();
}

void LampLibraryDialog::showInstallFailed(const QString& cause)
{
    QMessageBox box(
        QMessageBox::Critical, tr("Installing Failed"),
        tr("%1<br><br>Reason: %2").arg(tr("Failed to install the Lamp library!"), cause.toHtmlEscaped()),
        QMessageBox::Ok, this);
    box.exec();
}

void LampLibraryDialog::installClicked()
{
    const std::optional<QString>& path = m_preferences->getLampLibraryPath();
    // Both may be absent, and dereferencing an empty optional is undefined, so the click is
    // ignored unless a version and a directory are known.
    if (m_onlineVersion && path)
        installVersion(*path, *m_onlineVersion);
}

void LampLibraryDialog::installVersion(const QString& directory, const VersionNumber& version)
{
    // Checked before any state changes, so a directory that has vanished leaves the buttons and
    // the status line as they were.
    if (!QFileInfo(directory).isDir())
        return;
    // From here until installationEnded or done, a failed check does not touch the status line and
    // updateButtons keeps Install disabled.
    m_installing = true;
    m_installButton->setEnabled(false);
    m_checkButton->setEnabled(false);
    // An earlier reload may have left another maximum; the download and the unpacking both report
    // percent.
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_progressBar->show();
    showStatus(tr("Downloading ..."));
    // Success and failure both end in installationEnded, told apart by an empty or a filled cause,
    // so the cleanup exists once.
    m_downloader->downloadLibrary(
        directory, version, [this] { installationEnded(std::nullopt); },
        [this](const QString& cause) { installationEnded(cause); },
        [this](qint64 received, qint64 total) { downloadProgressed(received, total); },
        [this](qint64 done, qint64 total) { unpackProgressed(done, total); });
}

void LampLibraryDialog::unpackProgressed(qint64 done, qint64 total)
{
    // Without a positive total there is no percentage, and zero would divide by zero.
    if (total <= 0)
        return;
    // The first unpacking report switches the text from downloading; later ones find it already
    // set and move just the bar.
    if (m_statusLabel->text() != tr("Unpacking ..."))
        showStatus(tr("Unpacking ..."));
    // Clamped at both ends: 50 of 200 gives 25, a negative count gives 0, and a count beyond the
    // total stays at 100.
    m_progressBar->setValue(int(std::min<qint64>(std::max<qint64>(done, 0) * 100 / total, 100)));
}

void LampLibraryDialog::downloadProgressed(qint64 received, qint64 total)
{
    // A zero total would divide by zero below.
    if (total == 0)
        return;
    // As unsigned numbers: an unknown total (-1) gives 0.
    const quint64 value = quint64(received) * 100 / quint64(total);
    // 30 of 120 bytes gives 25; more bytes than announced stay at 100.
    m_progressBar->setValue(int(std::min<quint64>(value, 100)));
}

void LampLibraryDialog::installationEnded(const std::optional<QString>& failure)
{
    // Cleared before refreshDirectory, whose updateButtons then decides anew whether Install stays
    // enabled.
    m_installing = false;
    m_installButton->setEnabled(true);
    m_checkButton->setEnabled(true);
    m_progressBar->hide();
    m_statusLabel->hide();
    // Reads the version file again, so that the installed version and the Install button's text
    // match what is now on disk.
    refreshDirectory();
    if (failure) {
        // The old library is as it was, its indexes included: nothing to rebuild.
        showInstallFailed(*failure);
        return;
    }
    // New library files need new indexes. The reload also tells the listener, which has heard
    // nothing of the installation so far.
    if (const std::optional<QString> error = reloadLibrary())
        showReloadFailed(*error);
}
