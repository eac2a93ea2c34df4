/*
 * Builds an entry form for an RDM parameter known only from its RdmParamDescription, and turns
 * what is typed into request data. The data type and maximum length decide how many editors there
 * are and how wide each is. A click on Get or Set reaches getValue or setValue through the base
 * class; they check the texts, join the editors' bytes, check the length and call the bound
 * request once per target. Answers return through showValue, which cuts the stored bytes up again
 * for the same editors. The expected length links the two directions: requests set it, and
 * showValue stops filling editors once it is reached.
 */
#include "RdmCtrlWidgetCustomPid.h"

#include "Rdm.h"
#include "RdmContainer.h"
#include "RdmControl.h"
#include "RdmSubDevice.h"
#include "RdmValueLineEdit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The most parameter data one RDM message carries.
const int MaxPdl = 231;
} // namespace

// The expected length starts at the description's maximum, so a value shown before any request can
// fill all the editors.
RdmCtrlWidgetCustomPid::RdmCtrlWidgetCustomPid(RdmControl* rdmControl, const RdmParamDescription& description,
                                               QWidget* parent)
    : RdmCtrlWidget(rdmControl, parent), m_description(description), m_expectedLength(description.maxPdl())
{
    setObjectName(QStringLiteral("RdmCtrlWidgetCustomPid"));
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    m_group = new QGroupBox(this);
    m_grid = new QGridLayout(m_group);
    m_grid->setSpacing(0);
    outer->addWidget(m_group);
    outer->addStretch();

    const RdmContainer* texts = rdmControl ? rdmControl->catalogue() : nullptr;
    // The prefix is added only when it is not 0. Without a controller or catalogue the brackets
    // stay empty, as in "Name ()".
    QString title = description.descr() + QStringLiteral(" (");
    if (texts && description.prefix() != 0)
        title += texts->prefixText(description.prefix()) + QLatin1Char(' ');
    if (texts)
        title += texts->unitText(description.unit());
    title += QLatin1Char(')');
    setTitle(title);

    auto* get = new QPushButton(tr("Get"), m_group);
    get->setObjectName(QStringLiteral("getButton"));
    auto* set = new QPushButton(tr("Set"), m_group);
    set->setObjectName(QStringLiteral("setButton"));
    m_clear = new QPushButton(tr("Clear"), m_group);
    m_clear->setObjectName(QStringLiteral("clearButton"));
    m_grid->addWidget(get, 0, 1);
    m_grid->addWidget(set, 0, 2);
    m_grid->addWidget(m_clear, 0, 3);
    m_refused = new QLabel(m_group);
    m_refused->setObjectName(QStringLiteral("refusedLabel"));
    m_refused->hide();
    m_grid->addWidget(m_refused, 1, 1, 1, 3);
    // This must come before the two enable calls: they do nothing without buttons, and setButtons
    // itself resets Get to enabled and Set to disabled.
    setButtons(get, set);
    setGetEnabled(description.cmdClass() & Rdm::ParamCommandGet);
    setSetEnabled(description.cmdClass() & Rdm::ParamCommandSet);
    connect(m_clear, &QPushButton::clicked, this, &RdmCtrlWidgetCustomPid::clearClicked);

    const int p = description.maxPdl();
    const int type = description.dataType();
    int count = 0;
    // Numbers take their type's width: an editor of P bytes would never show a word answer.
    int length = p;
    // The message can take the first editor's cell because count is still 0 when this is called,
    // so no editor is created.
    const auto incorrect = [this, p] {
        m_message = new QLabel(tr("<b>Incorrect PDL=%1 </b>").arg(p), m_group);
        m_grid->addWidget(m_message, 0, 0);
    };
    // With a maximum length of 6, types 1 and 2 give one editor of 6 bytes, types 3 and 4 six of
    // one byte, and types 5 and 6 three of two bytes. Types 7 and 8 give the message, since 6 is
    // not a multiple of 4.
    switch (type) {
    case 1:
    case 2:
        count = 1;
        break;
    case 3:
    case 4:
        count = p;
        length = 1;
        break;
    case 5:
    case 6:
        if (p % 2)
            incorrect();
        else
            count = p / 2;
        length = 2;
        break;
    case 7:
    case 8:
        if (p % 4)
            incorrect();
        else
            count = p / 4;
        length = 4;
        break;
    default:
        m_message = new QLabel(tr("Unsupported custom PID"), m_group);
        m_grid->addWidget(m_message, 0, 0);
        setGetEnabled(false);
        setSetEnabled(false);
        break;
    }
    for (int i = 0; i < count; ++i) {
        auto* editor = new RdmValueLineEdit(type, quint16(length), description.minimum(),
                                            description.maximum(), quint16(i));
        // The editor is created without a parent; adding it to the grid makes the group box its
        // owner, so m_editors only refers to it.
        m_grid->addWidget(editor, i, 0);
        m_editors.append(editor);
        // textEdited reports the operator's changes but not setText, so text set by code does not
        // start an edit through this connection.
        connect(editor->lineEdit(), &QLineEdit::textEdited, this, [this] {
            // Another entry than the one refused.
            m_refused->hide();
            startEditing();
        });
    }
}

// Binds a member function of the controller into a callable that takes the controller later. A
// null request gives an empty callable, the state getValue and setValue test for before sending.
RdmCtrlWidgetCustomPid::Call RdmCtrlWidgetCustomPid::wrap(Request request)
{
    if (!request)
        return nullptr;
    return [request](RdmControl* control, ushort pid, const QByteArray& data, ushort pdl, RdmDevice* device,
                     ushort sub) { (control->*request)(pid, data, pdl, device, sub, true); };
}

QString RdmCtrlWidgetCustomPid::title() const
{
    return m_group->title();
}

// The suffix is read at this moment, so one set later appears only after another call. title()
// returns the text with the suffix, and passing that back here would append it twice.
void RdmCtrlWidgetCustomPid::setTitle(const QString& text)
{
    m_group->setTitle(text + m_titleSuffix);
}

QByteArray RdmCtrlWidgetCustomPid::editorData() const
{
    QByteArray data;
    for (const RdmValueLineEdit* editor : m_editors)
        data += editor->bytes();
    return data;
}

// Uses the form's own label instead of the base's problem line, so it has to call entryRefused
// itself; that lets the base keep the refused entry in view after the click.
void RdmCtrlWidgetCustomPid::refuse(int pdl)
{
    entryRefused();
    m_refused->setText(tr("<b>Incorrect PDL=%1 </b>").arg(pdl));
    m_refused->show();
}

// The length may be smaller than the data but not larger. With 4 bytes from the editors, 2 and 4
// pass and 5 is refused.
bool RdmCtrlWidgetCustomPid::lengthFits(int pdl, const QByteArray& data)
{
    if (pdl > data.size() || pdl > MaxPdl) {
        refuse(pdl);
        return false;
    }
    return true;
}

void RdmCtrlWidgetCustomPid::getValue()
{
    m_refused->hide();
    if (!m_get)
        return;
    if (!editorsSendable())
        return;
    const QByteArray data = editorData();
    const int pdl = m_description.getPdl();
    if (!lengthFits(pdl, data))
        return;
    const QList<RdmDevice*> devices = targets();
    for (RdmDevice* device : devices) {
        m_get(m_control, m_description.pid(), data, ushort(pdl), device, m_subDevice);
    }
    const int at = m_description.varGetPdlId();
    // The position counts from 1, and the byte there is the expected answer length: position 1
    // holding 4 gives 4. If the data ends before it, the maximum is expected.
    if (at != 0)
        m_expectedLength = data.size() < at ? m_description.maxPdl() : int(quint8(data.at(at - 1)));
}

// Stops at the first unsuitable editor and names its text. The text is escaped because the label
// shows markup, so a typed "<" appears as itself.
bool RdmCtrlWidgetCustomPid::editorsSendable()
{
    for (const RdmValueLineEdit* editor : qAsConst(m_editors)) {
        if (!editor->holdsSendableText()) {
            // Sent anyway it would lose its high bytes or its tail.
            m_refused->setText(tr("<b>Not a value of this parameter: %1</b>")
                                   .arg(editor->lineEdit()->text().toHtmlEscaped()));
            m_refused->show();
            entryRefused();
            return false;
        }
    }
    return true;
}

void RdmCtrlWidgetCustomPid::setValue()
{
    m_refused->hide();
    if (!m_set)
        return;
    if (!editorsSendable())
        return;
    const QByteArray data = editorData();
    int pdl = m_description.setPdl();
    const int at = m_description.varSetPdlId();
    if (at != 0) {
        // The length byte lies beyond the data: no length can be told, the position is shown.
        if (at > data.size()) {
            refuse(at);
            return;
        }
        // The length byte counts what follows it, so the bytes up to and including it are added:
        // position 2 holding 5 gives 7.
        pdl = int(quint8(data.at(at - 1))) + at;
    }
    if (!lengthFits(pdl, data))
        return;
    const QList<RdmDevice*> devices = targets();
    for (RdmDevice* device : devices) {
        m_set(m_control, m_description.pid(), data, ushort(pdl), device, m_subDevice);
    }
    // Drops a shorter length left by an earlier Get, so the next value shown can again fill all
    // the editors.
    m_expectedLength = m_description.maxPdl();
}

void RdmCtrlWidgetCustomPid::showValue(RdmSubDevice* subDevice)
{
    // The editors show the device's value, not what was refused.
    m_refused->hide();
    for (RdmValueLineEdit* editor : qAsConst(m_editors))
        editor->setBytes(nullptr);
    // Leaving here without editors also keeps the division below from dividing by zero.
    if (!subDevice || m_editors.isEmpty())
        return;
    const QByteArray* value = subDevice->customPidValue(m_description.pid());
    if (!value)
        return;
    const int chunk = m_description.maxPdl() / m_editors.size();
    for (int k = 0; k < m_editors.size(); ++k) {
        QByteArray part = value->mid(k * chunk, chunk);
        // An answer that ends early is padded with zero bytes, so the editor still receives a full
        // chunk.
        part.append(QByteArray(chunk - part.size(), '\0'));
        m_editors.at(k)->setBytes(&part);
        // Editors past the expected length stay empty. With four two-byte editors and an expected
        // length of 4, the loop ends after the second.
        if ((k + 1) * chunk >= m_expectedLength)
            break;
    }
}

// Carries an unfinished entry over from the form this one replaces. Editors are paired by
// position, and surplus ones on either side are left out. If no text is accepted, this form does
// not start editing and keeps following the device's answers.
void RdmCtrlWidgetCustomPid::takeEntry(const RdmCtrlWidgetCustomPid& replaced)
{
    if (!replaced.isEditing())
        return;
    const QList<RdmValueLineEdit*> typed = replaced.editors();
    bool taken = false;
    for (int i = 0; i < typed.size() && i < m_editors.size(); ++i) {
        QLineEdit* from = typed.at(i)->lineEdit();
        if (m_editors.at(i)->takeEntry(from->text()))
            taken = true;
        if (from->hasFocus()) {
            m_editors.at(i)->lineEdit()->setFocus();
            m_editors.at(i)->lineEdit()->setCursorPosition(from->cursorPosition());
        }
    }
    // Kept from the answers that come meanwhile, as the typed entry was.
    if (taken)
        startEditing();
}

void RdmCtrlWidgetCustomPid::clearClicked()
{
    // Emptied for a new entry: an answer arriving now must not fill them again.
    startEditing();
    m_refused->hide();
    for (RdmValueLineEdit* editor : qAsConst(m_editors))
        editor->setBytes(nullptr);
}
