// Failures are never reported as success: a look-in folder that cannot be searched is refused
// before a run, and every folder or file that the walk cannot read is counted and reported.
#include "DescriptorLimit.h"
#include "FixtureTree.h"
#include "RecordingSink.h"
#include "UnreadableFile.h"
#include "search/LookInCheck.h"
#include "search/SearchRun.h"

#include <QFile>
#include <QTest>

#include <sys/resource.h>
#include <unistd.h>

namespace {
bool RunningAsRoot() {
    return ::geteuid() == 0;
}

enum class Fault {
    None,
    UnreadableFile,       // a .ged that is a link to a file this process may not read
    UnreadableLog,        // a companion log that is a link to such a file
    DescriptorsExhausted, // no descriptor left beyond the one of the folder being listed
    NoPermission,         // mode bits taken away (does not stop root)
};
} // namespace
Q_DECLARE_METATYPE(Fault)

class TestWalkFailures : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lookInCheck_data();
    void lookInCheck();
    void cannotSearchMessage();
    void unreadableCountedAndReported_data();
    void unreadableCountedAndReported();
    void missingLookInCountedInTheRun();
    void passedOverSilently_data();
    void passedOverSilently();
};

void TestWalkFailures::lookInCheck_data() {
    QTest::addColumn<QString>("relative"); // below a fresh tree; prepared in the test
    QTest::addColumn<QString>("reason");   // empty: the folder can be searched
    QTest::newRow("folder") << "folder" << QString();
    QTest::newRow("folder with separator") << "folder/" << QString();
    QTest::newRow("link to a folder") << "link-to-folder" << QString();
    QTest::newRow("missing") << "missing"
                             << "No such file or directory";
    QTest::newRow("missing parent") << "missing/below"
                                    << "No such file or directory";
    QTest::newRow("a file") << "file.ged"
                            << "Not a directory";
    QTest::newRow("a file with separator") << "file.ged/"
                                           << "Not a directory";
    QTest::newRow("link loop") << "loop"
                               << "Too many levels of symbolic links";
    QTest::newRow("name too long") << QString(300, QLatin1Char('n')) << "File name too long";
    QTest::newRow("no permission") << "closed"
                                   << "Permission denied";
}

void TestWalkFailures::lookInCheck() {
    QFETCH(QString, relative);
    QFETCH(QString, reason);
    if (relative == QLatin1String("closed") && RunningAsRoot())
        QSKIP("running as root, who lists every folder: permissions cannot be taken away");
    FixtureTree tree;
    tree.mkdir(QStringLiteral("folder"));
    tree.mkdir(QStringLiteral("closed"));
    tree.write(QStringLiteral("file.ged"), Ged55());
    QFile::link(tree.path("folder"), tree.path("link-to-folder"));
    QFile::link(tree.path("loop"), tree.path("loop"));
    QFile::setPermissions(tree.path("closed"), QFileDevice::Permissions());
    const std::optional<QString> answer = CannotSearchReason(tree.path(relative));
    QFile::setPermissions(tree.path("closed"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY2(
        answer.has_value() == !reason.isEmpty(),
        qPrintable(answer ? QStringLiteral("refused: ") + *answer : QStringLiteral("accepted")));
    if (answer)
        QCOMPARE(*answer, reason);
}

void TestWalkFailures::cannotSearchMessage() {
    QCOMPARE(CannotSearchMessage(QStringLiteral("/no/such"), QStringLiteral("No such file or "
                                                                            "directory")),
             QStringLiteral("Cannot search \"/no/such\": No such file or directory."));
}

void TestWalkFailures::unreadableCountedAndReported_data() {
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<bool>("subfolders");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("skipped"); // relative to the root, each with its reason
    QTest::addColumn<QString>("finalLine");
    const QString one = QStringLiteral(" \u2014 1 folder or file could not be read");
    const QString two = QStringLiteral(" \u2014 2 folders or files could not be read");
    QTest::newRow("file nobody may read")
        << Fault::UnreadableFile << false << QStringList{"open.ged"}
        << QStringList{"locked.ged: Permission denied"}
        << "Search ended (1 file found in 1 folder)" + one;
    QTest::newRow("companion log nobody may read: the file is abandoned")
        << Fault::UnreadableLog << false << QStringList{"open.ged"}
        << QStringList{"smith.ged.log: Permission denied"}
        << "Search ended (2 files found in 1 folder)" + one;
    QTest::newRow("file and subfolder, no descriptor left")
        << Fault::DescriptorsExhausted << true << QStringList()
        << QStringList{"open.ged: Too many open files", "sub/: Too many open files"}
        << "Search ended (0 files found in 2 folders)" + two;
    QTest::newRow("file and subfolder without permission")
        << Fault::NoPermission << true << QStringList{"open.ged"}
        << QStringList{"locked.ged: Permission denied", "sub/: Permission denied"}
        << "Search ended (1 file found in 2 folders)" + two;
}

void TestWalkFailures::unreadableCountedAndReported() {
    QFETCH(Fault, fault);
    QFETCH(bool, subfolders);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, skipped);
    UnreadableFile unreadable;
    if ((fault == Fault::UnreadableFile || fault == Fault::UnreadableLog) && !unreadable.ready())
        QSKIP(qPrintable(unreadable.why()));
    if (fault == Fault::NoPermission && RunningAsRoot())
        QSKIP("running as root, who reads every file and folder: permissions cannot be taken away");
    FixtureTree tree;
    tree.write(QStringLiteral("open.ged"), Ged55());
    const QString target = unreadable.path();
    switch (fault) {
    case Fault::UnreadableFile:
        QVERIFY(QFile::link(target, tree.path("locked.ged")));
        break;
    case Fault::UnreadableLog:
        tree.write(QStringLiteral("smith.ged"), Ged55());
        QVERIFY(QFile::link(target, tree.path("smith.ged.log")));
        break;
    case Fault::DescriptorsExhausted:
        tree.write(QStringLiteral("sub/inner.ged"), Ged55());
        break;
    case Fault::NoPermission:
        tree.write(QStringLiteral("locked.ged"), Ged55());
        tree.write(QStringLiteral("sub/inner.ged"), Ged55());
        QFile::setPermissions(tree.path("locked.ged"), QFileDevice::Permissions());
        QFile::setPermissions(tree.path("sub"), QFileDevice::Permissions());
        break;
    case Fault::None:
        break;
    }
    SearchCriteria criteria = CriteriaFor(tree.root());
    criteria.IncludeSubfolders = subfolders;
    RecordingSink sink;
    SearchRun run(criteria, sink);
    // The walk alone opens files: the limit counts its descriptors only.
    run.setIoBackEnd(IoBackEnd::Sequential);
    if (fault == Fault::DescriptorsExhausted) {
        RecordingSink warmUp; // whatever the run loads once is loaded before the limit
        SearchRun(criteria, warmUp).execute();
        DescriptorLimit limit(1); // the listing of the folder takes the only one
        QVERIFY2(limit.active(), "could not lower the limit of open files");
        run.execute();
    } else {
        run.execute();
    }
    QFile::setPermissions(tree.path("sub"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QStringList expectedSkipped;
    for (const QString& line : skipped)
        expectedSkipped << tree.root() + line;
    QCOMPARE(sink.skippedPaths, expectedSkipped);
    QCOMPARE(sink.names(), rows);
    QTEST(sink.finalLine, "finalLine");
    QCOMPARE(run.counts().unreadable, qint32(skipped.size()));
    // Progress lines never carry the count.
    for (const QString& line : sink.progressLines)
        QVERIFY2(!line.contains(QChar(0x2014)), qPrintable(line));
}

// A look-in folder that goes between the check and the run is still no success.
void TestWalkFailures::missingLookInCountedInTheRun() {
    SearchCriteria c = CriteriaFor(QStringLiteral("/no/such/folder/"));
    RecordingSink sink;
    SearchRun run(c, sink);
    run.execute();
    QCOMPARE(sink.finalLine, QStringLiteral("Search ended (0 files found in 1 folder) \u2014 1 "
                                            "folder or file could not be read"));
    QCOMPARE(sink.skippedPaths,
             QStringList{QStringLiteral("/no/such/folder/: No such file or directory")});
    QCOMPARE(sink.calls.indexOf(QStringLiteral("skipped")) <
                 sink.calls.indexOf(QStringLiteral("finished")),
             true);
}

// What the listing rules leave out is no failure to read: nothing counted, nothing reported.
void TestWalkFailures::passedOverSilently_data() {
    QTest::addColumn<QString>("link");   // name of a link made in the root
    QTest::addColumn<QString>("target"); // what it points to, relative to the root
    QTest::newRow("broken link to a file") << "gone.ged"
                                           << "nowhere.ged";
    QTest::newRow("link loop") << "loop.ged"
                               << "loop.ged";
    QTest::newRow("link to a folder") << "linked"
                                      << "sub";
}

void TestWalkFailures::passedOverSilently() {
    QFETCH(QString, link);
    QFETCH(QString, target);
    FixtureTree tree;
    tree.write(QStringLiteral("sub/inner.ged"), Ged55());
    QVERIFY(QFile::link(tree.path(target), tree.path(link)));
    RecordingSink sink;
    SearchRun run(CriteriaFor(tree.root()), sink);
    run.execute();
    QCOMPARE(sink.skippedPaths, QStringList());
    QCOMPARE(sink.finalLine, QStringLiteral("Search ended (1 file found in 2 folders)"));
}

QTEST_GUILESS_MAIN(TestWalkFailures)
#include "tst_walkfailures.moc"
