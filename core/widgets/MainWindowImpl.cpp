/*
 * Calls GlobalVar::instance() before anything else, then sets a title with the build tag, a
 * centred label as the central widget and a starting size.
 */
#include "MainWindowImpl.h"

#include "BuildInfo.h"
#include "GlobalVar.h"

#include <QLabel>

MainWindowImpl::MainWindowImpl(QWidget* parent, Qt::WindowFlags flags) : QMainWindow(parent, flags)
{
    GlobalVar::instance();
    setWindowTitle(tr("OrviNet Monitor (v%1)").arg(QLatin1String(BuildInfo::buildTag)));
    auto* label = new QLabel(tr("OrviNet Monitor"), this);
    label->setAlignment(Qt::AlignCenter);
    setCentralWidget(label);
    resize(1024, 700);
}
