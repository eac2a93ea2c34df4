/*
 * Creates the dialog's widgets and layouts: a narrow entry list, the tab area for the chosen
 * entry's pages beside it, and the buttons below. PreferenceDialog inherits the class and calls
 * setupUi first in its constructor, because the member pointers are unset until then. The widgets
 * belong to their Qt parents, so nothing is deleted here.
 */
#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

// The form of the preferences dialog, built in the generated-form manner. It
// is written out here rather than generated so that code outside this library
// (the main window's tests, for one) can include the dialog's header.
namespace Ui {
class PreferenceDialog
{
public:
    QVBoxLayout* verticalLayout;
    QHBoxLayout* horizontalLayout;
    QTableWidget* itemTable;
    QTabWidget* tabWidget;
    QDialogButtonBox* buttonBox;

    void setupUi(QDialog* form)
    {
        if (form->objectName().isEmpty())
            form->setObjectName(QStringLiteral("PreferenceDialog"));
        form->resize(530, 253);
        form->setSizeGripEnabled(true);
        verticalLayout = new QVBoxLayout(form);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setContentsMargins(6, 6, 6, 6);
        // Made without a parent, as addLayout below hands it to the vertical layout.
        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));

        itemTable = new QTableWidget(form);
        // The column must exist before it gets a header item, and retranslateUi needs that item to
        // set its text.
        itemTable->setColumnCount(1);
        itemTable->setHorizontalHeaderItem(0, new QTableWidgetItem());
        itemTable->setObjectName(QStringLiteral("itemTable"));
        // Equal minimum and maximum widths pin the list at 150 pixels, so a wider dialog gives the
        // room to the tab area.
        itemTable->setMinimumSize(QSize(150, 0));
        itemTable->setMaximumSize(QSize(150, QWIDGETSIZE_MAX));
        itemTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // PreferenceDialog uses the row of the first selected cell as the index of the entry, so
        // one row at a time can be selected.
        itemTable->setSelectionMode(QAbstractItemView::SingleSelection);
        itemTable->setSelectionBehavior(QAbstractItemView::SelectRows);
        itemTable->setIconSize(QSize(24, 24));
        itemTable->setShowGrid(false);
        itemTable->horizontalHeader()->setVisible(false);
        itemTable->horizontalHeader()->setStretchLastSection(true);
        itemTable->verticalHeader()->setVisible(false);
        horizontalLayout->addWidget(itemTable);

        tabWidget = new QTabWidget(form);
        tabWidget->setObjectName(QStringLiteral("tabWidget"));
        tabWidget->setMinimumSize(QSize(300, 0));
        horizontalLayout->addWidget(tabWidget);
        verticalLayout->addLayout(horizontalLayout);

        buttonBox = new QDialogButtonBox(form);
        buttonBox->setObjectName(QStringLiteral("buttonBox"));
        buttonBox->setOrientation(Qt::Horizontal);
        buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Apply |
                                      QDialogButtonBox::Cancel);
        verticalLayout->addWidget(buttonBox);

        retranslateUi(form);
        // accept is virtual, so Ok reaches the override in PreferenceDialog that can keep the
        // dialog open; Apply triggers neither signal and is handled through clicked.
        QObject::connect(buttonBox, &QDialogButtonBox::accepted, form, &QDialog::accept);
        QObject::connect(buttonBox, &QDialogButtonBox::rejected, form, &QDialog::reject);
        tabWidget->setCurrentIndex(-1);
    }

    void retranslateUi(QDialog* form)
    {
        form->setWindowTitle(QCoreApplication::translate("PreferenceDialog", "Preferences"));
        itemTable->horizontalHeaderItem(0)->setText(
            QCoreApplication::translate("PreferenceDialog", "Preference"));
    }
};
} // namespace Ui
