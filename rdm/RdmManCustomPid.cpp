#include "RdmManCustomPid.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>

QString checkRdmManCustomPidFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QCoreApplication::translate("RdmManCustomPid", "The file %1 cannot be read: %2")
            .arg(QDir::toNativeSeparators(path), file.errorString());
    QDomDocument document;
    QString error;
    int line = 0;
    if (!document.setContent(&file, &error, &line))
        return QCoreApplication::translate("RdmManCustomPid", "The file %1 is not valid XML (line %2: %3).")
            .arg(QDir::toNativeSeparators(path))
            .arg(line)
            .arg(error);
    const QString root = document.documentElement().tagName();
    if (root != QLatin1String("RdmManCustomPid"))
        return QCoreApplication::translate("RdmManCustomPid",
                                           "The file %1 holds no custom PIDs: its root element is \"%2\".")
            .arg(QDir::toNativeSeparators(path), root);
    return QString();
}
