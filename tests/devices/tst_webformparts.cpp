// The opening of the file an upload sends: a file larger than the device takes is refused with
// the reason, and the look at what the path names and its open are one step, so a path swapped
// for a FIFO in between never holds the window.
#include "NonRegularFiles.h"
#include "RegularFile.h"
#include "WebFormParts.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

class TestWebFormParts : public QObject
{
    Q_OBJECT
private slots:
    void sizeBound_data();
    void sizeBound();
    void swappedPathNeverBlocks();

private:
    QTemporaryDir m_dir;
};

void TestWebFormParts::sizeBound_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QString>("refusal");
    const qint64 bound = 1024 * 1024;
    QTest::newRow("at the bound") << bound << true << QString();
    QTest::newRow("one byte over") << bound + 1 << false
                                   << "it is 1048577 bytes, more than the 1 MiB the device can take";
}

void TestWebFormParts::sizeBound()
{
    QFETCH(qint64, size);
    QFETCH(bool, opened);
    QFETCH(QString, refusal);
    const QString path = m_dir.filePath(QStringLiteral("%1.bin").arg(size));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(size)); // sparse: nothing of it is written
    file.close();
    QString reason = QStringLiteral("unset");
    const std::unique_ptr<WebFormParts> form = WebFormParts::open(path, 1024 * 1024, &reason);
    QCOMPARE(bool(form), opened);
    QCOMPARE(reason, refusal);
    if (form) {
        form->addFile("firmware");
        HttpBody body = form->body();
        QVERIFY(body.size() > size);
        bool ok = false;
        const QByteArray head = body.read(4096, &ok);
        QVERIFY(ok);
        QVERIFY2(head.contains("filename=\"" + QFileInfo(path).fileName().toUtf8() + '"'), head.constData());
    }
}

// The path names a regular file and a FIFO by turns for a while; every open returns at once,
// having either opened the regular file or refused the FIFO.
void TestWebFormParts::swappedPathNeverBlocks()
{
    NonRegularFiles::FifoSwap swap(m_dir.path(), QStringLiteral("swapped.bin"), "firmware bytes");
    QVERIFY(swap.ready());
    // A reader stuck in the FIFO's open is let go after a while, so that the test fails, not hangs.
    NonRegularFiles::FifoRelease release(swap.fifo(), 2500);
    int opened = 0;
    int refused = 0;
    qint64 slowest = 0;
    QElapsedTimer run;
    run.start();
    while (run.elapsed() < 1500) {
        QElapsedTimer call;
        call.start();
        QString reason;
        const std::unique_ptr<WebFormParts> form = WebFormParts::open(swap.path(), 1024, &reason);
        slowest = qMax(slowest, call.elapsed());
        if (form)
            ++opened;
        else if (reason == QLatin1String("it is not a regular file"))
            ++refused;
        else
            QFAIL(qPrintable(QStringLiteral("refused with \"%1\"").arg(reason)));
    }
    QVERIFY2(slowest < 1000, qPrintable(QStringLiteral("an open took %1 ms").arg(slowest)));
    QVERIFY(opened > 0);
    QVERIFY(refused > 0);
}

QTEST_GUILESS_MAIN(TestWebFormParts)
#include "tst_webformparts.moc"
