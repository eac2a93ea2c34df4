/*
 * Ties a protocol choice to a number field. An action picked in the context menu reaches
 * protocolTriggered as a name, which is looked up again as a number, and setProtocol then changes
 * prefix and range together. Protocol and field value combine into the 64-bit universe key.
 */
#include "UniverseSpinBox.h"

#include "UniverseProtocols.h"

#include <QAction>
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QCursor>
#include <QMenu>
#include <QSignalMapper>

#include <algorithm>

UniverseSpinBox::UniverseSpinBox(const UniverseProtocols& protocols, QWidget* parent)
    : QSpinBox(parent), m_protocols(protocols), m_signalMapper(new QSignalMapper(this)),
      m_actionGroup(new QActionGroup(this)), m_menu(std::make_unique<QMenu>())
{
    // The menu lists the protocols by number, so that its order does not depend on the hash.
    QList<int> numbers = m_protocols.names().keys();
    std::sort(numbers.begin(), numbers.end());
    for (const int number : qAsConst(numbers)) {
        const QString name = m_protocols.names().value(number);
        auto* action = new QAction(name, m_menu.get());
        m_actionGroup->addAction(action);
        m_signalMapper->setMapping(action, name);
        connect(action, &QAction::triggered, m_signalMapper, qOverload<>(&QSignalMapper::map));
    }
    m_actionGroup->setExclusive(true);
    connect(m_signalMapper, &QSignalMapper::mappedString, this, &UniverseSpinBox::protocolTriggered);
    m_menu->addActions(m_actionGroup->actions());
    setProtocol(0);
}

UniverseSpinBox::~UniverseSpinBox()
{
    // A copy of the list, since removing an action changes the group's own.
    const QList<QAction*> actions = m_actionGroup->actions();
    for (QAction* action : actions) {
        m_actionGroup->removeAction(action);
        delete action;
    }
    delete m_actionGroup;
    m_actionGroup = nullptr;
}

void UniverseSpinBox::setProtocol(qint32 protocol)
{
    m_protocol = protocol;
    // A number missing from the tables gives a prefix of one blank and the range 0 to 0.
    setPrefix(m_protocols.names().value(protocol) + QLatin1Char(' '));
    const QPair<int, int> range = m_protocols.ranges().value(protocol, qMakePair(0, 0));
    // The minimum first, so that the value is pulled into the new range.
    setMinimum(range.first);
    setMaximum(range.second);
}

qint64 UniverseSpinBox::protocolUniverse() const
{
    // Protocol 1 with universe 5 gives 4294967296 + 5 = 4294967301. The shift is unsigned because
    // shifting a negative signed number left is undefined before C++20.
    return qint64(quint64(qint64(m_protocol)) << 32) | qint64(value());
}

qint64 UniverseSpinBox::initialProtocolUniverse(const UniverseProtocols& protocols)
{
    // A new spin box holds 0; setProtocol(0) pulls it up to the minimum, then down to the
    // maximum of protocol 0's range.
    const QPair<int, int> range = protocols.ranges().value(0, qMakePair(0, 0));
    // Must keep the same order as setProtocol: a range of 1 to 9 gives 1.
    const int value = qMin(qMax(0, range.first), range.second);
    return qint64(value);
}

void UniverseSpinBox::contextMenuEvent(QContextMenuEvent* event)
{
    m_menu->exec(QCursor::pos());
    event->accept();
}

void UniverseSpinBox::protocolTriggered(const QString& name)
{
    QList<int> numbers = m_protocols.names().keys();
    std::sort(numbers.begin(), numbers.end());
    int protocol = 0;
    for (const int number : qAsConst(numbers)) {
        // In ascending order the lowest number wins if two protocols share a name; an unknown name
        // falls back to 0.
        if (m_protocols.names().value(number) == name) {
            protocol = number;
            break;
        }
    }
    setProtocol(protocol);
}
