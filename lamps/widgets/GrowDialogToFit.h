#pragma once

class QDialog;

// Widens a shown dialog of fixed minimum size once its labels have taken a longer text: the
// layout alone does not grow a dialog that is already shown.
void growDialogToFit(QDialog* dialog);
