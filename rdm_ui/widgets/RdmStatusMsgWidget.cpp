/*
 * Shows a device's status messages in a table that can be filtered by severity. Each message is
 * copied into m_entries and turned into a row of m_model, which the view sees through the filter
 * proxy m_proxy. Row texts come from the catalogue, looked up by model key and message ID. When
 * the catalogue reports new texts for this model, the rows are thrown away and rebuilt from
 * m_entries. The device and the catalogue are held by QPointer, so rows and entries outlive them.
 */
#include "RdmStatusMsgWidget.h"

#include "RdmContainer.h"
#include "RdmDevice.h"
#include "RdmStatusMessage.h"
#include "RdmStatusMsgFilterModel.h"
#include "RdmUiResources.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

// A null device is allowed: the UID stays empty, the model key is 0, there is no catalogue and the
// table starts without rows. The UID is copied here so that later rebuilds can still show it once
// the device is gone.
RdmStatusMsgWidget::RdmStatusMsgWidget(RdmDevice* device, QWidget* parent)
    : QWidget(parent), m_device(device), m_uid(device ? device->uid() : QString()),
      m_modelKey(device ? device->modelKey() : 0), m_catalogue(device ? device->catalogue() : nullptr)
{
    registerRdmUiResources();
    setObjectName(QStringLiteral("RdmStatusMsgWidget"));
    resize(530, 300);
    if (device) {
        // Its window names the device: its label, else its UID.
        const QString label = device->label();
        setWindowTitle(tr("RDM status messages - %1").arg(label.isEmpty() ? device->uid() : label));
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("label"));
    row->addWidget(m_label);
    m_filter = new QComboBox(this);
    m_filter->setObjectName(QStringLiteral("comboBox"));
    // Blank items only reserve the four places; retranslate fills in their texts with setItemText,
    // which changes existing items but adds none.
    for (int item = 0; item < 4; ++item)
        m_filter->addItem(QString());
    row->addWidget(m_filter);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_saveButton = new QPushButton(QIcon(QStringLiteral(":/action_icon/save_icon")), QString(), this);
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    m_printButton = new QPushButton(QIcon(QStringLiteral(":/action_icon/print_icon")), QString(), this);
    m_printButton->setObjectName(QStringLiteral("printButton"));
    // No file format and no printing are there to offer yet.
    m_saveButton->setEnabled(false);
    m_printButton->setEnabled(false);
    row->addWidget(m_saveButton);
    row->addWidget(m_printButton);
    layout->addLayout(row);
    m_view = new QTreeView(this);
    m_view->setObjectName(QStringLiteral("treeView"));
    m_view->setAlternatingRowColors(true);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setUniformRowHeights(true);
    m_view->setRootIsDecorated(false);
    m_view->header()->setStretchLastSection(true);
    layout->addWidget(m_view);

    m_model = new QStandardItemModel(0, 4, this);
    // Created without a parent, so the destructor has to delete it.
    m_proxy = new RdmStatusMsgFilterModel;
    m_proxy->setSourceModel(m_model);
    m_view->setModel(m_proxy);
    retranslate();
    // The box's index is passed on as the level: 0 for None, 1 for Advisory, 2 for Warning, 3 for
    // Error. Reordering the items in retranslate would therefore change what each choice filters.
    connect(m_filter, qOverload<int>(&QComboBox::currentIndexChanged), m_proxy,
            &RdmStatusMsgFilterModel::setLevel);

    setHeaders();
    if (device) {
        // Messages the device already holds go in first, in list order, and later ones follow
        // through addMessage.
        const QList<RdmStatusMessage*> messages = device->statusMessages();
        for (RdmStatusMessage* message : messages)
            parseAddMessage(message);
        connect(device, &RdmDevice::addMessage, this, &RdmStatusMsgWidget::parseAddMessage);
    }
    if (m_catalogue)
        connect(m_catalogue, &RdmContainer::rdmMessageDescriptionAdded, this,
                &RdmStatusMsgWidget::updateMessageWidget);
    // Time, type and UID are shown whole; the message takes the rest.
    for (int column = 0; column < 3; ++column)
        m_view->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
}

// The view is detached before its model is deleted. The proxy also goes before m_model, its
// source, which as a child of this widget is deleted later by the base class.
RdmStatusMsgWidget::~RdmStatusMsgWidget()
{
    m_view->setModel(nullptr);
    delete m_proxy;
}

// Replaces just the first placeholder found, so addRow calls it twice to use both values. "Slot %d
// at %d" with 7 and -3 becomes "Slot 7 at %d", then "Slot 7 at -3". Text without a placeholder
// comes back unchanged.
QString RdmStatusMsgWidget::expandStatusText(const QString& text, qint16 value)
{
    static const QRegularExpression placeholder(QStringLiteral("%[dxL]"));
    const QRegularExpressionMatch match = placeholder.match(text);
    if (!match.hasMatch())
        return text;
    QString replacement;
    switch (match.captured().at(1).toLatin1()) {
    case 'd':
        replacement = QString::number(value);
        break;
    // 26 gives "1ax" and -26 gives "-1ax". Widening to int before negating matters for -32768,
    // whose positive counterpart does not fit in qint16.
    case 'x':
        // Signed: a negative value keeps its sign rather than showing 64 bits of ones.
        replacement = QStringLiteral("%1x").arg(
            value < 0 ? QLatin1Char('-') + QString::number(-int(value), 16) : QString::number(value, 16));
        break;
    // The pattern leaves only 'L' for this branch. The value is not shown, but the placeholder
    // still uses it up, so the second value goes to the next placeholder.
    default:
        replacement = QStringLiteral("SLOTLABEL");
        break;
    }
    QString expanded = text;
    expanded.replace(match.capturedStart(), 2, replacement);
    return expanded;
}

void RdmStatusMsgWidget::setHeaders()
{
    m_model->setHorizontalHeaderLabels({tr("Date / Time"), tr("Type"), tr("UID"), tr("Message")});
}

void RdmStatusMsgWidget::parseAddMessage(RdmStatusMessage* message)
{
    if (!message)
        return;
    const Entry entry{message->dateTime(), message->type(), message->messageId(), message->dataValue1(),
                      message->dataValue2()};
    m_entries.append(entry);
    addRow(entry);
}

void RdmStatusMsgWidget::addRow(const Entry& entry)
{
    // The model key follows the device's information; the last one known stays once it is gone.
    if (m_device)
        m_modelKey = m_device->modelKey();
    QString text;
    QString type = QString::number(entry.type);
    // Without a catalogue the row still appears, with the type as a plain number and an empty
    // message.
    if (m_catalogue) {
        text = m_catalogue->statusMessageText(m_modelKey, entry.messageId);
        type = m_catalogue->statusTypeText(entry.type);
    }
    text = expandStatusText(expandStatusText(text, entry.value1), entry.value2);
    QList<QStandardItem*> cells;
    for (const QString& cell :
         {entry.time.toString(QStringLiteral("yyyy/MM/dd - hh:mm:ss")), type, m_uid, text}) {
        auto* item = new QStandardItem;
        item->setData(cell, Qt::EditRole);
        item->setEditable(false);
        cells.append(item);
    }
    // The raw type number is kept under its own role, because the displayed text depends on the
    // catalogue. It is set before insertion so that the row is complete when the proxy first sees
    // it.
    cells.at(RdmStatusMsgFilterModel::TypeColumn)
        ->setData(entry.type, RdmStatusMsgFilterModel::StatusTypeRole);
    m_model->insertRow(0, cells);
}

// Called for any model the catalogue learns about; keys other than this device's are ignored.
// Replaying m_entries from oldest to newest, with each row inserted at the top, restores the same
// newest-first order.
void RdmStatusMsgWidget::updateMessageWidget(qulonglong modelKey)
{
    if (m_device)
        m_modelKey = m_device->modelKey();
    if (modelKey != m_modelKey)
        return;
    m_model->removeRows(0, m_model->rowCount());
    setHeaders();
    for (const Entry& entry : qAsConst(m_entries))
        addRow(entry);
}

void RdmStatusMsgWidget::retranslate()
{
    m_label->setText(tr("Filter:"));
    const QStringList items{tr("None"), tr("Advisory"), tr("Warning"), tr("Error")};
    for (int item = 0; item < items.size(); ++item)
        m_filter->setItemText(item, items.at(item));
    m_saveButton->setText(tr("&Save"));
    m_saveButton->setToolTip(tr("Save RDM status messages to XML file"));
    m_printButton->setText(tr("&Print"));
    m_printButton->setToolTip(tr("Print RDM status messages"));
}

void RdmStatusMsgWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}
