/*
 * Checks the server for the latest library version as soon as the dialog is built, and the answer
 * decides whether Install can be pressed. Pressing it creates the target directory if needed and
 * hands the download to the downloader, whose callbacks drive the progress bar and finally start
 * the index run. The chosen path reaches the preferences only after that run has succeeded, so
 * skipping or failing leaves the stored path as it was. Closing by any route passes through
 * done(), which cancels requests and raises the flag that a still running index run looks at when
 * it ends.
 */
#include "LampLibraryInitializationDialog.h"

#include "GrowDialogToFit.h"
#include "LampLibraryDownloader.h"
#include "LampLibraryGenerator.h"
#include "Preferences.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {
const QString warningStyleSheet = QStringLiteral("QLabel { color: \"red\"; }");

// The default chooser, used until setDirectoryChooser() replaces it. A cancelled dialog gives an
// empty string, which chooseDirectory() takes as "keep the present directory".
QString chooseDirectoryByDialog(QWidget* parent, const QString& title, const QString& start)
{
    return QFileDialog::getExistingDirectory(parent, title, start, QFileDialog::ShowDirsOnly);
}
} // namespace

LampLibraryInitializationDialog::LampLibraryInitializationDialog(Preferences* preferences,
                                                                 std::function<void()> onInstalled,
                                                                 QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), m_preferences(preferences), m_onInstalled(std::move(onInstalled)),
      m_chooseDirectory(chooseDirectoryByDialog), m_downloader(new LampLibraryDownloader(preferences, this))
{
    setObjectName(QStringLiteral("LampLibraryInitializationDialog"));
    // Qt can add a "?" button to a dialog's title bar; the dialog offers no such help, so the hint
    // is taken out and the other flags stay.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setMinimumSize(480, 240);

    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("textLabel"));
    m_text->setTextFormat(Qt::RichText);
    m_text->setWordWrap(true);

    m_detailsBox = new QGroupBox(this);
    m_detailsBox->setObjectName(QStringLiteral("detailsBox"));
    m_versionCaption = new QLabel(m_detailsBox);
    m_directoryCaption = new QLabel(m_detailsBox);
    m_versionLabel = new QLabel(m_detailsBox);
    m_versionLabel->setObjectName(QStringLiteral("versionLabel"));
    // The failure reason comes from outside the dialog: as plain text, a "<" in it is shown and
    // not read as markup.
    m_versionLabel->setTextFormat(Qt::PlainText);
    // The reason a check failed can be long: it takes more lines, not a wider dialog.
    m_versionLabel->setWordWrap(true);
    m_directoryLabel = new QLabel(m_detailsBox);
    m_directoryLabel->setObjectName(QStringLiteral("directoryLabel"));
    m_directoryLabel->setTextFormat(Qt::PlainText);
    auto* grid = new QGridLayout(m_detailsBox);
    grid->addWidget(m_versionCaption, 0, 0);
    grid->addWidget(m_versionLabel, 0, 1);
    grid->addWidget(m_directoryCaption, 1, 0);
    grid->addWidget(m_directoryLabel, 1, 1);
    grid->setColumnStretch(1, 1);

    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName(QStringLiteral("progressBar"));
    m_progressBar->setRange(0, 100);
    m_progressBar->hide();

    m_changeDirectoryButton = new QPushButton(this);
    m_changeDirectoryButton->setObjectName(QStringLiteral("changeDirectoryButton"));
    m_installButton = new QPushButton(this);
    m_installButton->setObjectName(QStringLiteral("installButton"));
    // Stays off until setOnlineVersion() receives a version, because install() needs one to know
    // what to download.
    m_installButton->setEnabled(false);
    m_skipButton = new QPushButton(this);
    m_skipButton->setObjectName(QStringLiteral("skipButton"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_changeDirectoryButton);
    buttons->addStretch();
    buttons->addWidget(m_installButton);
    buttons->addWidget(m_skipButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addStretch();
    layout->addWidget(m_detailsBox);
    layout->addWidget(m_progressBar);
    layout->addStretch();
    layout->addLayout(buttons);
    retranslate();

    // Only a proposal at this point: finishInstall() writes it to the preferences once the index
    // run has succeeded.
    m_targetDirectory = m_preferences->getDefaultLampLibraryPath();
    showTargetDirectory();
    checkForUpdates();

    connect(m_changeDirectoryButton, &QPushButton::clicked, this,
            &LampLibraryInitializationDialog::chooseDirectory);
    connect(m_installButton, &QPushButton::clicked, this, &LampLibraryInitializationDialog::install);
    // On a visible dialog close() leads through reject() to done(), so Skip cancels running
    // requests just as Escape does.
    connect(m_skipButton, &QPushButton::clicked, this, &LampLibraryInitializationDialog::close);
}

LampLibraryInitializationDialog::~LampLibraryInitializationDialog()
{
    // The callbacks capture this, and the downloader, as a child, outlives the dialog's own
    // members during destruction. Cancelling here happens while those members still exist.
    m_downloader->cancelAll();
}

void LampLibraryInitializationDialog::retranslate()
{
    m_text->setText(
        tr("The Lamp Library has not yet been installed.<br><br>Do you wish to download and install "
           "the latest version?"));
    m_detailsBox->setTitle(tr("Installation details:"));
    m_versionCaption->setText(tr("Version:"));
    m_directoryCaption->setText(tr("Directory:"));
    m_changeDirectoryButton->setText(tr("Change Directory"));
    m_installButton->setText(tr("Install"));
    m_skipButton->setText(tr("Skip"));
}

void LampLibraryInitializationDialog::changeEvent(QEvent* event)
{
    // An empty version label means that the check has not answered yet, so no failure may be shown
    // then. After a failed check the text is built anew from the stored m_checkFailure.
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        // The connection text is translated too; a version stays as it is.
        if (!m_onlineVersion && !m_versionLabel->text().isEmpty())
            setOnlineVersion(std::nullopt);
    }
    QDialog::changeEvent(event);
}

void LampLibraryInitializationDialog::done(int result)
{
    // finishInstall() may be waiting for its index run while this executes; the flag tells it on
    // return not to store the path or report anything. accept() comes through here as well, but by
    // then the path is stored.
    m_closedWhileBusy = true;
    m_downloader->cancelAll();
    QDialog::done(result);
}

void LampLibraryInitializationDialog::checkForUpdates()
{
    m_downloader->fetchLatestVersion(
        [this](const VersionNumber& version) {
            m_checkFailure.clear();
            setOnlineVersion(version);
        },
        [this](const QString& cause) {
            // Set before the call below, which reads it to word the label.
            m_checkFailure = cause;
            setOnlineVersion(std::nullopt);
        });
}

void LampLibraryInitializationDialog::setOnlineVersion(const std::optional<VersionNumber>& version)
{
    m_onlineVersion = version;
    if (version) {
        m_versionLabel->setText(version->toString());
        // Takes away the red that an earlier failed check may have left.
        m_versionLabel->setStyleSheet(QString());
        m_installButton->setEnabled(true);
    } else {
        const QString host = m_downloader->server().host();
        // The operator is told why: the host not found, refused, a time-out, an HTTP status.
        m_versionLabel->setText(
            m_checkFailure.isEmpty()
                ? tr("could not connect to %1 to retrieve the latest version").arg(host)
                : tr("could not connect to %1 to retrieve the latest version: %2").arg(host, m_checkFailure));
        m_versionLabel->setStyleSheet(warningStyleSheet);
        m_installButton->setEnabled(false);
    }
    growDialogToFit(this);
}

void LampLibraryInitializationDialog::showTargetDirectory()
{
    m_directoryLabel->setText(m_targetDirectory);
    m_directoryLabel->setToolTip(m_targetDirectory);
    growDialogToFit(this);
}

void LampLibraryInitializationDialog::chooseDirectory()
{
    const QString chosen =
        m_chooseDirectory(this, tr("Select Lamp Library installation directory"), QString());
    if (chosen.isEmpty())
        return;
    m_targetDirectory = chosen;
    showTargetDirectory();
}

void LampLibraryInitializationDialog::install()
{
    // mkpath() also creates missing parent directories. It fails when, for example, a plain file
    // already has that name, and then no download starts.
    if (!QFileInfo(m_targetDirectory).isDir() && !QDir().mkpath(m_targetDirectory)) {
        showInstallFailed(tr("could not create the directory '%1'").arg(m_targetDirectory));
        return;
    }
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_progressBar->show();
    if (!m_onlineVersion)
        return;
    // Prevents a second download beside the running one. Both ways to fail, in the download and in
    // the index run, switch the button on again for another try.
    m_installButton->setEnabled(false);
    m_downloader->downloadLibrary(
        m_targetDirectory, *m_onlineVersion, [this] { finishInstall(); },
        [this](const QString& cause) {
            m_installButton->setEnabled(true);
            m_progressBar->hide();
            showInstallFailed(cause);
        },
        [this](qint64 received, qint64 total) { downloadProgressed(received, total); },
        [this](qint64 done, qint64 total) {
            // Multiplied before dividing, as whole numbers would otherwise give 0 until the end:
            // 30 of 120 gives 25. A negative count becomes 0 and the result stops at 100.
            if (total > 0)
                m_progressBar->setValue(int(std::min<qint64>(std::max<qint64>(done, 0) * 100 / total, 100)));
        });
}

void LampLibraryInitializationDialog::downloadProgressed(qint64 received, qint64 total)
{
    // Nothing to divide by, so the bar keeps its value.
    if (total == 0)
        return;
    // As unsigned numbers: an unknown total (-1) gives 0.
    const quint64 value = quint64(received) * 95 / quint64(total);
    // For example, 50 of 200 bytes gives 4750 / 200 = 23, and a complete download 95. The limit
    // matters when more arrives than was announced: 300 of 200 would give 142.
    m_progressBar->setValue(int(std::min<quint64>(value, 100)));
}

void LampLibraryInitializationDialog::finishInstall()
{
    LampLibraryGenerator generator;
    // With this as the context, a signal emitted on another thread is queued to the dialog's
    // thread, where widgets may be touched.
    connect(&generator, &LampLibraryGenerator::progress, this, [this](int done, int total) {
        if (total != 0)
            m_progressBar->setValue(done * 100 / total);
    });
    // Off the window's thread: a library of thousands of manufacturers takes seconds.
    m_closedWhileBusy = false;
    // The target directory is read again after the run to be stored, so it must not change in
    // between.
    m_changeDirectoryButton->setEnabled(false);
    // The flag was cleared just before, so if it is set after this call, done() ran in the
    // meantime.
    const bool generated = generator.generateInBackground(m_targetDirectory);
    m_changeDirectoryButton->setEnabled(true);
    // Closed meanwhile: the operator skipped the library; the path stays unset.
    if (m_closedWhileBusy)
        return;
    if (generated) {
        // Stored before the callback runs, so that the callback already finds the new path in the
        // preferences; the dialog closes last.
        m_preferences->setLampLibraryPath(m_targetDirectory);
        if (m_onInstalled)
            m_onInstalled();
        accept();
        return;
    }
    m_installButton->setEnabled(true);
    m_progressBar->hide();
    // The <br> makes the box show rich text, hence the escaping of the reason. Passing both texts
    // to one arg() call keeps a "%1" inside the reason from being replaced.
    QMessageBox box(QMessageBox::Critical, tr("Parsing the Lamp library failed!"),
                    tr("%1<br><br>Reason: %2")
                        .arg(tr("Failed to parse the Lamp library!"),
                             generator.lastError().value_or(QString()).toHtmlEscaped()),
                    QMessageBox::Ok, this);
    box.exec();
}

// Serves a directory that could not be created as well as a failed download. The dialog stays open
// behind the box, so the operator can choose another directory or try again.
void LampLibraryInitializationDialog::showInstallFailed(const QString& cause)
{
    QMessageBox box(
        QMessageBox::Critical, tr("Installing Failed"),
        tr("%1<br><br>Reason: %2").arg(tr("Failed to install the Lamp library!"), cause.toHtmlEscaped()),
        QMessageBox::Ok, this);
    box.exec();
}
