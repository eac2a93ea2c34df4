#pragma once

#include <QString>
#include <functional>

class QWidget;

// Route of the warnings the operator must see (ports that cannot be bound and the like) from
// code that has no widgets of its own: the widget side installs the message box, tests install
// a recorder. Without a handler the warning goes to the debug log.
class OperatorWarning
{
public:
    using Handler = std::function<void(QWidget* parent, const QString& title, const QString& text)>;

    static void setHandler(Handler handler);
    static bool hasHandler();
    static void show(QWidget* parent, const QString& title, const QString& text);
};
