#pragma once

#include "VersionNumber.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

class ClickableLabel;
class LampLibraryDownloader;
class Preferences;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

// The "Lamp Library Manager": shows the fixture library's directory and
// installed version, asks the update server for the latest version, installs
// or re-installs it, lets the operator choose another directory and rebuilds
// the library's indexes.
class LampLibraryDialog : public QDialog
{
    Q_OBJECT
public:
    // Asks the operator for a directory: (parent, title, start directory) → the choice, empty when cancelled.
    using DirectoryChooser = std::function<QString(QWidget*, const QString&, const QString&)>;

    // onLibraryChanged runs after every successful index run (install, reload, new directory).
    explicit LampLibraryDialog(Preferences* preferences, std::function<void()> onLibraryChanged = {},
                               QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~LampLibraryDialog() override;

    void setDirectoryChooser(DirectoryChooser chooser) { m_chooseDirectory = std::move(chooser); }

    const std::optional<VersionNumber>& installedVersion() const { return m_installedVersion; }
    const std::optional<VersionNumber>& onlineVersion() const { return m_onlineVersion; }
    LampLibraryDownloader* downloader() const { return m_downloader; }

public slots:
    void checkForUpdates();
    void setOnlineVersion(const std::optional<VersionNumber>& version);
    // Rebuilds the indexes; the reason when that failed.
    std::optional<QString> reloadLibrary();
    void showReloadFailed(const QString& reason);
    void installVersion(const QString& directory, const VersionNumber& version);
    void refreshDirectory();
    void refreshInstalledVersion();
    void updateButtons();
    void downloadProgressed(qint64 received, qint64 total);
    // The archive's entries unpacked so far (checked, then written) and their total.
    void unpackProgressed(qint64 done, qint64 total);
    // Drops the answers of running requests; the library stays as it was.
    void done(int result) override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void openDirectory();
    void chooseDirectory();
    void reloadClicked();
    void installClicked();
    void libraryPathChanged(const std::optional<QString>& oldPath, const std::optional<QString>& newPath);
    void installationEnded(const std::optional<QString>& failure);
    void showInstallFailed(const QString& cause);
    // The status line names why the version check failed, unless an install or reload uses it.
    void showCheckFailed(const QString& cause);
    void hideCheckFailed();
    // The status line for a step of an install or reload.
    void showStatus(const QString& text);
    void retranslate();

    Preferences* m_preferences;
    std::function<void()> m_onLibraryChanged;
    DirectoryChooser m_chooseDirectory;
    LampLibraryDownloader* m_downloader;
    bool m_installing = false;
    bool m_reloading = false;
    bool m_showingCheckFailure = false;

    QGroupBox* m_directoryBox;
    QLabel* m_directoryCaption;
    QLabel* m_versionCaption;
    ClickableLabel* m_directoryLabel;
    QGroupBox* m_onlineBox;
    QLabel* m_latestCaption;
    QLabel* m_lastCheckCaption;
    QLabel* m_installedVersionLabel;
    QLabel* m_latestVersionLabel;
    QPushButton* m_checkButton;
    QPushButton* m_installButton;
    QPushButton* m_reloadButton;
    QPushButton* m_setDirectoryButton;
    QPushButton* m_closeButton;
    QProgressBar* m_progressBar;
    QLabel* m_statusLabel;
    QLabel* m_lastCheckLabel;
    std::optional<VersionNumber> m_installedVersion;
    std::optional<VersionNumber> m_onlineVersion;
};
