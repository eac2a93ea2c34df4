#include "LampLibraryInitializationDialog.h"

#include "Preferences.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QVBoxLayout>

LampLibraryInitializationDialog::LampLibraryInitializationDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LampLibraryInitializationDialog"));
    setWindowTitle(tr("Fixture library"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    const std::optional<QString>& path = Preferences::instance()->getLampLibraryPath();
    const QString where =
        QDir::toNativeSeparators(path ? *path : Preferences::instance()->getDefaultLampLibraryPath());
    m_text = new QLabel(tr("The fixture library is missing or incomplete in\n%1\n\n"
                           "Fixtures cannot be patched until a complete library is installed there.")
                            .arg(where),
                        this);
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(buttons);
}
