#include "GrowDialogToFit.h"

#include <QDialog>
#include <QLayout>
#include <QScreen>
#include <QTimer>

void growDialogToFit(QDialog* dialog)
{
    // The new sizes of the labels and boxes are known once the layout requests they post are
    // handled. Before the dialog is shown its first size comes from the layout.
    QTimer::singleShot(0, dialog, [dialog] {
        if (!dialog->isVisible())
            return;
        QLayout* layout = dialog->layout();
        layout->activate();
        QSize wanted = dialog->size().expandedTo(dialog->minimumSizeHint());
        // Wrapped lines take more rows at the width the dialog keeps.
        if (layout->hasHeightForWidth())
            wanted.setHeight(qMax(wanted.height(), layout->totalHeightForWidth(wanted.width())));
        if (wanted == dialog->size())
            return;
        // Grown about its centre, so that it stays where it was placed (centred on the main
        // window), and inside the screen.
        const QRect frame = dialog->frameGeometry();
        QRect grown(QPoint(), wanted + frame.size() - dialog->size());
        grown.moveCenter(frame.center());
        if (const QScreen* screen = dialog->screen()) {
            const QRect available = screen->availableGeometry();
            grown.moveLeft(qMax(available.left(), qMin(grown.left(), available.right() + 1 - grown.width())));
            grown.moveTop(qMax(available.top(), qMin(grown.top(), available.bottom() + 1 - grown.height())));
        }
        dialog->resize(wanted);
        dialog->move(grown.topLeft());
    });
}
