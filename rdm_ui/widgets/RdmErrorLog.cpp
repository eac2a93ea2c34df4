#include "RdmErrorLog.h"

#include <QContextMenuEvent>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QTreeWidget>

RdmErrorLog::RdmErrorLog(int minimumLevel, QWidget* parent) : QWidget(parent), m_minimumLevel(minimumLevel)
{
    setObjectName(QStringLiteral("RdmErrorLogClass"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new QTreeWidget(this);
    m_view->setObjectName(QStringLiteral("rdmErrorLogView"));
    m_view->setHeaderLabels({tr("Time"), tr("Level"), tr("Message")});
    m_view->setRootIsDecorated(false);
    m_view->setUniformRowHeights(true);
    m_view->header()->setStretchLastSection(true);
    m_view->setColumnWidth(0, 150);
    m_view->setColumnWidth(1, 50);
    layout->addWidget(m_view);
}

void RdmErrorLog::processLogMessage(const QString& message, uchar level)
{
    if (level < m_minimumLevel)
        return;
    auto* item =
        new QTreeWidgetItem({QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yy - hh:mm:ss")),
                             QString::number(level), message});
    // Newest first: the operator watches the top of the log.
    m_view->insertTopLevelItem(0, item);
}

void RdmErrorLog::clearLog()
{
    m_view->clear();
}

void RdmErrorLog::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.addAction(tr("Clear"), this, &RdmErrorLog::clearLog);
    menu.exec(event->globalPos());
}
