#include "Preferences.h"

#include "PreferenceDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace {
const QString lampLibraryGroup = QStringLiteral("Lamp library");
const QString lampLibraryKey = QStringLiteral("library_path_new");
const QString lampLibraryFullKey = QStringLiteral("Lamp library/library_path_new");

Preferences::PagesFactory& pagesFactory()
{
    static Preferences::PagesFactory factory;
    return factory;
}

bool tornDown = false;

// Keys that belong to this machine or are secrets: never carried into or out
// of a project's settings file.
bool isMachineOrSecretKey(const QString& key)
{
    if (key == lampLibraryFullKey || key == QLatin1String("MailAccountPref/password"))
        return true;
    const QString top = key.section(QLatin1Char('/'), 0, 0);
    return top == QLatin1String("NodeLM") || top == QLatin1String("OrviNodeLM") ||
           top == QLatin1String("QuellonLM");
}
} // namespace

void Preferences::setPagesFactory(PagesFactory factory)
{
    pagesFactory() = std::move(factory);
}

Preferences* Preferences::instance()
{
    static Preferences preferences;
    return &preferences;
}

void Preferences::tearDown()
{
    tornDown = true;
    instance()->releaseDialog();
}

Preferences::Preferences()
{
    qRegisterMetaType<std::optional<QString>>("std::optional<QString>");
    createDialog();
    reload();
    // The dialog is a widget tree: it has to go before the application object.
    qAddPostRoutine([] {
        if (!tornDown)
            Preferences::tearDown();
    });
}

Preferences::~Preferences()
{
    releaseDialog();
}

void Preferences::releaseDialog()
{
    delete m_pages;
    m_pages = nullptr;
}

void Preferences::createDialog()
{
    releaseDialog();
    if (pagesFactory() && !tornDown)
        m_pages = pagesFactory()();
    // The dialog is a QObject as well; its change signal is passed on so that
    // listeners need not know the widget class.
    if (auto* source = dynamic_cast<QObject*>(m_pages))
        connect(source, SIGNAL(settingChanged()), this, SIGNAL(settingChanged()));
    if (m_pages)
        m_pages->saveAllSettings();
    reload();
}

void Preferences::reload()
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("EnvAuto"));
    m_lastProjectFile = settings.value(QStringLiteral("lastProjectFile"), QString()).toString();
    settings.endGroup();

    settings.beginGroup(lampLibraryGroup);
    if (settings.contains(lampLibraryKey)) {
        const QString raw = settings.value(lampLibraryKey).toString();
        const QString cleaned = QDir::cleanPath(raw);
        if (!m_lampLibraryPath || *m_lampLibraryPath != raw) {
            const std::optional<QString> old = m_lampLibraryPath;
            {
                QSettings writer;
                writer.beginGroup(lampLibraryGroup);
                writer.setValue(lampLibraryKey, cleaned);
                writer.endGroup();
            }
            m_lampLibraryPath = cleaned;
            emit lampLibraryPathChanged(old, m_lampLibraryPath);
        }
    }
    settings.endGroup();
}

void Preferences::changesApplied()
{
    reload();
}

PreferenceDialog* Preferences::dialog()
{
    return m_pages ? m_pages->dialog() : nullptr;
}

QVariant Preferences::getPref(const QString& item, const QString& group, const QString& key)
{
    if (m_pages)
        return m_pages->getPref(item, group, key);
    // Headless use (engines and models on their own): what the store holds,
    // else the default the page would hold. Nothing is written to the store.
    const QVariant stored = getPref(group, key);
    return stored.isValid() ? stored : PreferenceDefaults::value(item, group, key);
}

QVariant Preferences::getPref(const QString& group, const QString& key)
{
    QSettings settings;
    settings.beginGroup(group);
    const QVariant value = settings.value(key);
    settings.endGroup();
    return value;
}

void Preferences::setPref(const QString& group, const QString& key, const QVariant& value)
{
    {
        QSettings settings;
        settings.beginGroup(group);
        settings.setValue(key, value);
        settings.endGroup();
        settings.sync();
    }
    reload();
}

void Preferences::copySettings(QSettings& target, const QSettings& source)
{
    const QStringList keys = source.allKeys();
    for (const QString& key : keys) {
        if (isMachineOrSecretKey(key))
            continue;
        // Log file sequence numbers only ever grow: an older project must not
        // make new logs reuse numbers already written.
        if (key == QLatin1String("RdmLogPref/logSequenceNo") && target.contains(key) &&
            target.value(key).toULongLong() > source.value(key).toULongLong())
            continue;
        target.setValue(key, source.value(key));
    }
}

const QString& Preferences::getLastProjectFile()
{
    return m_lastProjectFile;
}

bool Preferences::isLampLibraryPathSet()
{
    return m_lampLibraryPath.has_value();
}

void Preferences::setLampLibraryPath(const QString& path)
{
    const QString cleaned = QDir::cleanPath(path);
    if (m_lampLibraryPath && *m_lampLibraryPath == path)
        return;
    const std::optional<QString> old = m_lampLibraryPath;
    {
        QSettings settings;
        settings.beginGroup(lampLibraryGroup);
        settings.setValue(lampLibraryKey, cleaned);
        settings.endGroup();
    }
    m_lampLibraryPath = cleaned;
    emit lampLibraryPathChanged(old, m_lampLibraryPath);
}

const std::optional<QString>& Preferences::getLampLibraryPath()
{
    return m_lampLibraryPath;
}

std::optional<QString> Preferences::getLampLibraryPath(const QString& fileName)
{
    if (!m_lampLibraryPath)
        return std::nullopt;
    return QDir::cleanPath(*m_lampLibraryPath) + QLatin1Char('/') + fileName;
}

QString Preferences::getDefaultLampLibraryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/lamplibrary");
}
