#include "FixtureTree.h"
#include "RecordingSink.h"
#include "search/SearchRun.h"

#include <QTest>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {
// Holds the walk's thread where it stands, as a read waiting in the kernel would, until
// released. Shared with the walk, which may outlive the test's own frame.
struct WalkBlocker {
    std::mutex mutex;
    std::condition_variable changed;
    bool blocked = false;
    bool released = false;

    void block() {
        std::unique_lock lock(mutex);
        blocked = true;
        changed.notify_all();
        changed.wait(lock, [this] { return released; });
    }
    void waitUntilBlocked() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return blocked; });
    }
    void release() {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
};
} // namespace

class TestSearchRun : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void statusLines_data();
    void statusLines();
    void handOverOrder();
    void escapedFailureCountedAndEndStepsRun();
    void quickRunShowsNoProgress();
    void progressEveryMoreThan250ms();
    void contentCountsAndFinalLine();
    void batches_data();
    void batches();
    void failedBatchIsNotHandedOverAgain();
    void progressNeverRunsAheadOfRows();
    void heldRowsGoWithoutWaitingForTheNextRow();
    void finishedOnceWithCounts();
    void stopLetsGoOfAWalkThatDoesNotEnd_data();
    void stopLetsGoOfAWalkThatDoesNotEnd();
};

void TestSearchRun::statusLines_data() {
    QTest::addColumn<int>("found");
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("folders");
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<int>("unreadable");
    QTest::addColumn<QString>("progress");
    QTest::addColumn<QString>("final");
    QTest::newRow("no text") << -1 << 1 << 1 << false << 0
                             << "Searching (1 file found in 1 folder) ... /fam/smith.ged"
                             << "Search ended (1 file found in 1 folder)";
    QTest::newRow("text") << 2 << 7 << 3 << false << 0
                          << "Searching (2 out of 7 files found in 3 folders) ... /fam/smith.ged"
                          << "Search ended (2 out of 7 files found in 3 folders)";
    QTest::newRow("no text stopped")
        << -1 << 0 << 2 << true << 0 << "Searching (0 files found in 2 folders) ... /fam/smith.ged"
        << "Search cancelled (0 files found in 2 folders)";
    QTest::newRow("text stopped")
        << 0 << 4 << 2 << true << 0
        << "Searching (0 out of 4 files found in 2 folders) ... /fam/smith.ged"
        << "Search cancelled (0 out of 4 files found in 2 folders)";
    // Folders and files that could not be read show in the final line only.
    QTest::newRow("one unreadable")
        << -1 << 1 << 1 << false << 1 << "Searching (1 file found in 1 folder) ... /fam/smith.ged"
        << "Search ended (1 file found in 1 folder) \u2014 1 folder or file could not be read";
    QTest::newRow("two unreadable, text")
        << 0 << 3 << 2 << false << 2
        << "Searching (0 out of 3 files found in 2 folders) ... /fam/smith.ged"
        << "Search ended (0 out of 3 files found in 2 folders) \u2014 2 folders or files could not "
           "be read";
    QTest::newRow("unreadable, stopped")
        << -1 << 0 << 5 << true << 12 << "Searching (0 files found in 5 folders) ... /fam/smith.ged"
        << "Search cancelled (0 files found in 5 folders) \u2014 12 folders or files could not be "
           "read";
}

void TestSearchRun::statusLines() {
    QFETCH(int, found);
    QFETCH(int, files);
    QFETCH(int, folders);
    QFETCH(bool, stopped);
    QFETCH(int, unreadable);
    RunState state;
    state.unreadableCounter = unreadable;
    state.foundCounter = found;
    state.fileCounter = files;
    state.folderCounter = folders;
    state.stopRequested = stopped;
    state.currentFolder = QStringLiteral("/fam/");
    state.currentFileName = QStringLiteral("smith.ged");
    QTEST(ProgressLine(state), "progress");
    QTEST(FinalStatusLine(state), "final");
}

void TestSearchRun::handOverOrder() {
    FixtureTree tree;
    tree.write("a.ged", Ged55());
    SearchCriteria c;
    c.TypeText = QStringLiteral("GEDCOM Files (*.ged)");
    c.LookIn = tree.root();
    RecordingSink sink;
    SearchRun run(c, sink, [] { return qint64(0); });
    run.execute();
    QCOMPARE(sink.calls, (QStringList{"begin", "row a.ged", "finished"}));
}

// A failure that escapes the walk is neither swallowed nor allowed to skip the end steps.
void TestSearchRun::escapedFailureCountedAndEndStepsRun() {
    FixtureTree tree;
    tree.write("a.ged", Ged55());
    SearchCriteria c = CriteriaFor(tree.root());
    qint64 now = 0;
    RecordingSink sink;
    // The progress report on entering the look-in folder lies outside any file's guard.
    sink.onProgress = [](const QString&) { throw std::runtime_error("progress failed"); };
    SearchRun run(c, sink, [&] { return now += 1000; });
    run.execute();
    QCOMPARE(sink.calls, (QStringList{"begin", "progress", "skipped", "finished"}));
    QCOMPARE(sink.skippedPaths, QStringList{tree.root() + QStringLiteral(": progress failed")});
    QCOMPARE(sink.finalLine, QStringLiteral("Search ended (0 files found in 0 folders) \u2014 1 "
                                            "folder or file could not be read"));
}

void TestSearchRun::quickRunShowsNoProgress() {
    FixtureTree tree;
    tree.write("a.ged", Ged55());
    SearchCriteria c;
    c.TypeText = QStringLiteral("GEDCOM Files (*.ged)");
    c.LookIn = tree.root();
    qint64 now = 0;
    RecordingSink sink;
    // The run starts at 0 and everything after happens at 250 ms: exactly 250 is not more.
    SearchRun run(c, sink, [&] { return std::exchange(now, qint64(250)); });
    run.execute();
    QVERIFY(sink.progressLines.isEmpty());
}

void TestSearchRun::progressEveryMoreThan250ms() {
    FixtureTree tree;
    tree.write("a.ged", Ged55());
    tree.write("b.ged", Ged55());
    SearchCriteria c;
    c.TypeText = QStringLiteral("GEDCOM Files (*.ged)");
    c.LookIn = tree.root();
    c.ContainingText = QStringLiteral("HEAD");
    qint64 now = 0;
    RecordingSink sink;
    SearchRun run(c, sink, [&] { return now += 251; });
    run.execute();
    // On entering the folder, then after each of the two files.
    QCOMPARE(sink.progressLines.size(), 3);
    QCOMPARE(sink.progressLines[0],
             QStringLiteral("Searching (0 out of 0 files found in 0 folders) ... ") + tree.root());
    QVERIFY(sink.progressLines[2].startsWith(
        QStringLiteral("Searching (2 out of 2 files found in 1 folder) ... ") + tree.root()));
    QVERIFY(sink.progressLines[2].endsWith(QLatin1String(".ged")));
}

void TestSearchRun::contentCountsAndFinalLine() {
    FixtureTree tree;
    tree.write("a.ged", Ged55());
    tree.write("b.ged", Ged55());
    tree.write("sub/c.ged", Ged55());
    tree.write("sub/d.ged", Ged55());
    SearchCriteria c;
    c.TypeText = QStringLiteral("GEDCOM Files (*.ged)");
    c.LookIn = tree.root();
    c.ContainingText = QStringLiteral("nowhere");
    RecordingSink sink;
    SearchRun run(c, sink);
    run.execute();
    QCOMPARE(sink.finalLine, QStringLiteral("Search ended (0 out of 4 files found in 2 folders)"));
    for (const QString& line : sink.progressLines)
        QVERIFY(line.contains(QLatin1String(" out of ")));
}

void TestSearchRun::batches_data() {
    QTest::addColumn<int>("maxRows");
    QTest::addColumn<int>("clockStep");
    QTest::addColumn<QList<int>>("sizes");
    QTest::newRow("one batch at the end") << 1024 << 0 << QList<int>{7};
    QTest::newRow("full batches, the rest at the end") << 3 << 0 << QList<int>{3, 3, 1};
    QTest::newRow("a row per batch") << 1 << 0 << QList<int>{1, 1, 1, 1, 1, 1, 1};
    // 100 ms pass between two clock readings: every row is due at once.
    QTest::newRow("due after 100 ms") << 1024 << 100 << QList<int>{1, 1, 1, 1, 1, 1, 1};
    QTest::newRow("not yet due after 40 ms") << 1024 << 40 << QList<int>{};
}

void TestSearchRun::batches() {
    QFETCH(int, maxRows);
    QFETCH(int, clockStep);
    QFETCH(QList<int>, sizes);
    FixtureTree tree;
    for (int i = 0; i < 7; ++i)
        tree.write(QStringLiteral("f%1.ged").arg(i), Ged55());
    qint64 now = 0;
    RecordingSink sink;
    SearchRun run(CriteriaFor(tree.root()), sink, [&] { return now += clockStep; });
    run.setBatchLimits({.maxRows = std::size_t(maxRows), .intervalMs = 100});
    run.execute();
    QCOMPARE(sink.rows.size(), 7);
    if (!sizes.isEmpty())
        QCOMPARE(sink.batchSizes, sizes);
    else // progress lines hand the rows over too; no batch is ever empty
        QVERIFY2(!sink.batchSizes.contains(0), "an empty batch");
    QCOMPARE(sink.calls.last(), QStringLiteral("finished"));
}

// A sink that fails while taking a batch (out of memory, say) does not get that batch a second
// time when the run hands over what it holds after the failure.
void TestSearchRun::failedBatchIsNotHandedOverAgain() {
    FixtureTree tree;
    for (int i = 0; i < 7; ++i)
        tree.write(QStringLiteral("f%1.ged").arg(i), Ged55());
    RecordingSink sink;
    bool failed = false;
    sink.onRow = [&](const FoundFile&) {
        if (sink.rows.size() == 2 && !failed) {
            failed = true;
            throw std::runtime_error("no room for the rows");
        }
    };
    SearchRun run(CriteriaFor(tree.root()), sink, [] { return qint64(0); });
    run.setBatchLimits({.maxRows = 3, .intervalMs = 100});
    run.execute();
    QVERIFY2(failed, "the sink never failed");
    QStringList names;
    for (const FoundFile& row : sink.rows)
        names << row.Name;
    names.removeDuplicates();
    QCOMPARE(names.size(), sink.rows.size()); // no row twice
    QCOMPARE(sink.calls.last(), QStringLiteral("finished"));
}

// A progress line names the file just examined: its row, when it got one, is already there.
void TestSearchRun::progressNeverRunsAheadOfRows() {
    FixtureTree tree;
    for (int i = 0; i < 5; ++i)
        tree.write(QStringLiteral("f%1.ged").arg(i), Ged55());
    qint64 now = 0;
    RecordingSink sink;
    SearchRun run(CriteriaFor(tree.root()), sink, [&] { return now += 251; });
    run.execute();
    QCOMPARE(sink.rows.size(), 5);
    for (qsizetype k = 0; k < sink.calls.size(); ++k) {
        if (!sink.calls[k].startsWith(QLatin1String("row ")))
            continue;
        QVERIFY2(k + 1 < sink.calls.size() && sink.calls[k + 1] == QLatin1String("progress"),
                 qPrintable(QStringLiteral("%1 is not followed by its progress line: %2")
                                .arg(sink.calls[k], sink.calls.join(QLatin1Char(',')))));
    }
}

// A row found before a stretch of files that give none is handed over once 100 ms have passed,
// not only with the next progress line or at the end.
void TestSearchRun::heldRowsGoWithoutWaitingForTheNextRow() {
    FixtureTree tree;
    tree.write("x.ged", Ged55());
    for (int i = 0; i < 20; ++i)
        tree.write(QStringLiteral("sub/n%1.ged").arg(i), Ged55());
    SearchCriteria c = CriteriaFor(tree.root());
    c.IncludeSubfolders = true;
    c.NameContains = QStringLiteral("x"); // the files below give no row
    qint64 now = 0;
    RecordingSink sink;
    qint64 rowAt = -1, firstProgressAt = -1;
    sink.onRow = [&](const FoundFile&) { rowAt = now; };
    sink.onProgress = [&](const QString&) {
        if (firstProgressAt < 0)
            firstProgressAt = now;
    };
    SearchRun run(c, sink, [&] { return now += 30; });
    run.setBatchLimits({.maxRows = 1024, .intervalMs = 100});
    run.execute();
    QCOMPARE(sink.names(), QStringList{"x.ged"});
    QVERIFY2(firstProgressAt > 0, "the run was too short to show how rows are paced");
    QVERIFY2(rowAt > 0 && rowAt < firstProgressAt,
             qPrintable(QStringLiteral("the row came at %1 ms, the first progress line at %2 ms")
                            .arg(rowAt)
                            .arg(firstProgressAt)));
}

void TestSearchRun::finishedOnceWithCounts() {
    FixtureTree tree;
    tree.write("a.ged", Ged55());
    tree.write("b.ged", Ged55());
    tree.write("sub/c.ged", "nothing to see");
    SearchCriteria c = CriteriaFor(tree.root());
    c.IncludeSubfolders = true;
    c.ContainingText = QStringLiteral("HEAD");
    RecordingSink sink;
    SearchRun run(c, sink);
    run.execute();
    QCOMPARE(sink.finishedCalls, 1);
    QCOMPARE(sink.calls.first(), QStringLiteral("begin"));
    QCOMPARE(sink.calls.last(), QStringLiteral("finished"));
    QCOMPARE(sink.counts.files, 3);
    QCOMPARE(sink.counts.found, 2);
    QCOMPARE(sink.counts.folders, 2);
    QCOMPARE(sink.counts.unreadable, 0);
    QVERIFY2(!sink.counts.stopped, "a run nobody stopped counts as stopped");
    QCOMPARE(sink.finalLine, QStringLiteral("Search ended (2 out of 3 files found in 2 folders)"));
}

QTEST_GUILESS_MAIN(TestSearchRun)
#include "tst_searchrun.moc"

void TestSearchRun::stopLetsGoOfAWalkThatDoesNotEnd_data() {
    QTest::addColumn<IoBackEnd>("backEnd");
    QTest::newRow("sequential") << IoBackEnd::Sequential;
    QTest::newRow("threads") << IoBackEnd::Threads;
}

// A walk stuck where no stop flag is looked at (a read waiting in the kernel for ever): after a
// stop the run ends all the same, with the final line, and nothing of the walk reaches the sink
// after it, not even once the walk goes on and ends.
void TestSearchRun::stopLetsGoOfAWalkThatDoesNotEnd() {
    QFETCH(IoBackEnd, backEnd);
    FixtureTree tree;
    tree.write("a.ged", Ged55());
    tree.write("sub/b.ged", Ged55());
    tree.write("sub/deeper/c.ged", Ged55());
    auto blocker = std::make_shared<WalkBlocker>();
    RecordingSink sink;
    SearchRun run(CriteriaFor(tree.root()), sink);
    run.setIoBackEnd(backEnd);
    WalkHooks hooks;
    hooks.listed = [blocker, root = tree.root()](const QString& folder) {
        if (folder != root)
            blocker->block();
    };
    run.setWalkHooks(std::move(hooks));
    std::thread stopper([&run, blocker] {
        blocker->waitUntilBlocked();
        run.requestStop();
    });
    run.execute();
    stopper.join();

    QVERIFY2(run.walkLetGo(), "the run waited for its walk");
    QCOMPARE(sink.finishedCalls, 1);
    QCOMPARE(sink.calls.last(), QStringLiteral("finished"));
    QVERIFY2(sink.finalLine.startsWith(QStringLiteral("Search cancelled (")),
             qPrintable(sink.finalLine));
    QVERIFY2(sink.counts.stopped, "the counts do not say the run was stopped");
    const QStringList callsAtTheEnd = sink.calls;

    blocker->release();
    // Held by the test and by the run's hooks; the walk's thread holds one more until it ends.
    QTRY_VERIFY2_WITH_TIMEOUT(blocker.use_count() == 2, "the walk let go of did not end", 20000);
    QTRY_COMPARE_WITH_TIMEOUT(RunningWalksLetGo().load(), 0, 20000);
    QCOMPARE(sink.calls, callsAtTheEnd);
}
