// library-bench: the fixture library's install and index under their worst inputs, the way the
// library dialogs run them (off the window's thread), each in a process of its own so that each
// peak resident size is its own:
//   big       an archive holding a complete library and one stored file of --big-mb megabytes
//   entries   an archive of as many entries as a library may hold (LampLibraryInstaller::maxEntries)
//   refused   an archive of 100,000 entries, to be refused before anything is unpacked
//   index     the indexes of a library of --manufacturers manufacturers, one type each
// While a step runs, a 10 ms timer on the main thread measures the longest time that thread went
// without its events. No network is used. The last line reads
//   big_mb=… big_install_ms=… big_gui_gap_ms=… big_peak_rss_kb=… entries=… entries_install_ms=…
//   entries_gui_gap_ms=… entries_peak_rss_kb=… refused_entries=… refused_ms=… refused_peak_rss_kb=…
//   manufacturers=… index_ms=… index_gui_gap_ms=… index_peak_rss_kb=…
#include "LampLibraryGenerator.h"
#include "LampLibraryInstaller.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <zip.h>

namespace {

[[noreturn]] void usage(const char* message)
{
    std::fprintf(stderr,
                 "library-bench: %s\nusage: library-bench [--big-mb M] [--manufacturers N] [--dir D]\n",
                 message);
    std::exit(2);
}

long peakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The longest gap between two runs of the calling thread's events while it lives.
class Heartbeat
{
public:
    Heartbeat()
    {
        m_clock.start();
        QObject::connect(&m_timer, &QTimer::timeout, [this] { m_worst = qMax(m_worst, m_clock.restart()); });
        m_timer.start(10);
    }
    qint64 worstMs() const { return qMax(m_worst, m_clock.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_worst = 0;
};

// A small complete library: version, schemas, one manufacturer with one type.
bool writeLibrary(const QString& root, int manufacturers)
{
    bool ok = writeFile(root + "/version.txt", "2.1.0\n");
    for (const char* schema : {"main_device.xsd", "declarations.xsd", "device_description.xsd"})
        ok = ok &&
             writeFile(root + "/" + schema, "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"/>\n");
    for (int m = 0; ok && m < manufacturers; ++m) {
        const QString folder =
            QStringLiteral("%1/device_library/m%2").arg(root).arg(m, 5, 10, QLatin1Char('0'));
        ok = writeFile(folder + "/main.xml",
                       QStringLiteral("<Manufacturer Name=\"Maker %1\"/>\n").arg(m).toUtf8()) &&
             writeFile(
                 folder + "/t/main.xml",
                 "<MainDevice Name=\"Type\">\n <SubDevice Name=\"P\" XmlFile=\"p.xml\" Patch=\"true\"/>\n"
                 "</MainDevice>\n") &&
             writeFile(folder + "/t/p.xml", "<DeviceDescription/>\n");
    }
    return ok;
}

// A zip of the library tree at source, stored (not deflated), with extra tiny entries and, when
// bigFile is given, that file as one more entry. libzip writes the zip64 records that more than
// 65,535 entries need.
bool writeArchive(const QString& path, const QString& source, int extraEntries, const QString& bigFile)
{
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    const auto add = [archive](zip_source_t* data, const QString& name) {
        if (!data)
            return false;
        const zip_int64_t index = zip_file_add(archive, name.toUtf8().constData(), data, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(data);
            return false;
        }
        return zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0) == 0;
    };
    bool ok = true;
    QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories);
    while (ok && it.hasNext()) {
        const QString file = it.next();
        ok = add(zip_source_file(archive, QFile::encodeName(file).constData(), 0, -1),
                 QDir(source).relativeFilePath(file));
    }
    static const char one = 'x';
    for (int i = 0; ok && i < extraEntries; ++i)
        ok =
            add(zip_source_buffer(archive, &one, 1, 0), QStringLiteral("device_library/extra/%1.txt").arg(i));
    if (ok && !bigFile.isEmpty())
        ok = add(zip_source_file(archive, QFile::encodeName(bigFile).constData(), 0, -1),
                 QStringLiteral("device_library/big.bin"));
    if (!ok) {
        zip_discard(archive);
        return false;
    }
    return zip_close(archive) == 0;
}

// Runs work on a thread of its own while this thread runs its events; the wall time.
qint64 runOffThread(const std::function<void()>& work)
{
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    const std::unique_ptr<QThread> thread(QThread::create(work));
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec();
    thread->wait();
    return clock.elapsed();
}

struct Result
{
    qint64 ms = 0;
    qint64 gapMs = 0;
    bool ok = false;
    QString cause;
};

// Installs the archive into a fresh library directory the way the downloader does.
Result install(const QString& archive, const QString& library)
{
    Result result;
    Heartbeat heartbeat;
    result.ms = runOffThread([&] {
        result.ok = LampLibraryInstaller::install(archive, library, &result.cause,
                                                  [](quint64, quint64) { return true; });
    });
    result.gapMs = heartbeat.worstMs();
    return result;
}

// Writes what a case measures: the library tree and, but for "index", its archive.
int prepareCase(const QString& name, const QString& work, long bigMb, long manufacturers)
{
    const QString source = work + "/source";
    const QString archive = work + "/library.zip";
    if (!writeLibrary(source, name == "index" ? int(manufacturers) : 1)) {
        std::fprintf(stderr, "library-bench: cannot write the library under %s\n", qPrintable(work));
        return 1;
    }
    if (name == "index")
        return 0;
    QString bigFile;
    int extra = 0;
    const int libraryFiles = 7;
    if (name == "big") {
        bigFile = work + "/big.bin";
        QFile file(bigFile);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        QByteArray block(1024 * 1024, '\0');
        QRandomGenerator generator(3);
        for (long m = 0; m < bigMb; ++m) {
            generator.fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
            if (file.write(block) != block.size())
                return 1;
        }
    } else if (name == "entries") {
        extra = int(LampLibraryInstaller::maxEntries) - libraryFiles;
    } else if (name == "refused") {
        extra = 100000 - libraryFiles;
    }
    if (!writeArchive(archive, source, extra, bigFile)) {
        std::fprintf(stderr, "library-bench: cannot write the archive %s\n", qPrintable(archive));
        return 1;
    }
    if (!bigFile.isEmpty())
        QFile::remove(bigFile);
    return 0;
}

int runCase(const QString& name, const QString& work, long bigMb, long manufacturers)
{
    const QString source = work + "/source";
    const QString library = work + "/library";
    const QString archive = work + "/library.zip";
    if (!QDir().mkpath(library))
        return 1;
    if (name == "index") {
        LampLibraryGenerator generator;
        Heartbeat heartbeat;
        QElapsedTimer clock;
        clock.start();
        const bool ok = generator.generateInBackground(source);
        const qint64 ms = clock.elapsed();
        if (!ok) {
            std::fprintf(stderr, "library-bench: index failed: %s\n",
                         qPrintable(generator.lastError().value_or(QString())));
            return 1;
        }
        std::printf("manufacturers=%ld index_ms=%lld index_gui_gap_ms=%lld index_peak_rss_kb=%ld\n",
                    manufacturers, static_cast<long long>(ms), static_cast<long long>(heartbeat.worstMs()),
                    peakRssKb());
        return 0;
    }
    const Result result = install(archive, library);
    const bool expected = name == "refused" ? !result.ok : result.ok;
    if (!expected) {
        std::fprintf(stderr, "library-bench: %s: unexpected outcome: %s\n", qPrintable(name),
                     qPrintable(result.cause));
        return 1;
    }
    if (name == "big")
        std::printf("big_mb=%ld big_install_ms=%lld big_gui_gap_ms=%lld big_peak_rss_kb=%ld\n", bigMb,
                    static_cast<long long>(result.ms), static_cast<long long>(result.gapMs), peakRssKb());
    else if (name == "entries")
        std::printf("entries=%llu entries_install_ms=%lld entries_gui_gap_ms=%lld entries_peak_rss_kb=%ld\n",
                    static_cast<unsigned long long>(LampLibraryInstaller::maxEntries),
                    static_cast<long long>(result.ms), static_cast<long long>(result.gapMs), peakRssKb());
    else
        std::printf("refused_entries=100000 refused_ms=%lld refused_peak_rss_kb=%ld\n",
                    static_cast<long long>(result.ms), peakRssKb());
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    long bigMb = 1000;
    long manufacturers = 30000;
    QString directory;
    QString oneCase;
    bool prepare = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray option = argv[i];
        if (option == "--big-mb" && i + 1 < argc)
            bigMb = std::strtol(argv[++i], nullptr, 10);
        else if (option == "--manufacturers" && i + 1 < argc)
            manufacturers = std::strtol(argv[++i], nullptr, 10);
        else if (option == "--dir" && i + 1 < argc)
            directory = QString::fromLocal8Bit(argv[++i]);
        else if (option == "--case" && i + 1 < argc)
            oneCase = QString::fromLocal8Bit(argv[++i]);
        else if (option == "--prepare")
            prepare = true;
        else
            usage("unknown option");
    }
    // The unpacked total stays within what an archive may hold (1 GiB).
    if (bigMb < 1 || bigMb > 1020 || manufacturers < 1 || manufacturers > 99999)
        usage("--big-mb takes 1 to 1020, --manufacturers 1 to 99999");
    QCoreApplication app(argc, argv);
    if (!oneCase.isEmpty())
        return prepare ? prepareCase(oneCase, directory, bigMb, manufacturers)
                       : runCase(oneCase, directory, bigMb, manufacturers);

    QTemporaryDir work(directory.isEmpty() ? QDir::tempPath() + "/library-bench-XXXXXX"
                                           : directory + "/library-bench-XXXXXX");
    if (!work.isValid())
        usage("cannot make a working directory");
    QStringList figures;
    for (const char* name : {"big", "entries", "refused", "index"}) {
        const QString caseDirectory = work.path() + "/" + name;
        QDir().mkpath(caseDirectory);
        const QStringList arguments{"--case",          name,
                                    "--dir",           caseDirectory,
                                    "--big-mb",        QString::number(bigMb),
                                    "--manufacturers", QString::number(manufacturers)};
        // The files are written by one process, measured by another.
        QString line;
        for (const bool preparing : {true, false}) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QCoreApplication::applicationFilePath(),
                        preparing ? arguments + QStringList{"--prepare"} : arguments);
            if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit ||
                child.exitCode() != 0) {
                std::fprintf(stderr, "library-bench: the %s case failed\n", name);
                return 1;
            }
            line = QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed();
        }
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
        figures << line;
        QDir(caseDirectory).removeRecursively();
    }
    std::printf("%s\n", qPrintable(figures.join(QLatin1Char(' '))));
    return 0;
}
