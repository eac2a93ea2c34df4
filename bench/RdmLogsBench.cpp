// rdm-bench --logs: what a snapshot's device logs cost with new files and with long ones. The long
// files are hard links of one generated log (disk space: 512 separate files of 100,000 entries
// would take gigabytes); every device still opens, checks and appends through its own name.
#include "RdmLogsBench.h"

#include "BenchSupport.h"
#include "RdmContainer.h"
#include "RdmDevice.h"
#include "RdmDeviceData.h"
#include "RdmSensor.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QSettings>
#include <QTemporaryDir>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const int TimedSnapshots = 5;

struct Snapshot
{
    double wallMs;
    double cpuMs;
};

// The device-log step of one snapshot: every device's entry, then its status messages go.
Snapshot snapshot(RdmDeviceData& registry, int* failures)
{
    QElapsedTimer wall;
    wall.start();
    const qint64 cpuStart = BenchSupport::cpuMicroseconds();
    for (RdmDevice* device : registry.deviceList()) {
        if (!registry.logRdmDevice(device))
            ++*failures;
        device->clearStatusMessages();
    }
    return {double(wall.nsecsElapsed()) / 1e6, double(BenchSupport::cpuMicroseconds() - cpuStart) / 1e3};
}

Snapshot median(std::vector<Snapshot> runs)
{
    std::sort(runs.begin(), runs.end(),
              [](const Snapshot& a, const Snapshot& b) { return a.wallMs < b.wallMs; });
    return runs[runs.size() / 2];
}

std::vector<Snapshot> timedSnapshots(RdmDeviceData& registry, int* failures)
{
    std::vector<Snapshot> runs;
    for (int i = 0; i < TimedSnapshots; ++i)
        runs.push_back(snapshot(registry, failures));
    return runs;
}

} // namespace

int runRdmLogsBench(int deviceCount, int entries)
{
    QTemporaryDir work;
    if (!work.isValid()) {
        std::fprintf(stderr, "rdm-bench: no temporary directory\n");
        return 1;
    }
    // One debug line per device and file would be measured too.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    // A private settings store: nothing of the user's is read or written.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, work.filePath(QStringLiteral("settings")));
    const QString logs = work.filePath(QStringLiteral("logs"));
    QSettings().setValue(QStringLiteral("RdmLogPref/storageLocation"), logs);
    QSettings().setValue(QStringLiteral("RdmLogPref/logSequenceNo"), 1);

    RdmContainer catalogue;
    RdmDeviceData registry;
    for (int index = 0; index < deviceCount; ++index) {
        const quint8 uid[6] = {0x7F, 0xF7, 0, 0, quint8(index >> 8), quint8(index)};
        const QString text = QStringLiteral("7f:f7:00:00:%1:%2")
                                 .arg(index >> 8, 2, 16, QLatin1Char('0'))
                                 .arg(index & 0xFF, 2, 16, QLatin1Char('0'));
        auto* device = new RdmDevice(nullptr, 1, quint16(index / 4), text, uid, nullptr, &catalogue);
        registry.addDevice(text, device);
        device->setModelId(0x2B);
        device->updateModelKey();
        device->replyReceived();
        device->setDevHours(quint32(1000 + index));
        device->setSensorCount(1);
        device->sensor(0)->update(21, 19, 35, 20);
    }
    catalogue.addSupportedParam(registry.deviceAt(0)->modelKey(), 0x0400);

    // New files: the first snapshot begins every file, the next ones append to short files.
    int failures = 0;
    const Snapshot newFiles = snapshot(registry, &failures);
    const Snapshot shortFiles = median(timedSnapshots(registry, &failures));

    // Long files: one log of the given length, linked under every device's name.
    QFile first(logs + QLatin1Char('/') + RdmDeviceData::logFileName(registry.deviceAt(0)));
    if (!first.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "rdm-bench: %s\n", qPrintable(first.errorString()));
        return 1;
    }
    const QByteArray sample = first.readAll();
    first.close();
    const int entryStart = sample.indexOf("\n <LogDev ") + 1;
    const int entryEnd = sample.indexOf(" <LogDev ", entryStart + 1);
    const QByteArray entry = sample.mid(entryStart, entryEnd - entryStart);
    const QString big = work.filePath(QStringLiteral("long.xml"));
    {
        QFile file(big);
        if (!file.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "rdm-bench: %s\n", qPrintable(file.errorString()));
            return 1;
        }
        file.write("<!DOCTYPE RdmDeviceLog>\n<RdmDevLog>\n");
        for (int i = 0; i < entries; ++i)
            file.write(entry);
        file.write("</RdmDevLog>\n");
    }
    const qint64 longSize = QFileInfo(big).size();
    QDir(logs).removeRecursively();
    QDir().mkpath(logs);
    for (RdmDevice* device : registry.deviceList()) {
        const QString name = logs + QLatin1Char('/') + RdmDeviceData::logFileName(device);
        if (::link(QFile::encodeName(big).constData(), QFile::encodeName(name).constData()) != 0) {
            std::perror("rdm-bench: link");
            return 1;
        }
    }
    const Snapshot longFirst = snapshot(registry, &failures);
    const Snapshot longFiles = median(timedSnapshots(registry, &failures));
    const qint64 grownSize = QFileInfo(big).size();

    std::printf("%d devices; a log entry of %d bytes; long logs of %d entries (%lld kB), grown to %lld kB; "
                "%d failed writes\n",
                deviceCount, int(entry.size()), entries, longSize / 1024, grownSize / 1024, failures);
    std::printf(
        "snapshot wall/cpu ms: new files %.1f/%.1f, short files %.1f/%.1f, long files first %.1f/%.1f, "
        "long files %.1f/%.1f (median of %d)\n",
        newFiles.wallMs, newFiles.cpuMs, shortFiles.wallMs, shortFiles.cpuMs, longFirst.wallMs,
        longFirst.cpuMs, longFiles.wallMs, longFiles.cpuMs, TimedSnapshots);
    std::printf("devices=%d entries_per_file=%d new_file_snapshot_ms=%.1f long_file_snapshot_ms=%.1f "
                "ratio=%.2f long_file_first_snapshot_ms=%.1f\n",
                deviceCount, entries, newFiles.wallMs, longFiles.wallMs, longFiles.wallMs / newFiles.wallMs,
                longFirst.wallMs);
    return failures == 0 ? 0 : 1;
}
