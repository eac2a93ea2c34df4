/*
 * Checks a custom PID file and loads it into a catalogue. Both entry points share one reader that
 * returns an empty string for a usable file and otherwise a translated reason. The check hands
 * that reason back to its caller, while the load shows it to the operator and leaves the catalogue
 * untouched.
 */
#include "RdmManCustomPid.h"

#include "OperatorWarning.h"
#include "RdmContainer.h"
#include "XmlFiles.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QDomDocument>

namespace {

// Parses the file into document; returns the cause when it cannot be used.
QString readCustomPidFile(const QString& path, QDomDocument& document)
{
    const XmlFiles::LoadResult result = XmlFiles::read(path, document);
    using Status = XmlFiles::LoadResult::Status;
    // Both texts go into one arg() call, so a path that itself contains "%2" is not filled in with
    // the cause.
    if (result.status == Status::Missing || result.status == Status::Unreadable)
        return QCoreApplication::translate("RdmManCustomPid", "The file %1 cannot be read: %2")
            .arg(QDir::toNativeSeparators(path), result.cause);
    if (result.status == Status::NotXml)
        return QCoreApplication::translate("RdmManCustomPid", "The file %1 is not valid XML: %2.")
            .arg(QDir::toNativeSeparators(path), result.cause);
    // Catches any other failed status, so the root element is examined only after a successful
    // read.
    if (!result)
        return QCoreApplication::translate("RdmManCustomPid", "The file %1 was not read: %2.")
            .arg(QDir::toNativeSeparators(path), result.cause);
    const QString root = document.documentElement().tagName();
    if (root != QLatin1String("RdmManCustomPid")) {
        qDebug().noquote() << QStringLiteral("loadRdmManCustomPid: invalid root element: %1").arg(root);
        return QCoreApplication::translate("RdmManCustomPid",
                                           "The file %1 holds no custom PIDs: its root element is \"%2\".")
            .arg(QDir::toNativeSeparators(path), root);
    }
    return QString();
}

} // namespace

namespace RdmManCustomPid {

QString checkFile(const QString& path)
{
    // The parsed document is dropped on return; loading parses the file again.
    QDomDocument document;
    return readCustomPidFile(path, document);
}

bool loadFile(const QString& path, RdmContainer& catalogue)
{
    QDomDocument document;
    const QString problem = readCustomPidFile(path, document);
    if (!problem.isEmpty()) {
        OperatorWarning::show(nullptr, QCoreApplication::translate("LoadRdmManCustomPid", "Load Custom PIDs"),
                              problem);
        return false;
    }
    const QDomElement root = document.documentElement();
    for (QDomElement section = root.firstChildElement(); !section.isNull();
         section = section.nextSiblingElement()) {
        // Each child of the root is offered to both readers whatever its tag, so choosing what to
        // take from a section is left to them.
        catalogue.readSupParams(section);
        catalogue.readSupParamDescrs(section);
    }
    // Reached for any file with the right root element, so one without sections is also noted and
    // returns true.
    catalogue.operatorEdits().note(
        QCoreApplication::translate("RdmManCustomPid", "custom PIDs loaded from %1")
            .arg(QDir::toNativeSeparators(path)));
    return true;
}

} // namespace RdmManCustomPid
