#include "GrowDialogToFit.h"

#include <QDialog>
#include <QLayout>
#include <QTimer>

void growDialogToFit(QDialog* dialog)
{
    // The new sizes of the labels and boxes are known once the layout requests they post are
    // handled. Before the dialog is shown its first size comes from the layout.
    QTimer::singleShot(0, dialog, [dialog] {
        if (!dialog->isVisible())
            return;
        dialog->layout()->activate();
        dialog->resize(dialog->size().expandedTo(dialog->minimumSizeHint()));
    });
}
