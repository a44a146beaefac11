// The window's search worker on its own thread: what it posts arrives on the window's thread in
// order, a stop ends the run, a window going away stops its worker and waits for it, and the
// worker releases itself. It links QtCore alone, so make test also runs it under
// ThreadSanitizer, against a Qt built with it where the machine has one.

#include "FindFile/SearchRunWindow.h"
#include "FindFile/SearchWorkerControl.h"
#include "FindFile/TThread1.h"
#include "FixtureTree.h"
#include "StuckFileSystem.h"
#include "search/SearchRun.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QThread>
#include <QtTest>

namespace {

void MakeTree(const FixtureTree& tree, int files) {
    for (int i = 0; i < files; ++i)
        tree.write(QStringLiteral("d%1/f%2.ged").arg(i % 20).arg(i), Ged55());
}

// A window as far as the worker sees one: it records each call, and on which thread it came.
class RecordingWindow : public QObject, public SearchRunWindow {
public:
    QObject* receiver() override { return this; }
    void searchBegun() override { record(QStringLiteral("begun")); }
    void rowsFound(std::vector<FoundFile>&& rows) override {
        if (calls.isEmpty() || calls.last() != QStringLiteral("rows"))
            record(QStringLiteral("rows"));
        for (const FoundFile& row : rows)
            names << row.FullName();
    }
    void progressShown(const QString&) override {}
    void searchFinished(const QString& line) override {
        record(QStringLiteral("finished"));
        finalLine = line;
    }
    bool event(QEvent* event) override {
        if (event->type() != CompletionNotice::eventType())
            return QObject::event(event);
        record(QStringLiteral("completed"));
        search.completed();
        return true;
    }

    QStringList calls; // runs of row batches recorded as one "rows"
    QStringList names;
    QString finalLine;
    int callsOnOtherThreads = 0;
    // Last, as in the window: a running search is stopped and waited for first.
    SearchWorkerControl search;

private:
    void record(const QString& call) {
        calls << call;
        if (QThread::currentThread() != thread())
            ++callsOnOtherThreads;
    }
};

} // namespace

class TestSearchWorker : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void callsArriveInOrderOnTheWindowsThread();
    void secondStartWhileRunningIsRefused();
    void stopEndsTheRun();
    void windowGoingStopsAndWaitsForItsWorker();
    void windowGoesWhileItsSearchIsStuck();
};

void TestSearchWorker::callsArriveInOrderOnTheWindowsThread() {
    // More files than one batch holds: batches and their vectors go back and forth.
    constexpr int kFiles = 2500;
    FixtureTree tree;
    MakeTree(tree, kFiles);
    RecordingWindow window;
    QVERIFY(window.search.start(CriteriaFor(tree.root()), &window));
    QVERIFY(window.search.running());
    QTRY_VERIFY_WITH_TIMEOUT(!window.search.running(), 60000);

    QCOMPARE(window.calls, (QStringList{"begun", "rows", "finished", "completed"}));
    QCOMPARE(window.callsOnOtherThreads, 0);
    QCOMPARE(window.names.size(), kFiles);
    QCOMPARE(QSet<QString>(window.names.cbegin(), window.names.cend()).size(), kFiles);
    QVERIFY2(window.names.contains(tree.path("d7/f427.ged")), "a file of the tree is missing");
    QVERIFY2(window.finalLine.startsWith(QStringLiteral("Search ended (2500 files found")),
             qPrintable(window.finalLine));
}

void TestSearchWorker::secondStartWhileRunningIsRefused() {
    // Until the window has handled the completion notice, a search runs: no event is handled
    // between the two starts here, so the second one always finds the first running.
    FixtureTree tree;
    MakeTree(tree, 200);
    RecordingWindow window;
    QVERIFY(window.search.start(CriteriaFor(tree.root()), &window));
    QThread* const first = window.search.thread();
    QVERIFY2(!window.search.start(CriteriaFor(tree.root()), &window), "a second search started");
    QCOMPARE(window.search.thread(), first);
    QTRY_VERIFY_WITH_TIMEOUT(!window.search.running(), 60000);
    QCOMPARE(window.calls.count(QStringLiteral("begun")), 1);
    QCOMPARE(window.names.size(), 200);
}

void TestSearchWorker::stopEndsTheRun() {
    FixtureTree tree;
    MakeTree(tree, 3000);
    RecordingWindow window;
    // Asked at once, before the worker has walked far: a stop requested at any moment counts.
    QVERIFY(window.search.start(CriteriaFor(tree.root()), &window));
    window.search.requestStop();
    QTRY_VERIFY_WITH_TIMEOUT(!window.search.running(), 60000);

    QCOMPARE(window.calls.first(), QStringLiteral("begun"));
    QCOMPARE(window.calls.mid(window.calls.size() - 2), (QStringList{"finished", "completed"}));
    QCOMPARE(window.callsOnOtherThreads, 0);
    QVERIFY2(window.finalLine.startsWith(QStringLiteral("Search cancelled (")),
             qPrintable(window.finalLine));
    QVERIFY2(window.names.size() < 3000, "a stopped search still found every file");
    // Stopping what has ended does nothing.
    window.search.requestStop();
    QVERIFY(window.search.wait(QDeadlineTimer(0)));
}

void TestSearchWorker::windowGoingStopsAndWaitsForItsWorker() {
    // The window goes at different moments of its run: by then its worker's thread has ended,
    // and the worker object releases itself once its end is handled.
    FixtureTree tree;
    MakeTree(tree, 2000);
    int goneWhileRunning = 0;
    for (int round = 0; round < 20; ++round) {
        const QString where = QStringLiteral("round %1").arg(round);
        auto window = std::make_unique<RecordingWindow>();
        QVERIFY2(window->search.start(CriteriaFor(tree.root()), window.get()), qPrintable(where));
        const QPointer<QThread> worker = window->search.thread();
        for (int i = 0; i < round % 5; ++i)
            QCoreApplication::processEvents();
        if (worker && !worker->isFinished())
            ++goneWhileRunning;
        window.reset();
        QVERIFY2(worker.isNull() || worker->isFinished(),
                 qPrintable(where + QStringLiteral(": the worker still runs")));
        QTRY_VERIFY2_WITH_TIMEOUT(
            worker.isNull(), qPrintable(where + QStringLiteral(": the worker was not released")),
            10000);
    }
    QVERIFY2(goneWhileRunning > 0, "no window went while its search ran");
}

// A share that stops answering holds a read in the kernel: Stop shows the end all the same,
// and a window that goes then is not held up by its worker.
void TestSearchWorker::windowGoesWhileItsSearchIsStuck() {
#ifndef Q_OS_LINUX
    QSKIP("FUSE is a Linux file system");
#else
    FixtureTree tree;
    tree.write("a.ged", Ged55());
    tree.mkdir("share");
    StuckFileSystem share(tree.path("share"), {QStringLiteral("stuck.ged")},
                          StuckFileSystem::Behaviour::ReadsNeverAnswer);
    if (!share.mounted())
        QSKIP(qPrintable(share.skipReason()));
    {
        RecordingWindow window;
        QVERIFY(window.search.start(CriteriaFor(tree.root()), &window));
        QTRY_VERIFY2_WITH_TIMEOUT(share.readsWaiting() > 0, "the search never read the share",
                                  30000);
        window.search.requestStop();
        QTRY_VERIFY2_WITH_TIMEOUT(!window.search.running(), "Stop did not end the search", 30000);
        QCOMPARE(window.calls.mid(window.calls.size() - 2), (QStringList{"finished", "completed"}));
        QVERIFY2(window.finalLine.startsWith(QStringLiteral("Search cancelled (")),
                 qPrintable(window.finalLine));
    }
    {
        auto window = std::make_unique<RecordingWindow>();
        QVERIFY(window->search.start(CriteriaFor(tree.root()), window.get()));
        QTRY_VERIFY2_WITH_TIMEOUT(share.readsWaiting() > 1, "the search never read the share",
                                  30000);
        window.reset(); // waits for the worker, which lets go of its stuck walk
    }
    share.abort();
    // The walks let go of end once their reads return, before the test goes on.
    QTRY_COMPARE_WITH_TIMEOUT(RunningWalksLetGo().load(), 0, 30000);
#endif
}

QTEST_GUILESS_MAIN(TestSearchWorker)
#include "tst_searchworker.moc"
