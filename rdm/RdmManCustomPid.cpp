#include "RdmManCustomPid.h"

#include "XmlFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>

QString checkRdmManCustomPidFile(const QString& path)
{
    QDomDocument document;
    const XmlFiles::LoadResult result = XmlFiles::read(path, document);
    using Status = XmlFiles::LoadResult::Status;
    if (result.status == Status::Missing || result.status == Status::Unreadable)
        return QCoreApplication::translate("RdmManCustomPid", "The file %1 cannot be read: %2")
            .arg(QDir::toNativeSeparators(path), result.cause);
    if (result.status == Status::NotXml)
        return QCoreApplication::translate("RdmManCustomPid", "The file %1 is not valid XML: %2.")
            .arg(QDir::toNativeSeparators(path), result.cause);
    if (!result)
        return QCoreApplication::translate("RdmManCustomPid", "The file %1 was not read: %2.")
            .arg(QDir::toNativeSeparators(path), result.cause);
    const QString root = document.documentElement().tagName();
    if (root != QLatin1String("RdmManCustomPid"))
        return QCoreApplication::translate("RdmManCustomPid",
                                           "The file %1 holds no custom PIDs: its root element is \"%2\".")
            .arg(QDir::toNativeSeparators(path), root);
    return QString();
}
