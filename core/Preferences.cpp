#include "Preferences.h"

#include "PreferenceDefaults.h"
#include "ProjectSettingKeys.h"
#include "ProjectSettingsFile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QStandardPaths>

namespace {
const QString lampLibraryGroup = QStringLiteral("Lamp library");
const QString lampLibraryKey = QStringLiteral("library_path_new");
const QString lampLibraryFullKey = QStringLiteral("Lamp library/library_path_new");
const QString updateServerKey = QStringLiteral("update_server");

Preferences::PagesFactory& pagesFactory()
{
    static Preferences::PagesFactory factory;
    return factory;
}

bool tornDown = false;

// Keys that belong to this machine or are secrets: never carried into or out
// of a project's settings file. A project that names the update server could
// make this machine install a library from anywhere.
bool isMachineOrSecretKey(const QString& key)
{
    if (key == lampLibraryFullKey || key == QLatin1String("MailAccountPref/password") ||
        key == lampLibraryGroup + QLatin1Char('/') + updateServerKey)
        return true;
    // "Network" holds the interface, address and MAC the program joined here.
    const QString top = key.section(QLatin1Char('/'), 0, 0);
    return top == QLatin1String("NodeLM") || top == QLatin1String("OrviNodeLM") ||
           top == QLatin1String("QuellonLM") || top == QLatin1String("Network");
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

namespace {
// The type a setting is held as: a page key's from the defaults table, any
// other key's from what the store holds; unknown for a key the program does
// not have.
int expectedType(const QString& key, const QSettings& application)
{
    const QString group = key.section(QLatin1Char('/'), 0, 0);
    const QString name = key.section(QLatin1Char('/'), 1);
    for (const PreferenceDefaults::Row* row : PreferenceDefaults::groupRows(group)) {
        if (row->key == name)
            return row->type();
    }
    const int toolType = ProjectSettingKeys::typeOf(group, name);
    if (toolType != QMetaType::UnknownType)
        return toolType;
    if (!application.contains(key))
        return QMetaType::UnknownType;
    return application.value(key).userType() == QMetaType::QColor ? int(QMetaType::QColor)
                                                                  : int(QMetaType::QString);
}

// Whether a value read from a project's file (text, a list of texts or a
// colour) is a value of that type.
bool hasType(const QVariant& value, int type)
{
    const bool colour = value.userType() == QMetaType::QColor;
    if (type == QMetaType::QColor || colour)
        return colour && type == QMetaType::QColor;
    const QString text = value.toString();
    bool ok = value.userType() == QMetaType::QString;
    switch (type) {
    case QMetaType::Bool:
        return ok && (text == QLatin1String("true") || text == QLatin1String("false") ||
                      text == QLatin1String("1") || text == QLatin1String("0"));
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        if (ok)
            text.toLongLong(&ok);
        return ok;
    default:
        return true;
    }
}

// Log file sequence numbers only ever grow: an older project must not make
// new logs reuse numbers already written.
bool keepsHigherSequenceNumber(const QString& key, const QSettings& target, const QVariant& value)
{
    return key == QLatin1String("RdmLogPref/logSequenceNo") && target.contains(key) &&
           target.value(key).toULongLong() > value.toULongLong();
}
} // namespace

void Preferences::copySettings(QSettings& target, const QSettings& source)
{
    const QStringList keys = source.allKeys();
    for (const QString& key : keys) {
        if (isMachineOrSecretKey(key) || keepsHigherSequenceNumber(key, target, source.value(key)))
            continue;
        target.setValue(key, source.value(key));
    }
}

bool Preferences::exportProjectSettings(const QString& path, QString* cause)
{
    const QSettings application;
    QMap<QString, QVariant> values;
    const QStringList keys = application.allKeys();
    for (const QString& key : keys) {
        if (!isMachineOrSecretKey(key))
            values.insert(key, application.value(key));
    }
    return ProjectSettingsFile::write(path, values, cause);
}

bool Preferences::importProjectSettings(const QString& path)
{
    QList<QPair<QString, QVariant>> values;
    if (!ProjectSettingsFile::read(path, &values))
        return false;
    QSettings application;
    for (const auto& entry : qAsConst(values)) {
        const QString& key = entry.first;
        const QVariant& value = entry.second;
        // The project to load at start is this machine's to record.
        if (isMachineOrSecretKey(key) || key == QLatin1String("EnvAuto/lastProjectFile"))
            continue;
        const int type = expectedType(key, application);
        if (type == QMetaType::UnknownType) {
            qDebug().noquote()
                << QStringLiteral("%1: %2 is no setting of this program; skipped").arg(path, key);
            continue;
        }
        if (!hasType(value, type)) {
            qDebug().noquote()
                << QStringLiteral("%1: %2 has not the type of the setting; skipped").arg(path, key);
            continue;
        }
        if (keepsHigherSequenceNumber(key, application, value))
            continue;
        application.setValue(key, value);
    }
    application.sync();
    return true;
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

QString Preferences::getLampLibraryUpdateServer()
{
    const QString stored = getPref(lampLibraryGroup, updateServerKey).toString().trimmed();
    if (!stored.isEmpty())
        return stored;
    return PreferenceDefaults::value(QString(), lampLibraryGroup, updateServerKey).toString();
}
