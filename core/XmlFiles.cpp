#include "XmlFiles.h"

#include "Preferences.h"

#include <QDebug>
#include <QFile>
#include <QSaveFile>

namespace XmlFiles {

bool load(const QString& path, const QString& rootName, const char* loaderName, QDomDocument& document)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (!document.setContent(&file))
        return false;
    const QDomElement root = document.documentElement();
    if (root.tagName() != rootName) {
        qWarning().noquote()
            << QStringLiteral("%1: invalid root element: %2").arg(QLatin1String(loaderName), root.tagName());
        return false;
    }
    return true;
}

QDomElement createRoot(QDomDocument& document, const QString& rootName, bool withProjectName)
{
    document.appendChild(document.createProcessingInstruction(
        QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"utf-8\"")));
    QDomElement root = document.createElement(rootName);
    if (withProjectName) {
        const QVariant name = Preferences::instance()->getPref(
            QStringLiteral("General"), QStringLiteral("GeneralProjInfoPref"), QStringLiteral("projectName"));
        root.setAttribute(QStringLiteral("projectName"), name.toString());
    }
    document.appendChild(root);
    return root;
}

bool save(const QString& path, const QDomDocument& document, int indent)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning().noquote() << QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    const QByteArray bytes = document.toByteArray(indent);
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        qWarning().noquote() << QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace XmlFiles
