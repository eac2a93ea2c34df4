/*
 * Hands a warning to the one installed handler, or logs it when there is none.
 */
#include "OperatorWarning.h"

#include <QDebug>

namespace {
// Created on first use, so a handler can be installed even during static initialisation.
OperatorWarning::Handler& installedHandler()
{
    static OperatorWarning::Handler handler;
    return handler;
}
} // namespace

void OperatorWarning::setHandler(Handler handler)
{
    // Replaces the previous handler; an empty one brings back the log.
    installedHandler() = std::move(handler);
}

bool OperatorWarning::hasHandler()
{
    return bool(installedHandler());
}

void OperatorWarning::show(QWidget* parent, const QString& title, const QString& text)
{
    if (installedHandler())
        installedHandler()(parent, title, text);
    else
        qWarning().noquote() << title << ":" << text;
}
