/*
 * Builds the about box from a rich text, an icon beside it and a Close button below. The text
 * comes from a static method, so it can be had without creating a dialog. Its placeholders are not
 * numbered in reading order, so a change to the text has to be matched with the order of the arg
 * calls.
 */
#include "VersionDialog.h"

#include "BuildInfo.h"

#include <QDate>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>

VersionDialog::VersionDialog(QWidget* parent) : QDialog(parent)
{
    setWindowIcon(QIcon(QStringLiteral(":/window_icon/monitor_icon")));
    setWindowTitle(tr("About OrviNet Monitor"));
    // Drops the question mark button from the title bar and keeps the other window flags.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    m_layout = new QGridLayout(this);
    // Ties the dialog to the layout's size hint, so the user cannot resize it.
    m_layout->setSizeConstraint(QLayout::SetFixedSize);

    m_textLabel = new QLabel(aboutText(), this);
    m_textLabel->setTextFormat(Qt::RichText);
    m_textLabel->setWordWrap(true);
    m_textLabel->setOpenExternalLinks(true);
    m_textLabel->setTextInteractionFlags(Qt::TextBrowserInteraction);

    m_iconLabel = new QLabel(this);
    m_iconLabel->setPixmap(QPixmap(QStringLiteral(":/window_icon/monitor_icon")));

    m_buttonBox = new QDialogButtonBox(this);
    m_buttonBox->addButton(QDialogButtonBox::Close);
    // Close has the reject role, so the button box reports it through rejected and not accepted.
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    m_layout->addWidget(m_iconLabel, 0, 0, 1, 1);
    // The text takes rows 0 to 3 and columns 1 to 4, which leaves row 4 free for the buttons
    // across all five columns.
    m_layout->addWidget(m_textLabel, 0, 1, 4, 4);
    m_layout->addWidget(m_buttonBox, 4, 0, 1, 5);
}

QString VersionDialog::aboutText()
{
    const QString text =
        tr("<h3>OrviNet Monitor V %1 (%3 bit)</h3>Build %7 of %4 at %5"
           "<p>Copyright &copy; %2 %6. All rights reserved.</p>"
           "<p>This program monitors and configures lighting-control networks. It is provided as is, without "
           "warranty of any kind. Art-Net&trade; Designed by and Copyright Artistic Licence Holdings Ltd.</p>"
           "<p>This program uses Qt version %8 (running with Qt %9). Qt is licensed under the GNU Lesser "
           "General Public License version 3; see <a "
           "href=\"https://www.qt.io/licensing/\">qt.io/licensing</a>.</p>"
           "<p>Project archives are written with libzip, licensed under the BSD 3-clause licence.</p>");
    const QString maker =
        QStringLiteral("<a href=\"https://%1\">%2</a>")
            .arg(QLatin1String(BuildInfo::organisationDomain), QLatin1String(BuildInfo::organisationName));
    // A single arg fills the lowest placeholder left, so the version takes %1 and the year %2. The
    // last call fills %3 to %9 in one pass, in the order of its arguments, so a percent sign
    // inside one of those values is not taken for a placeholder.
    return text.arg(QLatin1String(BuildInfo::version))
        .arg(QDate::currentDate().year())
        .arg(QString::number(QSysInfo::WordSize), QStringLiteral(__DATE__), QStringLiteral(__TIME__), maker,
             QLatin1String(BuildInfo::buildTag), QLatin1String(BuildInfo::compiledQtVersion),
             QLatin1String(qVersion()));
}
