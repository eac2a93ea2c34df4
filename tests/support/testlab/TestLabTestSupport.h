#pragma once

// Shared by the production test lab tests: private settings, a guard that
// refuses every request to a host outside 127.0.0.0/8, and a scripted stand-in
// for the operator's dialogs.

#include "MainWindowTestSupport.h"
#include "TestLabDialogs.h"
#include "TestLabHooks.h"

#include <QHostAddress>
#include <QStringList>
#include <QUrl>
#include <functional>

namespace TestLabTest {

// Records and refuses any request to a host outside loopback; the test checks
// violations() at its end.
class LoopbackGuard
{
public:
    static QStringList& violations()
    {
        static QStringList list;
        return list;
    }
    static bool isLoopback(const QString& host)
    {
        QString text = host;
        if (text.startsWith('[') && text.endsWith(']'))
            text = text.mid(1, text.size() - 2);
        QHostAddress address;
        return address.setAddress(text) && address.protocol() == QAbstractSocket::IPv4Protocol &&
               (address.toIPv4Address() >> 24) == 127;
    }
    static void install()
    {
        TestLabHooks::setRequestGuard([](const QUrl& url) {
            if (isLoopback(url.host()))
                return true;
            violations() << url.toString();
            return false;
        });
    }
};

// The operator as a script: records every dialog, answers forms with the
// values it holds (or Cancel), and runs a hook on each prompt.
class ScriptedDialogs : public TestLabDialogs
{
public:
    struct Shown
    {
        QString kind;
        QString title;
        QString text;
    };

    bool setupForm(Form& form) override
    {
        shown.append({QStringLiteral("form"), form.title, QString()});
        forms.append(form);
        if (onForm)
            onForm(form);
        if (!acceptForms)
            return false;
        for (Field& field : form.fields) {
            if (formValues.contains(field.label))
                field.value = formValues.value(field.label);
        }
        for (Check& check : form.checks) {
            if (formChecks.contains(check.label))
                check.checked = formChecks.value(check.label);
        }
        return true;
    }
    Button prompt(const QString& title, const QString& text, bool) override
    {
        shown.append({QStringLiteral("prompt"), title, text});
        if (onPrompt)
            onPrompt(text);
        return promptAnswer;
    }
    Button question(const QString& title, const QString& text) override
    {
        shown.append({QStringLiteral("question"), title, text});
        if (onPrompt)
            onPrompt(text);
        return questionAnswer;
    }
    Button warningQuestion(const QString& title, const QString& text) override
    {
        shown.append({QStringLiteral("warning"), title, text});
        if (onPrompt)
            onPrompt(text);
        return questionAnswer;
    }
    Button notice(const QString& title, const QString& text) override
    {
        shown.append({QStringLiteral("notice"), title, text});
        if (onPrompt)
            onPrompt(text);
        return Ok;
    }

    QStringList texts(const QString& kind) const
    {
        QStringList result;
        for (const Shown& item : shown) {
            if (item.kind == kind)
                result << item.text;
        }
        return result;
    }

    QList<Shown> shown;
    QList<Form> forms;
    bool acceptForms = false;
    QHash<QString, QString> formValues;
    QHash<QString, bool> formChecks;
    Button promptAnswer = Ok;
    Button questionAnswer = Yes;
    std::function<void(Form&)> onForm;
    std::function<void(const QString&)> onPrompt;
};

} // namespace TestLabTest
