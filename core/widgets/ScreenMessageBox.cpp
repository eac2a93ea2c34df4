#include "ScreenMessageBox.h"

#include "ListText.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

ScreenMessageBox::ScreenMessageBox(Icon icon, const QString& title, const QString& text,
                                   StandardButtons buttons, QWidget* parent)
    : QMessageBox(icon, title, ListText::shortened(text), buttons, parent)
{
    setTextFormat(Qt::PlainText);
}

void ScreenMessageBox::critical(QWidget* parent, const QString& title, const QString& text)
{
    ScreenMessageBox box(Critical, title, text, Ok, parent);
    box.exec();
}

void ScreenMessageBox::warning(QWidget* parent, const QString& title, const QString& text)
{
    ScreenMessageBox box(Warning, title, text, Ok, parent);
    box.exec();
}

void ScreenMessageBox::showEvent(QShowEvent* event)
{
    // The box takes the fixed size its whole text asks for here.
    QMessageBox::showEvent(event);
    fitScreen();
}

void ScreenMessageBox::fitScreen()
{
    const QWidget* anchor = parentWidget() ? parentWidget()->window() : nullptr;
    const QScreen* screen = anchor && anchor->screen() ? anchor->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Room for the title bar the window system adds, which is not known before the box is shown.
    const int frame = 2 * style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    const int limit = screen->availableGeometry().height() - frame;
    if (height() <= limit || findChild<QScrollArea*>(QStringLiteral("textScrollArea")))
        return;
    auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* grid = qobject_cast<QGridLayout*>(layout());
    const int index = grid && label ? grid->indexOf(label) : -1;
    if (index < 0)
        return;
    // Laid out at the size the box took, so that the text's own place is known.
    grid->setGeometry(QRect(QPoint(0, 0), size()));
    int row = 0, column = 0, rowSpan = 1, columnSpan = 1;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    const int labelHeight = label->height();
    const int labelWidth = label->width();
    delete grid->takeAt(index);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("textScrollArea"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(label);
    const int bar = scroll->verticalScrollBar()->sizeHint().width();
    const int visible = qMax(labelHeight - (height() - limit), 3 * fontMetrics().lineSpacing());
    scroll->setFixedSize(labelWidth + bar, visible);
    grid->addWidget(scroll, row, column, rowSpan, columnSpan);
    // Made while the box is being shown: shown by hand.
    label->show();
    scroll->show();
    setFixedSize(width() + bar, height() - labelHeight + visible);
}
