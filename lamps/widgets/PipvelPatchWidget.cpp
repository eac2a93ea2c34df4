/*
 * Lets the user pick a fixture type from the device library and add a run of fixtures of it to the
 * show, patched or not. Choices cascade: the library index fills the manufacturers, a manufacturer
 * fills the types, and a type fills one tab for each patch group. Adding reads the chosen type's
 * path and the ID range, checks everything first and then creates the fixtures; patching
 * afterwards reads the start values back from the tabs. The sorted lists and the combo boxes share
 * their row numbers, so a list must not change without its box being filled again.
 */
#include "PipvelPatchWidget.h"

#include "FixtureThumbnail.h"
#include "LampPatchGroup.h"
#include "LampPatchRefusalText.h"
#include "LampType.h"
#include "LampXmlReader.h"
#include "ListText.h"
#include "PipvelPatchTabWidget.h"
#include "Preferences.h"
#include "ScreenMessageBox.h"
#include "ShowData.h"

#include <QApplication>
#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Has to run before the combo box is filled from the list, because a chosen row is later used
// directly as the index into that list.
void sortNamedLocations(QList<PipvelPatchWidget::NamedLocation>& list)
{
    // By name, then location, code unit by code unit (so "B" comes before "a").
    std::sort(list.begin(), list.end());
}

// A Location of an index is one folder inside the index's own folder, followed by "/"; any other
// ("../..", "/etc/", "a/../..") would bring in a type from outside the library.
bool isFolderLocation(const QString& indexFolder, const QString& location)
{
    // The closing slash is required because callers append a file or folder name straight to the
    // location. With it taken off, "spots/" leaves "spots", which has no slash and goes on to the
    // path check, while "spots/old/" leaves "spots/old" and is refused.
    if (!location.endsWith(QLatin1Char('/')))
        return false;
    const QString folder = location.left(location.size() - 1);
    return !folder.contains(QLatin1Char('/')) && ShowData::isInsidePath(indexFolder, folder);
}

// The same, for a Location read from the index at indexPath; a refused one is named in the log.
bool acceptLocation(const QString& indexPath, const QString& location, const char* kind)
{
    // The index's own folder is the base for the check, so the library index admits folders beside
    // itself and a manufacturer's index admits only those within that manufacturer's folder.
    if (isFolderLocation(QFileInfo(indexPath).path(), location))
        return true;
    // The three texts are filled in by a single arg call, so a location that itself contains
    // something like "%1" is logged as it is and not substituted again.
    qWarning().noquote() << QStringLiteral("%1: %2 location \"%3\" refused: not a folder of the library")
                                .arg(indexPath, QLatin1String(kind), location);
    return false;
}

} // namespace

// The order of construction matters: loading the manufacturers runs the whole cascade down to the
// tabs and the preview, so the upper form has to be complete by then. The lower form takes no part
// in that and can follow.
PipvelPatchWidget::PipvelPatchWidget(ShowData& showData, const UniverseProtocols& protocols, QWidget* parent,
                                     Qt::WindowFlags flags)
    : QWidget(parent, flags), m_show(showData), m_protocols(protocols)
{
    setObjectName(QStringLiteral("PipvelPatchWidgetClass"));

    m_upperForm = new QWidget(this);
    m_upperForm->setObjectName(QStringLiteral("PipvelPatchWidget"));
    auto* upperLayout = new QVBoxLayout(m_upperForm);
    upperLayout->setSpacing(3);
    upperLayout->setContentsMargins(0, 0, 0, 0);

    auto* selectBox = new QGroupBox(tr("Device select"), m_upperForm);
    selectBox->setObjectName(QStringLiteral("deviceSelectBox"));
    auto* selectLayout = new QVBoxLayout(selectBox);
    auto* selectGrid = new QGridLayout();
    selectGrid->addWidget(new QLabel(tr("Manufacturer:"), selectBox), 0, 0);
    selectGrid->addWidget(new QLabel(tr("Type:"), selectBox), 0, 1);
    m_manufacturerBox = new QComboBox(selectBox);
    m_manufacturerBox->setObjectName(QStringLiteral("manufacturerComboBox"));
    m_typeBox = new QComboBox(selectBox);
    m_typeBox->setObjectName(QStringLiteral("typeComboBox"));
    selectGrid->addWidget(m_manufacturerBox, 1, 0);
    selectGrid->addWidget(m_typeBox, 1, 1);
    selectLayout->addLayout(selectGrid);
    auto* editRow = new QHBoxLayout();
    editRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_editButton = new QPushButton(tr("Edit"), selectBox);
    m_editButton->setObjectName(QStringLiteral("editButton"));
    m_editButton->setEnabled(false);
    m_optionsButton = new QPushButton(tr("Options"), selectBox);
    m_optionsButton->setObjectName(QStringLiteral("optionsButton"));
    m_optionsButton->setEnabled(false);
    editRow->addWidget(m_editButton);
    editRow->addWidget(m_optionsButton);
    selectLayout->addLayout(editRow);
    upperLayout->addWidget(selectBox);

    auto* tabRow = new QHBoxLayout();
    m_tabs = new QTabWidget(m_upperForm);
    m_tabs->setObjectName(QStringLiteral("deviceTabWidget"));
    // A plain page that stands in until a type is loaded. It is no PipvelPatchTabWidget, so
    // patchAddedDevices passes over it if it is still there.
    auto* firstTab = new QWidget();
    firstTab->setObjectName(QStringLiteral("tab"));
    m_tabs->addTab(firstTab, tr("Tab 1"));
    tabRow->addWidget(m_tabs);
    auto* previewColumn = new QVBoxLayout();
    previewColumn->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto* previewBox = new QGroupBox(tr("Preview"), m_upperForm);
    previewBox->setObjectName(QStringLiteral("previewBox"));
    previewBox->setMinimumSize(100, 100);
    previewBox->setAlignment(Qt::AlignCenter);
    auto* previewLayout = new QVBoxLayout(previewBox);
    m_thumb = new QLabel(previewBox);
    m_thumb->setObjectName(QStringLiteral("thumb"));
    m_thumb->setAlignment(Qt::AlignCenter);
    previewLayout->addWidget(m_thumb);
    previewColumn->addWidget(previewBox);
    tabRow->addLayout(previewColumn);
    upperLayout->addLayout(tabRow);

    // The activated signal comes only from a choice by the user, not from setCurrentIndex. Filling
    // a box in code therefore triggers no reload, and the loading methods call the next step
    // themselves. Choosing the current entry once more does emit it and reads the files again.
    connect(m_manufacturerBox, qOverload<int>(&QComboBox::activated), this,
            &PipvelPatchWidget::manufacturerSelectionChanged);
    connect(m_typeBox, qOverload<int>(&QComboBox::activated), this, &PipvelPatchWidget::typeSelectionChanged);
    loadManufacturers();

    m_lowerForm = new QWidget(this);
    m_lowerForm->setObjectName(QStringLiteral("PipvelScheduleOperationsWidget"));
    auto* lowerLayout = new QVBoxLayout(m_lowerForm);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    auto* operations = new QGroupBox(tr("Schedule operations"), m_lowerForm);
    auto* operationsGrid = new QGridLayout(operations);
    operationsGrid->addWidget(new QLabel(tr("Start ID:"), operations), 0, 0);
    operationsGrid->addWidget(new QLabel(tr("Amount:"), operations), 0, 1);
    m_addButton = new QPushButton(tr("Add"), operations);
    m_addButton->setObjectName(QStringLiteral("addButton"));
    operationsGrid->addWidget(m_addButton, 0, 2);
    m_startId = new QSpinBox(operations);
    m_startId->setObjectName(QStringLiteral("startIdSpinBox"));
    m_startId->setRange(1, 9999);
    m_amount = new QSpinBox(operations);
    m_amount->setObjectName(QStringLiteral("amountSpinBox"));
    m_amount->setRange(1, 9999);
    operationsGrid->addWidget(m_startId, 1, 0);
    operationsGrid->addWidget(m_amount, 1, 1);
    // The doubled ampersand shows as a single one; a lone "&" would be taken as the marker of a
    // keyboard shortcut.
    m_addPatchButton = new QPushButton(tr("Add && Patch"), operations);
    m_addPatchButton->setObjectName(QStringLiteral("addPatchButton"));
    operationsGrid->addWidget(m_addPatchButton, 1, 2);
    lowerLayout->addWidget(operations);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    layout->addWidget(m_upperForm);
    layout->addWidget(m_lowerForm);
    layout->addStretch();

    connect(m_addButton, &QPushButton::clicked, this, &PipvelPatchWidget::addDevices);
    connect(m_addPatchButton, &QPushButton::clicked, this, &PipvelPatchWidget::addPatchDevice);
}

// Starts the cascade: reads the library's index, fills the manufacturer box and selects the first
// entry, which in turn loads its types.
void PipvelPatchWidget::loadManufacturers()
{
    const std::optional<QString> path =
        Preferences::instance()->getLampLibraryPath(QStringLiteral("device_library/list.xml"));
    if (!path)
        return;
    LampXmlReader reader;
    // The list is emptied only once the file has proved to be a manufacturer list. The reader then
    // steps from entry to entry, and -1 marks the end; the name and location getters refer to the
    // entry it stands on.
    if (reader.load(*path) == LampXmlKind::ManufacturerList) {
        m_manufacturers.clear();
        while (reader.nextManufacturer() != -1) {
            const QString location = reader.manufacturerLocation();
            if (acceptLocation(*path, location, "manufacturer"))
                m_manufacturers << NamedLocation(reader.manufacturerName(), location);
        }
    }
    m_manufacturerBox->clear();
    sortNamedLocations(m_manufacturers);
    for (const NamedLocation& manufacturer : qAsConst(m_manufacturers))
        m_manufacturerBox->addItem(manufacturer.first);
    // The row has to be set before the call below, because typeSelectionChanged takes the
    // manufacturer from the box's current row. With no manufacturers the box stays at -1 and the
    // call returns at its range check.
    m_manufacturerBox->setCurrentIndex(0);
    manufacturerSelectionChanged(0);
}

void PipvelPatchWidget::manufacturerSelectionChanged(int index)
{
    // Stored before the range check, so the value may lie outside the list, for example 0 when the
    // library is empty. Code that uses it as an index has to check it against the list's size
    // first.
    m_selectedManufacturer = index;
    if (m_manufacturers.isEmpty() || index < 0 || index >= m_manufacturers.size())
        return;
    // The location brings its own slash: "acme/" gives "device_library/acme/list.xml".
    const std::optional<QString> path = Preferences::instance()->getLampLibraryPath(
        QStringLiteral("device_library/%1list.xml").arg(m_manufacturers.at(index).second));
    if (!path)
        return;
    LampXmlReader reader;
    if (reader.load(*path) == LampXmlKind::TypeList) {
        m_types.clear();
        while (reader.nextType() != -1) {
            const QString location = reader.typeLocation();
            if (acceptLocation(*path, location, "type"))
                m_types << NamedLocation(reader.typeName(), location);
        }
    }
    sortNamedLocations(m_types);
    m_typeBox->clear();
    for (const NamedLocation& type : qAsConst(m_types))
        m_typeBox->addItem(type.first);
    // As with the manufacturers, nothing is emitted for a selection made in code, so the first
    // type is loaded by an explicit call.
    m_typeBox->setCurrentIndex(0);
    typeSelectionChanged(0);
}

// The tab is created without a parent because addTab hands it to the tab widget. Tabs have to be
// appended in the order of the patch groups, since patchAddedDevices collects them by tab index.
void PipvelPatchWidget::appendPatchTab(int footprint, bool startsGroup, const QString& name)
{
    auto* tab = new PipvelPatchTabWidget(footprint, startsGroup, m_protocols);
    m_tabs->addTab(tab, name.isEmpty() ? QStringLiteral("undefined") : name);
}

// Puts a message where the patch tabs would be. The page is a plain label, so it contributes no
// group when the tabs are read for patching.
void PipvelPatchWidget::appendNoticePage(const QString& text, const QString& title)
{
    auto* notice = new QLabel(text);
    notice->setObjectName(QStringLiteral("refusalLabel"));
    notice->setWordWrap(true);
    notice->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    notice->setMargin(4);
    // Lets the user select and copy the text, such as the path of a refused file.
    notice->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long path must not widen the dock.
    notice->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_tabs->addTab(notice, title);
}

// Rebuilds the tabs and the preview for the type in the given row. The early returns come before
// the first page is removed, so a row out of range or a missing library path leaves the present
// tabs in place.
void PipvelPatchWidget::typeSelectionChanged(int index)
{
    const int manufacturerRow = m_manufacturerBox->currentIndex();
    if (manufacturerRow < 0 || manufacturerRow >= m_manufacturers.size() || index < 0 ||
        index >= m_types.size())
        return;
    // Both locations end in a slash and join without a separator: "acme/" and "spot/" give
    // "device_library/acme/spot/".
    const std::optional<QString> directory = Preferences::instance()->getLampLibraryPath(
        QStringLiteral("device_library/%1%2/")
            .arg(m_manufacturers.at(manufacturerRow).second, m_types.at(index).second));
    if (!directory)
        return;
    // Locations end in "/": the folder is cleaned so that the type keeps one path, the same as a
    // project names it.
    const QString folder = QDir::cleanPath(*directory) + QLatin1Char('/');
    // Kept as a member because addToSchedule later uses this path for the type and for each
    // fixture it adds.
    m_typePath = folder + QStringLiteral("main.xml");
    // A file that can't be read (missing, not well-formed) gets the "Refused" page that says why; a
    // document of another kind leaves the tabs as they are.
    LampXmlReader reader;
    const LampXmlKind kind = reader.load(m_typePath);
    if (kind != LampXmlKind::MainDevice && kind != LampXmlKind::NoLampXml)
        return;

    // A shown tab widget lays out every tab again at each insertion and removal: a type of
    // thousands of groups is built with it hidden and laid out once.
    const bool wasHidden = m_tabs->isHidden();
    m_tabs->hide();
    // From the last page on, so that the current page stays and no other one is shown.
    for (int i = m_tabs->count() - 1; i >= 0; --i) {
        // The page is fetched before its tab goes, since afterwards the index refers to another
        // page or to none. removeTab only takes the page out without destroying it, so it is
        // deleted here.
        QWidget* page = m_tabs->widget(i);
        m_tabs->removeTab(i);
        delete page;
    }
    // The type is read as Add reads it, nested parts and bounds included: a type Add would refuse
    // shows why at once, before a tab is made for any of its groups, and a type it would take
    // shows a tab for each patch group, or says why it has none.
    QString cause;
    // The manufacturer's name goes along with the path, as it does when adding. An index out of
    // range gives an empty name instead of reading past the list.
    const QString manufacturer =
        m_selectedManufacturer >= 0 && m_selectedManufacturer < m_manufacturers.size()
            ? m_manufacturers.at(m_selectedManufacturer).first
            : QString();
    // A null result means the type was refused, and the cause then holds the reason if one was
    // given. The groups may be asked for only with a type present, so a refusal goes on with an
    // empty list and makes no tabs.
    const LampType* type = m_show.insertLampType(manufacturer, m_typePath, QString(), &cause);
    const QList<LampType::PatchGroup> groups =
        type ? m_show.patchGroups(type) : QList<LampType::PatchGroup>();
    // Three outcomes are told apart: a refused type gets a page with the cause, or a general text
    // if the cause is empty; a type without groups gets a page saying why; otherwise the loop
    // below adds one tab for each group.
    if (!type) {
        appendNoticePage(cause.isEmpty() ? tr("Unable to add device type %1").arg(m_typePath) : cause,
                         tr("Refused"));
    } else if (groups.isEmpty()) {
        appendNoticePage(ShowData::noPatchGroupCause(*type, m_typePath), tr("No patch group"));
    }
    for (const LampType::PatchGroup& group : groups)
        appendPatchTab(group.footprint, group.startsGroup, group.name);
    if (m_tabs->count() > 0)
        m_tabs->setCurrentIndex(0);
    m_tabs->setHidden(wasHidden);

    const QImage picture = FixtureThumbnail::load(folder + QStringLiteral("thumb.png"));
    if (!picture.isNull()) {
        m_thumb->setPixmap(QPixmap::fromImage(picture));
    } else {
        // Setting a text also removes the picture of the type shown before.
        m_thumb->setText(tr("No preview"));
    }
}

// Adds the fixtures without patching them. The wait cursor set here is restored exactly once at
// the end, so addToSchedule must return with the same number of override cursors as it was called
// with.
void PipvelPatchWidget::addDevices()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_addedIds.clear();
    addToSchedule();
    QApplication::restoreOverrideCursor();
}

void PipvelPatchWidget::addPatchDevice()
{
    qDebug().noquote() << "patching device...\n";
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The IDs are collected afresh for each click; without this, the fixtures of an earlier run
    // would be patched again.
    m_addedIds.clear();
    // Patching follows only a successful add. After a refusal the collected IDs may belong to
    // fixtures that were in the show before, and those must keep their patch.
    if (addToSchedule())
        patchAddedDevices();
    QApplication::restoreOverrideCursor();
}

// Adds the chosen range of IDs and returns false if it was refused. The checks run in order: IDs
// already taken, the type itself, then the size of the show. They all come before the first
// fixture is created, so a refusal never leaves part of the range in the schedule.
bool PipvelPatchWidget::addToSchedule()
{
    qDebug().noquote() << "adding to schedule...";
    const int first = m_startId->value();
    // The range includes both ends: a start of 5 and an amount of 3 give the IDs 5, 6 and 7.
    const int last = first + m_amount->value() - 1;
    QStringList report;
    // The loop runs to the end even after a clash, so the user sees the taken IDs together and not
    // one at each attempt.
    for (int id = first; id <= last; ++id) {
        m_addedIds << id;
        // A fixture the open could not take is named with why, as the schedule lists it.
        if (const KeptLampDevices::Device* kept = m_show.kept().device(id))
            report << tr("Device ID %1 already used in device schedule by a fixture that was not loaded: %2")
                          .arg(id)
                          .arg(kept->reason);
        else if (m_show.isLampDeviceIdInUse(id))
            report << tr("Device ID %1 already used in device schedule").arg(id);
    }
    if (!report.isEmpty()) {
        // The wait cursor would cover the message box as well, so it is lifted while the box is
        // open. It is set again afterwards because the caller restores it once more; the other
        // messages below follow the same pattern.
        QApplication::restoreOverrideCursor();
        ScreenMessageBox::critical(this, tr("Critical Error"), ListText::cut(report).join(QLatin1Char('\n')));
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return false;
    }
    qDebug().noquote() << "Adding following Device as type: " + m_typePath;
    // Without a valid manufacturer there is no name to register the type under, so nothing is
    // added.
    if (m_selectedManufacturer < 0 || m_selectedManufacturer >= m_manufacturers.size())
        return false;
    QString cause;
    // The same call that built the tabs, made again to get the type for the size check. It can
    // still fail here, for instance if the file has changed since the type was selected.
    const LampType* type = m_show.insertLampType(m_manufacturers.at(m_selectedManufacturer).first, m_typePath,
                                                 QString(), &cause);
    if (!type) {
        qDebug().noquote() << "Unable to add device type " + m_typePath;
        QApplication::restoreOverrideCursor();
        // The cause names the type's file itself when it is the type refused: the path once.
        QString text = cause.contains(m_typePath) ? tr("Unable to add device type:")
                                                  : tr("Unable to add device type %1").arg(m_typePath);
        if (!cause.isEmpty())
            text += QLatin1Char('\n') + cause;
        ScreenMessageBox::critical(this, tr("Critical Error"), text);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return false;
    }
    qDebug().noquote() << "Succeeded adding type: " + m_typePath;
    // The whole range is tested at once, before any of it is added. The count is made in 64 bits
    // and includes both ends, so 5 to 7 counts as 3.
    if (!m_show.fitsShow(type, qint64(last) - first + 1)) {
        QApplication::restoreOverrideCursor();
        const int count = last - first + 1;
        // The count goes to tr so that it can choose the singular or plural form for %n. The
        // numbered places are filled afterwards in a single arg call, so a type name containing
        // "%2" stays as it is.
        const QString text =
            tr("Adding %n fixtures of the type %1 would take the show past %2 parts or %3 DMX "
               "channels; nothing is added.",
               nullptr, count)
                .arg(type->name(), QString::number(ShowData::maxShowParts),
                     QString::number(ShowData::maxShowChannels));
        ScreenMessageBox::critical(this, tr("Critical Error"), text);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return false;
    }
    for (int id = first; id <= last; ++id) {
        // A result of 0 means the fixture was not added. That is written to the log, and the loop
        // goes on with the next ID.
        const int added = m_show.addLampDevice(m_typePath, id, nullptr, false);
        qDebug().noquote() << (added != 0 ? QStringLiteral("Succeeded to add device ")
                                          : QStringLiteral("Unable to add device ")) +
                                  QString::number(id) + QStringLiteral(" as ") + m_typePath;
    }
    return true;
}

// Patches the fixtures just added, using the start values from the tabs. It relies on m_addedIds
// as filled by addToSchedule and on the tabs still belonging to the type that was added.
void PipvelPatchWidget::patchAddedDevices()
{
    QList<LampPatchGroup> groups;
    for (int i = 0; i < m_tabs->count(); ++i) {
        // The cast gives null for a notice page, which is skipped. A type without patch groups
        // therefore hands over an empty list.
        if (auto* tab = qobject_cast<PipvelPatchTabWidget*>(m_tabs->widget(i))) {
            // Reading the values creates no controls. A tab that was never opened gives its
            // defaults: the initial universe, channel 1 and a step equal to the footprint, so a
            // footprint of 16 gives a step of 16.
            groups << LampPatchGroup{quint64(tab->universeKey()), tab->channel(), tab->align(),
                                     tab->footprint(), tab->startsGroup()};
            qDebug().nospace() << "QPair(" << tab->universeKey() << "," << tab->channel() << ")";
        }
    }
    // An empty text means there is no refusal to report. Otherwise the message adds that the
    // fixtures remain in the schedule, since nothing here removes them again.
    const QString text = LampPatchRefusalText::sections(m_show.patchLampDevices(m_addedIds, groups));
    if (!text.isEmpty()) {
        QApplication::restoreOverrideCursor();
        ScreenMessageBox::critical(this, tr("Critical Error"),
                                   text + tr("\nDevices are added to schedule but left unpatched."));
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
}
