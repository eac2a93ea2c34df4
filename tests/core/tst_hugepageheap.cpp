/*
 * Checks when HugePageHeap wants the program started anew, which GLIBC_TUNABLES value that start
 * gets, and that the environment is put back afterwards. The decision is tested as a plain
 * function: version, tunables, kernel mode and restarted flag come in as arguments, so the rows
 * can describe systems other than the one running the test. The restoring is tested on the real
 * environment of the test process, so those tests first set or unset the variables they depend on.
 */
#include "HugePageHeap.h"

#include <QtTest>

#include <cstdlib>

// When the program starts itself anew for a huge-page heap, with what, and that the environment
// it hands on afterwards is the one it was started with.
class TestHugePageHeap : public QObject
{
    Q_OBJECT
private slots:
    void restartTunables_data();
    void restartTunables();
    void environmentIsRestoredAfterTheNewStart_data();
    void environmentIsRestoredAfterTheNewStart();
    void firstStartKeepsItsEnvironment();
};

void TestHugePageHeap::restartTunables_data()
{
    QTest::addColumn<QString>("glibc");
    QTest::addColumn<QString>("tunables"); // "-" for unset
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("restarted");
    QTest::addColumn<QString>("expected"); // "-" for no new start

    const QString madvise = QStringLiteral("always [madvise] never\n");
    QTest::newRow("on request, nothing set") << "2.36"
                                             << "-" << madvise << false << "glibc.malloc.hugetlb=1";
    // Set but empty is passed as "", not as a null pointer. It must give the bare setting too,
    // with no colon in front.
    QTest::newRow("empty tunables") << "2.36"
                                    << "" << madvise << false << "glibc.malloc.hugetlb=1";
    // The new setting is appended after a colon, the separator between tunables, so arena_max=2
    // survives the new start.
    QTest::newRow("other tunables kept") << "2.40"
                                         << "glibc.malloc.arena_max=2" << madvise << false
                                         << "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1";
    // Together with the 2.34 row below, this pins both sides of the version limit.
    QTest::newRow("first glibc with the tunable") << "2.35"
                                                  << "-" << madvise << false << "glibc.malloc.hugetlb=1";
    // A hugetlb setting that is already there wins: 0 here and 2 in the next row both mean no new
    // start.
    QTest::newRow("the operator chose no") << "2.36"
                                           << "glibc.malloc.hugetlb=0" << madvise << false << "-";
    QTest::newRow("the operator chose among others")
        << "2.36"
        << "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=2" << madvise << false << "-";
    // Differs from the first row in the restarted flag alone. That flag must stop a second start,
    // or the program could start itself over and over.
    QTest::newRow("already the new start") << "2.36"
                                           << "-" << madvise << true << "-";
    // The bracketed word is the mode in force, so "madvise" appearing without brackets must not
    // count.
    QTest::newRow("kernel uses them always") << "2.36"
                                             << "-"
                                             << "[always] madvise never" << false << "-";
    QTest::newRow("kernel never") << "2.36"
                                  << "-"
                                  << "always madvise [never]" << false << "-";
    QTest::newRow("no huge pages in this kernel") << "2.36"
                                                  << "-"
                                                  << "" << false << "-";
    QTest::newRow("glibc without the tunable") << "2.34"
                                               << "-" << madvise << false << "-";
    // Major and minor have to be compared together: 1.99 is too old although 99 is above 35, and
    // 3.0 is new enough although 0 is below it.
    QTest::newRow("older major") << "1.99"
                                 << "-" << madvise << false << "-";
    QTest::newRow("newer major") << "3.0"
                                 << "-" << madvise << false << "glibc.malloc.hugetlb=1";
    QTest::newRow("version unreadable") << "unknown"
                                        << "-" << madvise << false << "-";
}

void TestHugePageHeap::restartTunables()
{
    QFETCH(QString, glibc);
    QFETCH(QString, tunables);
    QFETCH(QString, mode);
    QFETCH(bool, restarted);
    QFETCH(QString, expected);
    // Named byte arrays keep the characters alive while restartTunables() reads them through raw
    // pointers.
    const QByteArray version = glibc.toLatin1();
    const QByteArray current = tunables.toLatin1();
    const std::optional<std::string> wanted = HugePageHeap::restartTunables(
        version.constData(), tunables == QLatin1String("-") ? nullptr : current.constData(),
        mode.toStdString(), restarted);
    // No result becomes "-", so that it cannot be mistaken for a new start with empty tunables.
    QCOMPARE(wanted ? QString::fromStdString(*wanted) : QStringLiteral("-"), expected);
}

void TestHugePageHeap::environmentIsRestoredAfterTheNewStart_data()
{
    QTest::addColumn<QString>("previous"); // "-" for unset before the new start
    QTest::newRow("unset before") << "-";
    QTest::newRow("set before") << "glibc.malloc.arena_max=2";
}

void TestHugePageHeap::environmentIsRestoredAfterTheNewStart()
{
    QFETCH(QString, previous);
    // As the first start leaves it for the new one.
    qputenv(HugePageHeap::RestartedVariable, "1");
    if (previous == QLatin1String("-"))
        qunsetenv(HugePageHeap::PreviousVariable);
    else
        qputenv(HugePageHeap::PreviousVariable, previous.toLatin1());
    // This value differs from both rows' previous state, so leaving it in place fails either way.
    qputenv("GLIBC_TUNABLES", "glibc.malloc.hugetlb=1");

    HugePageHeap::adopt(nullptr);

    // For the unset row the variable must be gone, not just empty: qEnvironmentVariableIsSet() is
    // true for an empty one as well.
    QCOMPARE(qEnvironmentVariableIsSet("GLIBC_TUNABLES"), previous != QLatin1String("-"));
    if (previous != QLatin1String("-"))
        QCOMPARE(qEnvironmentVariable("GLIBC_TUNABLES"), previous);
    // Both markers must go, or a copy of the program started later from this process would inherit
    // them and take itself for a new start.
    QVERIFY(!qEnvironmentVariableIsSet(HugePageHeap::RestartedVariable));
    QVERIFY(!qEnvironmentVariableIsSet(HugePageHeap::PreviousVariable));
}

void TestHugePageHeap::firstStartKeepsItsEnvironment()
{
    // Not a new start: nothing is restored or removed (and without arguments nothing restarts).
    qunsetenv(HugePageHeap::RestartedVariable);
    qputenv(HugePageHeap::PreviousVariable, "glibc.malloc.arena_max=4");
    // The two values differ so that a mistaken restore shows: arena_max would change from 2 to 4.
    qputenv("GLIBC_TUNABLES", "glibc.malloc.arena_max=2");
    HugePageHeap::restoreEnvironment();
    HugePageHeap::adopt(nullptr);
    QCOMPARE(qEnvironmentVariable("GLIBC_TUNABLES"), QStringLiteral("glibc.malloc.arena_max=2"));
    QCOMPARE(qEnvironmentVariable(HugePageHeap::PreviousVariable),
             QStringLiteral("glibc.malloc.arena_max=4"));
    // Clears what this test set, since the environment belongs to the whole process.
    qunsetenv(HugePageHeap::PreviousVariable);
    qunsetenv("GLIBC_TUNABLES");
}

QTEST_GUILESS_MAIN(TestHugePageHeap)
#include "tst_hugepageheap.moc"
