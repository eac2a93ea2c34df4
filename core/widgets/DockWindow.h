#pragma once

#include <QDockWidget>

class DockTitleBar;
class QGridLayout;
class QSizeGrip;

// A tool window of the program: a dock with a lockable title bar, one content
// widget, a size grip while floating, and its geometry and lock kept in the
// settings per screen layout under its object name.
class DockWindow : public QDockWidget
{
    Q_OBJECT
public:
    // noScreenLayout: never read or write the settings. closeHides: the title
    // bar's close button hides the dock instead of closing it.
    explicit DockWindow(const QString& title, QWidget* parent = nullptr,
                        Qt::WindowFlags flags = Qt::WindowFlags(), bool noScreenLayout = false,
                        bool closeHides = true);
    ~DockWindow() override;

    void setContentWidget(QWidget* widget);
    QWidget* contentWidget() const { return m_contentWidget; }
    void setUnlocked(bool unlocked);
    DockTitleBar* dockTitleBar() const { return m_titleBar; }
    QSizeGrip* sizeGrip() const { return m_sizeGrip; }

    // The settings group of a dock's layout: "<object name>_ScreenLayout_<n>".
    static QString layoutGroup(const QString& objectName, int layout);

public slots:
    void loadScreenLayout(int layout);
    void saveScreenLayout(int layout);

public:
    // A floating dock is a tool window of the window it belongs to and stays above it.
    void setVisible(bool visible) override;

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private slots:
    void updateFloatingState();
    void restoreNamedLayout();

private:
    // Makes the window manager keep this floating dock above the window it belongs to.
    void keepAboveOwner();

    DockTitleBar* m_titleBar = nullptr;
    bool m_noScreenLayout = false;
    QSizeGrip* m_sizeGrip = nullptr;
    QWidget* m_container = nullptr;
    QGridLayout* m_grid = nullptr;
    QWidget* m_contentWidget = nullptr;
};
