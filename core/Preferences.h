#pragma once

#include "PreferencePages.h"

#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class PreferenceDialog;

Q_DECLARE_METATYPE(std::optional<QString>)

// The program's one settings service: reads and writes the per-user settings
// store, answers page values through the preferences dialog, copies settings
// into and out of projects and keeps the fixture-library path.
class Preferences : public QObject
{
    Q_OBJECT
public:
    // Builds the preferences dialog with its pages. The widget library installs
    // it (PreferenceDialog::install); without one, page values are read from
    // the settings store, and a key it lacks answers its page default.
    using PagesFactory = std::function<PreferencePages*()>;
    static void setPagesFactory(PagesFactory factory);

    static Preferences* instance();

    // Deletes the dialog while the application object still exists. Called by
    // the program's shut-down and, as a safety net, when the application object
    // is destroyed. Safe to call more than once.
    static void tearDown();

signals:
    void lampLibraryPathChanged(std::optional<QString> oldPath, std::optional<QString> newPath);
    // Passed on from the preferences dialog: the applied preferences changed
    // (Ok, Apply, a project opened or cleared). Lets code without widgets listen.
    void settingChanged();

public slots:
    void changesApplied();
    PreferenceDialog* dialog();
    QVariant getPref(const QString& item, const QString& group, const QString& key);
    QVariant getPref(const QString& group, const QString& key);
    void setPref(const QString& group, const QString& key, const QVariant& value);
    void copySettings(QSettings& target, const QSettings& source);
    // Writes the project's "settings.ini": every key of the store but this
    // machine's and the secrets. False with the cause when the file on disk
    // is not the whole text (a full disk included).
    bool exportProjectSettings(const QString& path, QString* cause);
    // Takes the settings of a project's "settings.ini" into the store: only
    // keys the store already holds (the program's own), each as plain text
    // or, where the store holds a colour, a well-formed colour, at most 4 KB
    // long. Others are skipped with a debug line and keep their value.
    // False when the file can't be read.
    bool importProjectSettings(const QString& path);
    const QString& getLastProjectFile();
    bool isLampLibraryPathSet();
    void setLampLibraryPath(const QString& path);
    const std::optional<QString>& getLampLibraryPath();
    std::optional<QString> getLampLibraryPath(const QString& fileName);
    QString getDefaultLampLibraryPath();
    // The fixture library's update server ("Lamp library"/"update_server"):
    // the stored address, or the default of the preference defaults table.
    QString getLampLibraryUpdateServer();

public:
    PreferencePages* pages() const { return m_pages; }

private:
    Preferences();
    ~Preferences() override;
    void createDialog();
    void reload();
    void releaseDialog();

    QString m_lastProjectFile;
    std::optional<QString> m_lampLibraryPath;
    PreferencePages* m_pages = nullptr;
};
