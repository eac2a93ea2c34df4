#pragma once

#include "VersionNumber.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

class LampLibraryDownloader;
class Preferences;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

// The first-start dialog, run while the main window builds itself when no
// complete fixture library is set: offers to download and install the latest
// library into a directory, to choose another directory, or to skip.
class LampLibraryInitializationDialog : public QDialog
{
    Q_OBJECT
public:
    // Asks the operator for a directory: (parent, title, start directory) → the choice, empty when cancelled.
    using DirectoryChooser = std::function<QString(QWidget*, const QString&, const QString&)>;

    // onInstalled runs after a library was installed, indexed and its path stored.
    explicit LampLibraryInitializationDialog(Preferences* preferences, std::function<void()> onInstalled = {},
                                             QWidget* parent = nullptr,
                                             Qt::WindowFlags flags = Qt::WindowFlags());
    ~LampLibraryInitializationDialog() override;

    void setDirectoryChooser(DirectoryChooser chooser) { m_chooseDirectory = std::move(chooser); }

    const std::optional<VersionNumber>& onlineVersion() const { return m_onlineVersion; }
    const QString& targetDirectory() const { return m_targetDirectory; }
    LampLibraryDownloader* downloader() const { return m_downloader; }

public slots:
    void checkForUpdates();
    void setOnlineVersion(const std::optional<VersionNumber>& version);
    void install();
    void finishInstall();
    // The download fills the bar up to 95; the index run takes it to 100.
    void downloadProgressed(qint64 received, qint64 total);
    // Drops the answers of running requests; the library stays as it was.
    void done(int result) override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void chooseDirectory();
    void showTargetDirectory();
    void showInstallFailed(const QString& cause);
    void retranslate();

    Preferences* m_preferences;
    std::function<void()> m_onInstalled;
    DirectoryChooser m_chooseDirectory;
    LampLibraryDownloader* m_downloader;
    std::optional<VersionNumber> m_onlineVersion;
    // Why the last version check failed, in the downloader's words; empty when it did not.
    QString m_checkFailure;
    // Set when the dialog closes, so that an index run that ends later does nothing more.
    bool m_closedWhileBusy = false;
    QLabel* m_text;
    QGroupBox* m_detailsBox;
    QLabel* m_versionCaption;
    QLabel* m_directoryCaption;
    QLabel* m_versionLabel;
    QLabel* m_directoryLabel;
    QPushButton* m_changeDirectoryButton;
    QPushButton* m_installButton;
    QPushButton* m_skipButton;
    QProgressBar* m_progressBar;
    QString m_targetDirectory;
};
