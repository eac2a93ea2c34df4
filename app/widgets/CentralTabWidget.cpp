/*
 * Wraps a Designer form: the constructor builds it, the destructor frees the form object, and Qt
 * frees its widgets.
 */
#include "CentralTabWidget.h"

#include "ui_CentralTabWidget.h"

CentralTabWidget::CentralTabWidget(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), ui(new Ui::CentralTabWidgetClass)
{
    ui->setupUi(this);
}

CentralTabWidget::~CentralTabWidget()
{
    delete ui;
}

QTabWidget* CentralTabWidget::tabWidget() const
{
    return ui->tabWidget;
}
