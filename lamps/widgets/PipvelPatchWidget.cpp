#include "PipvelPatchWidget.h"

#include "Preferences.h"

#include <QDir>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

PipvelPatchWidget::PipvelPatchWidget(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    setObjectName(QStringLiteral("PipvelPatchWidgetClass"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_location = new QLabel(this);
    m_location->setObjectName(QStringLiteral("libraryLocationLabel"));
    m_location->setTextFormat(Qt::PlainText);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("lampLibraryTree"));
    m_tree->setHeaderLabels({tr("Manufacturer / fixture"), tr("Mode")});
    layout->addWidget(m_location);
    layout->addWidget(m_tree);
    connect(Preferences::instance(), &Preferences::lampLibraryPathChanged, this,
            &PipvelPatchWidget::showLibraryLocation);
    showLibraryLocation();
}

void PipvelPatchWidget::showLibraryLocation()
{
    const std::optional<QString>& path = Preferences::instance()->getLampLibraryPath();
    m_location->setText(path ? tr("Library: %1").arg(QDir::toNativeSeparators(*path))
                             : tr("No fixture library"));
}
