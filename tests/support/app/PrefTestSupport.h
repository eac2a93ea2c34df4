#pragma once

#include "PreferenceDialog.h"
#include "PreferenceDialogItem.h"
#include "PreferenceTabWidget.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>
#include <QStringList>
#include <QTimer>
#include <functional>

// Answers the modal dialogs the preferences pages open while a test drives
// them: message boxes are recorded and confirmed, any other modal dialog is
// handed to the given handler (or rejected).
class ModalAnswerer : public QObject
{
public:
    explicit ModalAnswerer(std::function<void(QDialog*)> handler = {}) : m_handler(std::move(handler))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { answer(); });
        m_timer.start(10);
    }

    QStringList messages;

private:
    void answer()
    {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || dialog == m_lastAnswered)
            return;
        m_lastAnswered = dialog;
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            messages.append(box->windowTitle() + QLatin1Char('|') + box->text());
            box->accept();
        } else if (m_handler) {
            m_handler(dialog);
        } else {
            dialog->reject();
        }
    }

    std::function<void(QDialog*)> m_handler;
    QPointer<QDialog> m_lastAnswered;
    QTimer m_timer;
};

// The value the store holds under group/key, or an invalid variant.
inline QVariant storedValue(const QString& group, const QString& key)
{
    QSettings settings;
    settings.beginGroup(group);
    const QVariant value = settings.value(key);
    settings.endGroup();
    return value;
}

inline void storeValue(const QString& group, const QString& key, const QVariant& value)
{
    QSettings settings;
    settings.beginGroup(group);
    settings.setValue(key, value);
    settings.endGroup();
}

// Compares a stored value with the expected one after converting it to the
// expected type (the native store gives texts back for booleans and numbers).
inline bool storedEquals(const QVariant& stored, const QVariant& expected)
{
    if (!stored.isValid())
        return false;
    QVariant converted = stored;
    if (!converted.convert(expected.userType()))
        return false;
    return converted == expected;
}

// A named widget of the dialog or of any of its pages (pages of entries that
// are not selected are not children of the dialog). Fails the whole test when
// the form lacks it.
template <typename T> T* dialogWidget(const PreferenceDialog* dialog, const QString& name)
{
    if (T* found = dialog->findChild<T*>(name))
        return found;
    for (PreferenceDialogItem* item : dialog->items()) {
        for (PreferenceTabWidget* page : item->pages()) {
            if (page->objectName() == name)
                if (T* found = qobject_cast<T*>(page))
                    return found;
            if (T* found = page->findChild<T*>(name))
                return found;
        }
    }
    qFatal("no widget %s", qPrintable(name));
    return nullptr;
}
