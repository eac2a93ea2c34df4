#pragma once

// Shared by the main-window tests: private settings, seeded start-up values,
// answers to modal boxes and a scripted stand-in for the project dialogs.

#include "ProjectDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <vector>

namespace MainWindowTest {

// Every setting of the test process goes to a directory of its own, so that
// tests running side by side never share a settings file.
inline QTemporaryDir& privateDirectory()
{
    static QTemporaryDir directory;
    return directory;
}

inline void usePrivateSettings()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Korvale"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("korvale.example"));
    QCoreApplication::setApplicationName(QStringLiteral("OrviNet Monitor"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       privateDirectory().filePath("settings"));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, privateDirectory().filePath("settings"));
}

// A complete fixture library without fixtures (an index that lists no
// manufacturer), so that start-up shows no library dialog.
inline QString makeLampLibrary(const QString& path)
{
    QDir().mkpath(path + "/device_library");
    for (const char* name : {"version.txt", "main_device.xsd", "declarations.xsd", "device_description.xsd",
                             "device_library/list.xml"}) {
        QFile file(path + '/' + name);
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray(name) == "version.txt"               ? "1.0.0\n"
                       : QByteArray(name) == "device_library/list.xml" ? "<ManufacturerList/>\n"
                                                                       : "<?xml version=\"1.0\"?>\n");
    }
    return path;
}

// The interface of the previous run (loopback), every dock switched on, the
// first start already done.
inline void seedStartUpSettings(QSettings& settings, bool firstStart = false)
{
    settings.setValue("Network/interface", "lo");
    settings.setValue("Network/mac", "02:4b:56:00:00:01");
    settings.setValue("Network/ip", "127.0.0.1");
    settings.setValue("Network/subnet", "255.0.0.0");
    settings.setValue("Network/bcast", "127.255.255.255");
    settings.setValue("Network/limited", false);
    for (const char* key : {"widgetArtNetUniv", "widgetArtNetLog", "widgetArtNetStats", "widgetDmxGen",
                            "widgetRdmDev", "widgetLampPatch", "widgetLampLib", "widgetNetworkDev"})
        settings.setValue(QStringLiteral("Environment/") + key, true);
    settings.setValue("Environment/defaultStyle", 1);
    settings.setValue("EnvAuto/autoLoadProject", false);
    settings.setValue("EnvAuto/autoSaveProject", false);
    settings.setValue("EnvAuto/dontAskToSave", false);
    settings.setValue("RdmLogPref/storageLocation", privateDirectory().filePath("rdmlogs"));
    // The first-start dialog asks the update server at once: a closed loopback port answers.
    settings.setValue("Lamp library/update_server", "http://127.0.0.1:9/");
    if (!firstStart) {
        settings.setValue("Environment/widgetSet", 1);
        settings.setValue("Lamp library/library_path_new",
                          makeLampLibrary(privateDirectory().filePath("lamplibrary")));
    }
}

// Runs a QtTest whose application was started with extra command-line
// switches (the window reads "-nohost", "-test" and the like from the
// application's arguments; QtTest itself gets only its own).
inline int runWithSwitches(QObject* test, int argc, char** argv, const QStringList& switches,
                           const std::function<void()>& beforeTests)
{
    std::vector<QByteArray> storage;
    std::vector<char*> appArgs(argv, argv + argc);
    for (const QString& s : switches)
        storage.push_back(s.toLocal8Bit());
    for (QByteArray& s : storage)
        appArgs.push_back(s.data());
    int appArgc = int(appArgs.size());
    appArgs.push_back(nullptr);
    QApplication app(appArgc, appArgs.data());
    app.setAttribute(Qt::AA_Use96Dpi, true);
    usePrivateSettings();
    if (beforeTests)
        beforeTests();
    return QTest::qExec(test, argc, argv);
}

// Answers the modal boxes and dialogs that open while it is alive: message
// boxes get the given button, other dialogs are rejected (or accepted). It
// records the text of every box in the order they came.
class ModalAnswerer : public QObject
{
public:
    explicit ModalAnswerer(QMessageBox::StandardButton answer = QMessageBox::Cancel,
                           bool acceptDialogs = false)
        : m_answer(answer), m_acceptDialogs(acceptDialogs)
    {
        connect(&m_timer, &QTimer::timeout, this, &ModalAnswerer::poll);
        m_timer.start(20);
    }

    QStringList seen;
    QStringList titles;
    QStringList classes;

private:
    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == m_last)
            return;
        m_last = modal;
        classes << modal->metaObject()->className();
        titles << modal->windowTitle();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            seen << box->text();
            // NoButton stands for the Escape key.
            QAbstractButton* button = box->button(m_answer);
            if (m_answer == QMessageBox::NoButton)
                QTest::keyClick(box, Qt::Key_Escape);
            else if (button)
                button->click();
            else
                box->reject();
        } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            seen << QString();
            if (m_acceptDialogs)
                dialog->accept();
            else
                dialog->reject();
        }
    }

    QTimer m_timer;
    QPointer<QWidget> m_last;
    QMessageBox::StandardButton m_answer;
    bool m_acceptDialogs;
};

// The project operations' questions and file dialogs, answered by the test.
class ScriptedProjectDialogs : public ProjectDialogs
{
public:
    QString saveName; // what the save dialog returns; empty: cancelled
    QString openName; // what the open dialog returns; empty: cancelled
    bool confirmAnswer = true;
    QStringList errors;
    int saveDialogs = 0;

    bool confirm(const QString&) override { return confirmAnswer; }
    // The question about a kept file: recorded, answered with keptAnswer.
    KeptFileChoice keptAnswer = KeptFileChoice::Keep;
    QStringList keptQuestions;
    KeptFileChoice keepOrReplace(const QString& text) override
    {
        keptQuestions << text;
        return keptAnswer;
    }
    QString openFileName(const QString&, const QString&) override { return openName; }
    QString saveFileName(const QString&, const QString&, const QString&) override
    {
        ++saveDialogs;
        return saveName;
    }
    void warning(const QString& title, const QString& text) override { errors << title + ": " + text; }
    void critical(const QString& title, const QString& text) override { errors << title + ": " + text; }
    void setBusy(bool) override {}
    // Every progress report of an operation, and whether one came from another thread than the
    // windows' own.
    struct Progress
    {
        QString text;
        quint64 done;
        quint64 total;
    };
    QList<Progress> progressReports;
    int progressEnds = 0;
    bool progressOffThread = false;
    void progress(const QString& text, quint64 done, quint64 total) override
    {
        progressOffThread |= QThread::currentThread() != qApp->thread();
        progressReports.append({text, done, total});
    }
    void endProgress() override { ++progressEnds; }
};

} // namespace MainWindowTest
