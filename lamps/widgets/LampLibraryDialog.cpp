#include "LampLibraryDialog.h"

#include "LampLibrary.h"
#include "Preferences.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

LampLibraryDialog::LampLibraryDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LampLibraryDialog"));
    setWindowTitle(tr("Lamp Library Manager"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    const std::optional<QString>& path = Preferences::instance()->getLampLibraryPath();
    QString version = tr("not installed");
    if (path && isValidLampLibrary(*path)) {
        QFile file(QDir(*path).filePath(QStringLiteral("version.txt")));
        if (file.open(QIODevice::ReadOnly | QIODevice::Text))
            version = QString::fromUtf8(file.read(64)).trimmed();
    }
    m_pathLabel = new QLabel(path ? QDir::toNativeSeparators(*path) : tr("not set"), this);
    m_pathLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_versionLabel = new QLabel(version, this);
    // A path and the library's own version text: shown as they are.
    m_pathLabel->setTextFormat(Qt::PlainText);
    m_versionLabel->setTextFormat(Qt::PlainText);

    auto* form = new QFormLayout;
    form->addRow(tr("Location:"), m_pathLabel);
    form->addRow(tr("Version:"), m_versionLabel);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}
