#include "OrviNodeReset.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {
const QRegularExpression& macPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9A-Fa-f]{2}(:[0-9A-Fa-f]{2}){5}$"));
    return pattern;
}
} // namespace

OrviNodeReset::OrviNodeReset(const QString& mac, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("OrviNodeResetClass"));
    setWindowTitle(tr("Reset orviNode"));
    m_macEdit = new QLineEdit(mac, this);
    m_macEdit->setObjectName(QStringLiteral("macLineEdit"));
    m_macEdit->setPlaceholderText(QStringLiteral("00:00:00:00:00:00"));
    m_resetButton = new QPushButton(tr("Reset"), this);
    m_resetButton->setObjectName(QStringLiteral("resetButton"));
    auto* form = new QFormLayout;
    form->addRow(tr("MAC address:"), m_macEdit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_resetButton);
    connect(m_macEdit, &QLineEdit::textChanged, this, &OrviNodeReset::macChanged);
    connect(m_resetButton, &QPushButton::clicked, this, &OrviNodeReset::requestReset);
    macChanged(mac);
}

void OrviNodeReset::macChanged(const QString& text)
{
    m_resetButton->setEnabled(macPattern().match(text.trimmed()).hasMatch());
}

void OrviNodeReset::requestReset()
{
    const QString mac = m_macEdit->text().trimmed();
    if (macPattern().match(mac).hasMatch())
        emit resetRequested(mac.toLower());
}
