/*
 * Builds the tool row and the 512 channel cells of one universe and keeps both in step with it.
 * Levels are pulled: a timer tick or the universe's levelsUpdated signal reaches
 * refreshTimedOut(), and syncLevels() then takes the set of changed channels and updates just
 * those cells. Tool row signals go to slots that pass a mode on to every cell or place the cells
 * again through layoutChannels(). The cells share one style, which points to the view's
 * preferences. After detach() the universe pointer is null and syncing does nothing.
 */
#include "UniverseDmxView.h"

#include "ArtNetUniverseItem.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QGLWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QOpenGLContext>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <QtAlgorithms>

UniverseDmxView::UniverseDmxView(ArtNetUniverseItem* item, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), m_item(item)
{
    setObjectName(QStringLiteral("UniverseDmxView"));
    m_preferences = DmxViewPreferences::read();
    // The cells reach the preferences through this pointer, so later changes are assigned into the
    // same m_preferences object rather than replacing it with another.
    m_style.preferences = &m_preferences;
    m_style.valueTexts = item ? item->valueTexts() : nullptr;
    const QString family = QApplication::font().family();
    m_style.font9 = QFont(family, 9);
    m_style.font7 = QFont(family, 7);
    m_style.measureTexts();

    // Tool row.
    m_offsetLabel = new QLabel(tr("Offset:"), this);
    m_offsetBox = new QSpinBox(this);
    m_offsetBox->setObjectName(QStringLiteral("offsetBox"));
    m_offsetBox->setRange(0, 511);
    m_offsetBox->setValue(0);
    m_alignLabel = new QLabel(tr("Align:"), this);
    m_alignBox = new QSpinBox(this);
    m_alignBox->setObjectName(QStringLiteral("alignBox"));
    // The minimum of 1 matters, since layoutChannels() divides by this value.
    m_alignBox->setRange(1, 511);
    m_alignBox->setValue(12);
    m_modeLabel = new QLabel(tr("Mode:"), this);
    m_modeBox = new QComboBox(this);
    m_modeBox->setObjectName(QStringLiteral("modeBox"));
    // The position in this list is the mode number that setViewMode() hands to the cells, so the
    // order of the entries must not change on its own.
    m_modeBox->addItem(tr("Decimal"));
    m_modeBox->addItem(tr("Hexadecimal"));
    m_modeBox->addItem(tr("Percent"));
    m_coloursLabel = new QLabel(tr("Colours:"), this);
    m_coloursBox = new QCheckBox(this);
    m_coloursBox->setObjectName(QStringLiteral("coloursBox"));
    m_barsLabel = new QLabel(tr("Bars:"), this);
    m_barsBox = new QCheckBox(this);
    m_barsBox->setObjectName(QStringLiteral("barsBox"));
    m_barsBox->setChecked(true);
    m_flickerLabel = new QLabel(tr("Flicker"), this);
    m_flickerBox = new QCheckBox(this);
    m_flickerBox->setObjectName(QStringLiteral("flickerBox"));

    m_topRow = new QHBoxLayout;
    m_topRow->setContentsMargins(3, 3, 3, 0);
    m_topRow->setSpacing(6);
    m_topRow->addWidget(m_modeLabel);
    m_topRow->addWidget(m_modeBox);
    m_topRow->addWidget(m_flickerLabel);
    m_topRow->addWidget(m_flickerBox);
    m_topRow->addStretch();
    m_topRow->addWidget(m_offsetLabel);
    m_topRow->addWidget(m_offsetBox);
    m_topRow->addWidget(m_alignLabel);
    m_topRow->addWidget(m_alignBox);
    m_topRow->addWidget(m_barsLabel);
    m_topRow->addWidget(m_barsBox);
    m_topRow->addWidget(m_coloursLabel);
    m_topRow->addWidget(m_coloursBox);

    // The scene with one cell per channel.
    m_scene = new QGraphicsScene(this);
    m_scene->setBackgroundBrush(QColor(102, 102, 102));
    m_scene->setFont(QFont(family, 10));
    m_bars.reserve(ArtNetUniverseItem::Channels);
    for (int channel = 1; channel <= ArtNetUniverseItem::Channels; ++channel) {
        auto* bar = new ChannelBarLevel(&m_style, channel, this);
        if (item) {
            // Cells count channels from 1, the universe from 0.
            bar->setDeviceId(item->deviceId(channel - 1));
            bar->setFunctionText(item->functionText(channel - 1));
        }
        m_scene->addItem(bar);
        m_bars.append(bar);
    }

    m_graphicsView = new QGraphicsView(m_scene, this);
    m_graphicsView->setObjectName(QStringLiteral("graphicsView"));
    m_graphicsView->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Many small cells change at once; one bounding repaint beats a region of hundreds. Cells
    // restore the painter themselves and draw no antialiased edges.
    m_graphicsView->setViewportUpdateMode(QGraphicsView::SmartViewportUpdate);
    m_graphicsView->setOptimizationFlags(QGraphicsView::DontSavePainterState |
                                         QGraphicsView::DontAdjustForAntialiasing);
    if (m_preferences.openGL)
        setupOpenGL();

    // Set before the signals are connected, so no slot runs for these values; the loop further
    // down passes the bar mode to the cells instead.
    m_barsBox->setChecked(m_preferences.showBars);
    m_alignBox->setValue(m_preferences.alignVal);
    m_offsetBox->setValue(m_preferences.offsetVal);

    layoutChannels();
    m_mainLayout = new QVBoxLayout(this);
    m_mainLayout->setSpacing(4);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->addLayout(m_topRow);
    m_mainLayout->addWidget(m_graphicsView);

    connect(m_offsetBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &UniverseDmxView::offsetChanged);
    connect(m_alignBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &UniverseDmxView::alignChanged);
    // activated is emitted for a choice made by the user, not for an index set from code.
    connect(m_modeBox, QOverload<int>::of(&QComboBox::activated), this, &UniverseDmxView::setViewMode);
    connect(m_barsBox, &QCheckBox::stateChanged, this, &UniverseDmxView::setViewGraph);
    connect(m_coloursBox, &QCheckBox::stateChanged, this, &UniverseDmxView::setViewColor);
    connect(m_flickerBox, &QCheckBox::stateChanged, this, &UniverseDmxView::flickerStateChanged);

    const bool bars = m_barsBox->isChecked();
    const bool colours = m_coloursBox->isChecked();
    for (ChannelBarLevel* bar : qAsConst(m_bars)) {
        bar->setBarMode(bars);
        bar->setColourMode(colours);
        bar->setShowFunction(m_preferences.showFunction);
    }
    // Placed a second time because layoutChannels() takes the cell size from boundingRect(), which
    // may depend on the modes just set.
    layoutChannels();

    if (item) {
        connect(item, &ArtNetUniverseItem::coloursChanged, this, &UniverseDmxView::applyColourPreferences);
        connect(item, &ArtNetUniverseItem::showFunctionChanged, this,
                &UniverseDmxView::applyShowFunctionPreference);
        connect(item, &ArtNetUniverseItem::refreshPreferencesChanged, this,
                &UniverseDmxView::applyRefreshPreferences);
        // QObject clears its QPointers before it emits destroyed, so m_item is already null when
        // detach() runs from here and only the timer is left to stop.
        connect(item, &QObject::destroyed, this, &UniverseDmxView::detach);
    }

    m_refreshTimer = new QTimer(this);
    // Needs the timer made just above, and picks the one source that will drive the refreshes.
    applyRefreshPreferences();
}

// Takes this view out of the universe, so that item->view() does not keep pointing to a deleted
// widget and openDmxView() can make a new one.
UniverseDmxView::~UniverseDmxView()
{
    detach();
}

UniverseDmxView* UniverseDmxView::openDmxView(ArtNetUniverseItem* item)
{
    if (!item)
        return nullptr;
    if (auto* existing = qobject_cast<QWidget*>(item->view())) {
        // Once docked, the dock window (the view's grandparent) is what has to come back.
        QWidget* holder = existing;
        // With a single ancestor that parent is shown, and without a parent the view itself.
        if (QWidget* parent = existing->parentWidget())
            holder = parent->parentWidget() ? parent->parentWidget() : parent;
        holder->show();
        holder->raise();
        return nullptr;
    }
    auto* view = new UniverseDmxView(item);
    view->setWindowTitle(
        QStringLiteral("%1 :: universe %2").arg(item->sourceAddress().toString()).arg(item->universe()));
    // Connected here and not in the constructor: whoever creates a view directly has to connect
    // these two signals for the flicker box to reach the universe.
    connect(view, &UniverseDmxView::captureStarted, item, &ArtNetUniverseItem::handleCaptureStarted);
    connect(view, &UniverseDmxView::captureStopped, item, &ArtNetUniverseItem::handleCaptureStopped);
    item->setView(view);
    // Called directly, since refreshTimedOut() would skip a view that is not visible yet.
    view->syncLevels();
    return view;
}

void UniverseDmxView::setupOpenGL()
{
    // Only hand the view a GL viewport when a context can really be made here; a remote or
    // virtual display without GL keeps the normal viewport.
    QOpenGLContext probe;
    if (!probe.create()) {
        qDebug() << "no OpenGL context available, using the normal viewport";
        return;
    }
    auto* viewport = new QGLWidget(QGLFormat(QGL::SampleBuffers));
    if (!viewport->isValid()) {
        qDebug() << "OpenGL viewport not valid, using the normal viewport";
        // Still owned here, because only setViewport() passes the widget on to the graphics view.
        delete viewport;
        return;
    }
    m_graphicsView->setViewport(viewport);
    m_usesOpenGL = true;
}

// Places each cell by a running number c, with column (c - 1) % al and row (c - 1) / al. With
// offset 5 and align 12, channels 1 to 5 stay in row 0; channel 6 becomes 6 + 12 - 5 = 13, which
// is column 0 of row 1, and the later channels follow on from there.
void UniverseDmxView::layoutChannels()
{
    if (m_bars.isEmpty())
        return;
    const int off = m_offsetBox->value();
    const int al = m_alignBox->value();
    const QRectF cell = m_bars.first()->boundingRect();
    const qreal w = cell.width();
    const qreal h = cell.height();
    for (ChannelBarLevel* bar : qAsConst(m_bars)) {
        int c = bar->channel();
        // The channels after the first `off` ones start on a new row.
        if (off > 0 && off < c)
            c = c + al - (off % al);
        bar->setPos(((c - 1) % al) * w, ((c - 1) / al) * h);
    }
    // Align 12 gives 42 + 1 = 43 rows, enough for channel 512 in row 511 / 12 = 42. The gap left
    // by an offset can push the last channels one row further: with offset 5 channel 512 gets
    // number 519 and lands in row 43, the 44th.
    m_layoutRows = 512 / al + 1 + (off > 0 ? 1 : 0);
    const QRectF rect(0, -h, w * al, m_layoutRows * h);
    m_scene->setSceneRect(rect);
    m_scene->update(rect);
}

void UniverseDmxView::applyRefreshPreferences()
{
    m_preferences.refreshSync = DmxViewPreferences::readBool("refreshSync");
    m_preferences.refreshFps = DmxViewPreferences::readInt("refreshFps");
    m_refreshTimer->setInterval(m_preferences.refreshInterval());
    // Both sources are disconnected before one is chosen, so changing the preference never leaves
    // the timer and the packet signal refreshing side by side.
    disconnect(m_refreshTimer, &QTimer::timeout, this, &UniverseDmxView::refreshTimedOut);
    if (m_item)
        disconnect(m_item, &ArtNetUniverseItem::levelsUpdated, this, &UniverseDmxView::refreshTimedOut);
    if (!m_item) {
        m_refreshTimer->stop();
        return;
    }
    if (m_preferences.refreshSync) {
        // The universe announces every packet; a timer would only wake up for nothing.
        connect(m_item, &ArtNetUniverseItem::levelsUpdated, this, &UniverseDmxView::refreshTimedOut,
                Qt::UniqueConnection);
        m_refreshTimer->stop();
    } else {
        connect(m_refreshTimer, &QTimer::timeout, this, &UniverseDmxView::refreshTimedOut,
                Qt::UniqueConnection);
        m_refreshTimer->start();
    }
}

// May run more than once, from a caller, from the destroyed signal and from the destructor; the
// null checks make a repeated call harmless.
void UniverseDmxView::detach()
{
    if (m_refreshTimer)
        m_refreshTimer->stop();
    if (m_item) {
        // Removes every connection from the universe to this view, whichever signal it came from.
        disconnect(m_item, nullptr, this, nullptr);
        // Only this view's own registration is cleared; if the universe has meanwhile been given
        // another view, that one stays.
        if (m_item->view() == this)
            m_item->setView(nullptr);
    }
    m_item = nullptr;
}

void UniverseDmxView::setChannelFlicker(int channel, bool on)
{
    if (m_item)
        m_item->setChannelFlicker(channel - 1, on);
    // Brings any change this causes into the cells now instead of at the next refresh.
    syncLevels();
}

// Walks the changed set one 64-bit word at a time and visits only the bits that are set. Bit 3 of
// word 1 gives index 64 + 3 = 67, which is the cell of channel 68. A cell is repainted only when
// its syncLevel() returns true.
void UniverseDmxView::syncLevels()
{
    if (!m_item || !m_item->tracksLevels())
        return;
    // Only the channels that changed since the last refresh are looked at.
    const ArtNetUniverseItem::ChannelSet changed = m_item->takeChangedChannels();
    for (size_t word = 0; word < changed.size(); ++word) {
        quint64 bits = changed[word];
        while (bits) {
            const int i = int(word * 64) + qCountTrailingZeroBits(bits);
            // Clears the lowest set bit, for example binary 1100 becomes 1000, so the loop runs
            // once per changed channel and ends at zero.
            bits &= bits - 1;
            if (m_bars.at(i)->syncLevel(m_item->channelLevel(i), m_item->isHighlighted(i)))
                m_bars.at(i)->update();
        }
    }
}

// Keeps offset plus align at 512 or less by lowering the other box. Offset 505 leaves room for 7,
// so an align of 12 becomes 7. That calls alignChanged(7), which finds 505 within its own limit of
// 505 and changes nothing back, so the two slots cannot chase each other.
void UniverseDmxView::offsetChanged(int value)
{
    if (m_alignBox->value() > 512 - value)
        m_alignBox->setValue(512 - value);
    layoutChannels();
}

// The mirror of offsetChanged(): the value just entered wins and the offset gives way. Align 500
// turns an offset of 20 into 12.
void UniverseDmxView::alignChanged(int value)
{
    if (m_offsetBox->value() > 512 - value)
        m_offsetBox->setValue(512 - value);
    layoutChannels();
}

void UniverseDmxView::setViewMode(int mode)
{
    for (ChannelBarLevel* bar : qAsConst(m_bars))
        bar->setDisplayMode(mode);
}

void UniverseDmxView::setViewColor(int state)
{
    for (ChannelBarLevel* bar : qAsConst(m_bars))
        bar->setColourMode(state == Qt::Checked);
}

void UniverseDmxView::setViewGraph(int state)
{
    for (ChannelBarLevel* bar : qAsConst(m_bars))
        bar->setBarMode(state == Qt::Checked);
    layoutChannels();
}

// The signal goes out first: a directly connected universe has then handled the start or stop
// before syncLevels() reads its state.
void UniverseDmxView::flickerStateChanged(int state)
{
    if (state == Qt::Checked)
        emit captureStarted();
    else if (state == Qt::Unchecked)
        emit captureStopped();
    syncLevels();
}

void UniverseDmxView::refreshTimedOut()
{
    // A closed (hidden) dock costs nothing; the changes wait for it in the universe.
    if (isVisible())
        syncLevels();
}

// Replaces all preferences in the object the cells already point to, then has each cell update its
// colours. The timer keeps its present interval until applyRefreshPreferences() runs.
void UniverseDmxView::applyColourPreferences()
{
    m_preferences = DmxViewPreferences::read();
    for (ChannelBarLevel* bar : qAsConst(m_bars))
        bar->updateColours();
    m_scene->update();
}

void UniverseDmxView::applyShowFunctionPreference()
{
    m_preferences.showFunction = DmxViewPreferences::readBool("showFunction");
    for (ChannelBarLevel* bar : qAsConst(m_bars))
        bar->setShowFunction(m_preferences.showFunction);
    // The cells are placed again in case showing the function text changes their size.
    layoutChannels();
    m_scene->update();
}
