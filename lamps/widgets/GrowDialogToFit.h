#pragma once

class QDialog;

// Grows a shown dialog of fixed minimum size, about its centre, once its labels have taken a
// longer text or more lines: the layout alone does not grow a dialog that is already shown.
void growDialogToFit(QDialog* dialog);
