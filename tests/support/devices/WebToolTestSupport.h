#pragma once

// Helpers of the web-tool window tests: answering the authentication dialog when it opens, the log
// collector that proves no secret is written, and the day and night looks.

#include "AuthDialog.h"
#include "DisplayStyle.h"
#include "HttpTestServer.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStringList>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>

// Every message written to the debug log while installed.
inline QStringList webToolLog;
inline void collectWebToolLog(QtMsgType, const QMessageLogContext&, const QString& message)
{
    webToolLog.append(message);
}

// Watches for the authentication dialog while the event loop runs (also the dialog's own loop) and
// hands every new one to the script, which fills it in and closes it.
class AuthDialogScript
{
public:
    using Script = std::function<void(AuthDialog* dialog)>;

    explicit AuthDialogScript(Script script) : m_script(std::move(script))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { look(); });
        m_timer.start();
    }

    int opened() const { return m_opened; }
    const QStringList& deviceInfos() const { return m_deviceInfos; }

    static QString text(AuthDialog* dialog, const char* name)
    {
        if (auto* label = dialog->findChild<QLabel*>(QLatin1String(name)))
            return label->text();
        if (auto* edit = dialog->findChild<QLineEdit*>(QLatin1String(name)))
            return edit->text();
        return QString();
    }
    // Types the password, ticks "Remember" as asked and presses OK.
    static void answer(AuthDialog* dialog, const QString& password, bool remember)
    {
        dialog->findChild<QLineEdit*>(QStringLiteral("passwordEdit"))->setText(password);
        dialog->findChild<QCheckBox*>(QStringLiteral("savePassBox"))->setChecked(remember);
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    }

private:
    void look()
    {
        const QWidgetList widgets = QApplication::topLevelWidgets();
        for (QWidget* widget : widgets) {
            auto* dialog = qobject_cast<AuthDialog*>(widget);
            if (!dialog || !dialog->isVisible() || dialog == m_current)
                continue;
            m_current = dialog;
            ++m_opened;
            m_deviceInfos.append(text(dialog, "deviceInfo"));
            m_script(dialog);
        }
    }

    Script m_script;
    QTimer m_timer;
    QPointer<AuthDialog> m_current;
    int m_opened = 0;
    QStringList m_deviceInfos;
};

// The program's day or night look, as the main window switches it.
inline void applyWebToolStyle(bool night)
{
    qApp->setStyleSheet(QString());
    QApplication::setStyle(QStyleFactory::create(DisplayStyle::nightStyleName()));
    QApplication::setPalette(night ? DisplayStyle::nightPalette() : QApplication::style()->standardPalette());
    if (night)
        qApp->setStyleSheet(DisplayStyle::nightStyleSheet());
}

// A file of the test's own directory with that content; its path, or empty when it cannot be written.
inline QString writeTestFile(const QTemporaryDir& directory, const QString& name, const QByteArray& content)
{
    QFile file(directory.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    return file.fileName();
}

// The texts of a list's rows, top to bottom.
inline QStringList rowTexts(const QListWidget* list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

// The texts of updateLog, "!" in front of those meant for display.
inline QStringList logTexts(const QSignalSpy& spy)
{
    QStringList texts;
    for (const QList<QVariant>& call : spy)
        texts << (call.at(1).toBool() ? QStringLiteral("!") : QString()) +
                     QString::fromUtf8(call.at(0).toByteArray());
    return texts;
}

inline QPushButton* button(QWidget* window, const char* name)
{
    return window->findChild<QPushButton*>(QLatin1String(name));
}

// What the profile list tests share: the run's settings and the night style's pictures, the files
// to upload in a directory of the test's own, and the loopback address of each test's server.
class WebToolListTest : public QObject
{
protected:
    // Names the run's settings after the test.
    void initWebToolRun(const QString& testName)
    {
        Q_INIT_RESOURCE(resources); // the night style's check box pictures
        QCoreApplication::setOrganizationName(QStringLiteral("Korvale"));
        QCoreApplication::setApplicationName(QStringLiteral("OrviNet Monitor ") + testName);
        QVERIFY(m_files.isValid());
    }
    // Starts server on address, which becomes m_host; false, with a warning, when it cannot listen.
    bool listen(HttpTestServer& server, const QHostAddress& address)
    {
        m_host = address.toString();
        if (!server.listen(address)) {
            qWarning() << "cannot listen on" << m_host << server.errorString();
            return false;
        }
        return true;
    }
    // A file of the test's own directory with that content; empty when it cannot be written.
    QString writeFile(const QString& name, const QByteArray& content)
    {
        return writeTestFile(m_files, name, content);
    }

    QString m_host;
    QTemporaryDir m_files;
};
