// The quendal-scan program itself: exit statuses, write errors, signals and argument bytes.

#include "FixtureTree.h"
#include "RawNames.h"
#include "platform/NativePath.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

// The test process's own environment, a null-terminated array that IsolatedEnvironment copies
// from.
extern char** environ;

namespace {
// Path of the built program, given by the build; initTestCase fails at once when no file is there.
const QByteArray kProgram = QUENDAL_SCAN_PATH;
// Large enough that stopSignal's JSON output cannot all fit in a pipe nobody reads, so the program
// is still writing when the signal arrives.
const int kManyFiles = 3000;

// status stays -1 when the spawn or the wait fails, and exitStatus reports that as "the program
// did not run".
struct Finished {
    int status = -1; // the exit status, or minus the signal that ended the program
    QByteArray out;
    QByteArray err;
};

// A file that cannot be opened reads as an empty array rather than failing.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The environment of a child that must not see the real user's home or settings.
QList<QByteArray> IsolatedEnvironment(const QString& home) {
    // HOME and four XDG base folders are pointed inside home. Then every other variable of the
    // test process is copied, except entries starting with HOME= or XDG_, so none of the real
    // user's XDG paths reach the child.
    const QByteArray h = QFile::encodeName(home);
    QList<QByteArray> env = {"HOME=" + h, "XDG_CONFIG_HOME=" + h + "/config",
                             "XDG_DATA_HOME=" + h + "/data", "XDG_CACHE_HOME=" + h + "/cache",
                             "XDG_STATE_HOME=" + h + "/state"};
    for (char** e = environ; *e; ++e) {
        const QByteArray entry(*e);
        if (!entry.startsWith("HOME=") && !entry.startsWith("XDG_"))
            env << entry;
    }
    return env;
}

// Splits each entry at its first '=' so that values holding '=' stay whole, and converts both
// halves from the local 8-bit encoding for QProcess.
QProcessEnvironment IsolatedProcessEnvironment(const QString& home) {
    QProcessEnvironment env;
    for (const QByteArray& entry : IsolatedEnvironment(home)) {
        const qsizetype eq = entry.indexOf('=');
        env.insert(QString::fromLocal8Bit(entry.left(eq)),
                   QString::fromLocal8Bit(entry.mid(eq + 1)));
    }
    return env;
}

// Runs the program with arguments given as bytes (QProcess would re-encode them), stdout to
// stdoutPath ("-": closed) or a file of home, stderr to a file of home, and waits for its end.
Finished RunWithBytes(const QList<QByteArray>& args, const QString& home,
                      const QByteArray& stdoutPath = {}) {
    // An empty stdoutPath sends stdout to home/stdout, which is read back after the run. Any other
    // path, such as /dev/full, is opened as given and not read back. With "-", stdout is closed
    // rather than opened.
    const QByteArray outPath =
        stdoutPath.isEmpty() ? QFile::encodeName(home + "/stdout") : stdoutPath;
    const QByteArray errPath = QFile::encodeName(home + "/stderr");
    QList<QByteArray> argBytes = {kProgram};
    argBytes << args;
    // argv and envp point into argBytes and envBytes, whose NUL-terminated buffers must stay alive
    // and unchanged until posix_spawn returns.
    std::vector<char*> argv;
    for (QByteArray& a : argBytes)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    QList<QByteArray> envBytes = IsolatedEnvironment(home);
    std::vector<char*> envp;
    for (QByteArray& e : envBytes)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // stdin comes from /dev/null, so the program never waits on the test's own input.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Closing fd 1 starts the program with no standard output at all, for the "stdout closed"
    // rows.
    if (stdoutPath == "-")
        posix_spawn_file_actions_addclose(&actions, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, outPath.constData(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // stderr always goes to a file truncated on open, so each Finished holds only its own run's
    // text.
    posix_spawn_file_actions_addopen(&actions, 2, errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    Finished finished;
    pid_t pid = 0;
    // posix_spawn returns an error number rather than setting errno, and takes kProgram as a path
    // with no PATH search.
    const int spawnError =
        posix_spawn(&pid, kProgram.constData(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawnError != 0)
        return finished;
    int wstatus = 0;
    // Blocks with no time limit until the child ends.
    if (waitpid(pid, &wstatus, 0) != pid)
        return finished;
    // A normal exit keeps its status, for example 2 for bad usage; death by SIGTERM (15) gives
    // -15.
    finished.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -WTERMSIG(wstatus);
    if (stdoutPath.isEmpty())
        finished.out = ReadAll(home + "/stdout");
    finished.err = ReadAll(home + "/stderr");
    return finished;
}

// Percent-encodes every byte except unreserved characters, space and slash, so a raw byte such as
// 0xFF shows as %FF in a failure message.
QString Shown(const QByteArray& bytes) {
    return QString::fromUtf8(bytes.toPercentEncoding(" /"));
}
} // namespace

// m_tree, m_manyTree and m_home are built once in initTestCase and shared by every test and every
// row.
class TestScanProgram : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void exitStatus_data();
    void exitStatus();
    void dashHAfterDoubleDashIsAFolder();
    void stderrHoldsTheStatusLineAlone_data();
    void stderrHoldsTheStatusLineAlone();
    void stopSignal_data();
    void stopSignal();

private:
    FixtureTree m_tree;     // small files of every kind
    FixtureTree m_manyTree; // enough files that the output outgrows a pipe
    // Home of every spawned child: its XDG folders and, for RunWithBytes, the stdout and stderr
    // capture files.
    QTemporaryDir m_home;
};

// Builds the shared fixture in m_tree: smith.ged, a FIFO and a symlink to it under pipes, a folder
// and a file named with bytes that are not UTF-8, and a folder called -h holding dash.ged.
void TestScanProgram::initTestCase() {
    QVERIFY2(QFile::exists(QString::fromLocal8Bit(kProgram)), kProgram.constData());
    QVERIFY(m_home.isValid());
    m_tree.write("smith.ged", Ged55());
    m_tree.mkdir("pipes");
    // mkfifo returns 0 on success; the FIFO is never opened, which is what the FIFO row checks.
    QVERIFY(::mkfifo(QFile::encodeName(m_tree.path("pipes/pipe.ged")).constData(), 0600) == 0);
    QVERIFY(QFile::link(m_tree.path("pipes/pipe.ged"), m_tree.path("pipes/link.ged")));
    // root() ends in a separator, so the folder sits directly in the root.
    const QByteArray latin1Folder = QFile::encodeName(m_tree.root()) + "f\xe9";
    QVERIFY2(MakeRawFolder(latin1Folder), latin1Folder.constData());
    // The literal is split so that the hex escape stops at \xff; written joined, the following b
    // would count as one more hex digit of the same escape.
    QVERIFY2(WriteRawFile(latin1Folder + "/a\xff"
                                         "b.ged",
                          Ged55()),
             "cannot write a\\xffb.ged");
    m_tree.write("-h/dash.ged", Ged55());
    // Five-digit names, f00000.ged to f02999.ged.
    for (int i = 0; i < kManyFiles; ++i)
        m_manyTree.write(QStringLiteral("f%1.ged").arg(i, 5, 10, QLatin1Char('0')), Ged55());
}

// Status 0 is success, 1 a failed run or write, and 2 a usage error. Each row also names a
// substring that stdout and stderr must contain; an empty one is met by any output.
void TestScanProgram::exitStatus_data() {
    QTest::addColumn<QList<QByteArray>>("args"); // "@" stands for the fixture's root folder
    QTest::addColumn<QByteArray>("stdoutPath");  // empty: captured; "-": closed
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("outHas");
    QTest::addColumn<QByteArray>("errHas");
    using L = QList<QByteArray>;
    // Opening /dev/full succeeds, but every write to it fails with "No space left on device".
    const QByteArray full("/dev/full");
    QTest::newRow("search") << L{"@"} << QByteArray() << 0 << QByteArray("smith.ged")
                            << QByteArray("Search ended (");
    QTest::newRow("tsv to a full disk")
        << L{"@"} << full << 1 << QByteArray() << QByteArray("No space left on device");
    QTest::newRow("json to a full disk")
        << L{"--json", "@"} << full << 1 << QByteArray() << QByteArray("No space left on device");
    QTest::newRow("header to a full disk")
        << L{"--header", "@smith.ged"} << full << 1 << QByteArray() << QByteArray("No space left");
    // Only the status is checked: help that cannot be written must still end with 1.
    QTest::newRow("help to a full disk")
        << L{"--help"} << full << 1 << QByteArray() << QByteArray();
    const QByteArray closed("-");
    // The same line is expected whether search, help or details meets the closed standard output.
    const QByteArray closedSaid("quendal-scan: standard output is closed\n");
    QTest::newRow("search, stdout closed") << L{"@"} << closed << 1 << QByteArray() << closedSaid;
    QTest::newRow("help, stdout closed")
        << L{"--help"} << closed << 1 << QByteArray() << closedSaid;
    QTest::newRow("details, stdout closed")
        << L{"--details", "@smith.ged"} << closed << 1 << QByteArray() << closedSaid;
    QTest::newRow("help") << L{"--help"} << QByteArray() << 0 << QByteArray("  143  ")
                          << QByteArray();
    QTest::newRow("unknown option named")
        << L{"--bogus", "@"} << QByteArray() << 2 << QByteArray() << QByteArray("bogus");
    QTest::newRow("type without a mask") << L{"--type", "GEDCOM", "@"} << QByteArray() << 2
                                         << QByteArray() << QByteArray("no file mask");
    // A --header file that cannot be read fails the run with status 1, and its name appears on
    // stderr.
    QTest::newRow("unreadable header file") << L{"--header", "@missing.ged"} << QByteArray() << 1
                                            << QByteArray() << QByteArray("missing.ged");
    // Details writes a JSON object for the readable file and an error line for the missing one.
    // One failure makes the status 1 even though the other file succeeded.
    QTest::newRow("details of a file and an unreadable one")
        << L{"--details", "@missing.ged", "@smith.ged"} << QByteArray() << 1
        << QByteArray("\"endsWithTrailer\":true") << QByteArray("missing.ged");
    // Never opened: a FIFO would wait for a writer, a device never end.
    QTest::newRow("details of a FIFO reached through a link")
        << L{"--details", "@pipes/link.ged"} << QByteArray() << 1 << QByteArray()
        << QByteArray("pipes/link.ged: not a regular file (FIFO)\n");
    // /dev/zero must be refused by its file type, since reading it would never end.
    QTest::newRow("details of a device")
        << L{"--details", "/dev/zero"} << QByteArray() << 1 << QByteArray()
        << QByteArray("quendal-scan: /dev/zero: not a regular "
                      "file (character device)\n");
    QTest::newRow("details of a folder and a file")
        << L{"--details", "@pipes", "@smith.ged"} << QByteArray() << 1
        << QByteArray("\"endsWithTrailer\":true")
        << QByteArray("pipes: not a regular file (folder)\n");
    QTest::newRow("details to a full disk")
        << L{"--details", "@smith.ged"} << full << 1 << QByteArray() << QByteArray("No space left");
    // The length 11 is given because the bytes hold a NUL, where the one-argument constructor
    // would stop: 5 bytes for the folder, slash and first part, and 6 for "b.ged" plus the NUL
    // that ends a -0 row.
    QTest::newRow("folder not UTF-8, print0") << L{"-0", "@f\xe9"} << QByteArray() << 0
                                              << QByteArray("f\xe9/a\xff"
                                                            "b.ged\0",
                                                            11)
                                              << QByteArray("1 file found");
    // In TSV the byte that is not UTF-8 is written as the four characters \xff rather than raw.
    QTest::newRow("folder not UTF-8, tsv")
        << L{"--", "@f\xe9"} << QByteArray() << 0 << QByteArray("a\\xffb.ged\t") << QByteArray();
}

void TestScanProgram::exitStatus() {
    QFETCH(QList<QByteArray>, args);
    QFETCH(QByteArray, stdoutPath);
    QFETCH(QByteArray, outHas);
    QFETCH(QByteArray, errHas);
    // '@' is replaced by the root's encoded bytes, so raw byte arguments such as the folder name
    // reach the program unchanged.
    const QByteArray root = QFile::encodeName(m_tree.root());
    for (QByteArray& a : args)
        if (a.startsWith('@'))
            a = root + a.mid(1);
    const Finished run = RunWithBytes(args, m_home.path(), stdoutPath);
    QVERIFY2(run.status != -1, "the program did not run");
    QTEST(run.status, "status");
    QVERIFY2(run.out.contains(outHas), qPrintable("stdout: " + Shown(run.out)));
    QVERIFY2(run.err.contains(errHas), qPrintable("stderr: " + Shown(run.err)));
    // On /dev/full the normal "Search ended" line must not appear; the help row, whose expected
    // stderr is empty, skips this check.
    if (stdoutPath == "/dev/full" && !errHas.isEmpty())
        QVERIFY2(!run.err.contains("Search ended ("), qPrintable("stderr: " + Shown(run.err)));
}

// A search that meets nothing unreadable says its final line on stderr and nothing else, with
// every way of reading files.
void TestScanProgram::stderrHoldsTheStatusLineAlone_data() {
    QTest::addColumn<QByteArray>("io");
    for (const char* io : {"threads", "sequential"})
        QTest::newRow(io) << QByteArray(io);
}

// Forty small files are written and the run uses --type All Files. With either --io mode, stderr
// must be exactly the final line, 40 files in 1 folder, with no other text.
void TestScanProgram::stderrHoldsTheStatusLineAlone() {
    QFETCH(QByteArray, io);
    const QTemporaryDir tree;
    QVERIFY(tree.isValid());
    for (int i = 0; i < 40; ++i) {
        QFile file(tree.filePath(QStringLiteral("f%1.ged").arg(i)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("0 HEAD\r\n1 SOUR PAF\r\n0 TRLR\r\n");
    }
    const Finished run = RunWithBytes(
        {"--io", io, "--type", "All Files (*.*)", QFile::encodeName(tree.path())}, m_home.path());
    QCOMPARE(run.status, 0);
    QCOMPARE(run.err, QByteArray("Search ended (40 files found in 1 folder)\n"));
}

void TestScanProgram::dashHAfterDoubleDashIsAFolder() {
    QProcess process;
    process.setProcessEnvironment(IsolatedProcessEnvironment(m_home.path()));
    process.setWorkingDirectory(m_tree.root());
    process.start(QString::fromLocal8Bit(kProgram), {"--", "-h"});
    QVERIFY2(process.waitForFinished(60000), "the program did not end");
    QCOMPARE(process.exitCode(), 0);
    const QByteArray out = process.readAllStandardOutput();
    QVERIFY2(out.contains("dash.ged\t-h/\t"), out.constData());

    process.start(QString::fromLocal8Bit(kProgram), {"-h"});
    QVERIFY2(process.waitForFinished(60000), "the program did not end");
    QCOMPARE(process.exitCode(), 0);
    QVERIFY2(process.readAllStandardOutput().startsWith("Usage:"), "-h did not show the help");
}

// Each expected status is 128 plus the signal number: SIGINT 2 gives 130, SIGTERM 15 gives 143,
// SIGHUP 1 gives 129.
void TestScanProgram::stopSignal_data() {
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<int>("status");
    QTest::newRow("SIGINT") << int(SIGINT) << 130;
    QTest::newRow("SIGTERM") << int(SIGTERM) << 143;
    QTest::newRow("SIGHUP") << int(SIGHUP) << 129;
}

// The program must catch the signal and exit normally with that status rather than die by it. It
// must print a cancelled line and leave stdout as whole JSON rows only, fewer than kManyFiles of
// them.
void TestScanProgram::stopSignal() {
    QFETCH(int, signalNumber);
    QProcess process;
    process.setProcessEnvironment(IsolatedProcessEnvironment(m_home.path()));
    process.start(QString::fromLocal8Bit(kProgram), {"--json", m_manyTree.root()});
    // Once a row has come the handlers are in place; the rest of the output cannot fit in the
    // pipe that nobody reads meanwhile, so the search is still running when the signal comes.
    QVERIFY2(process.waitForReadyRead(60000), "no row came");
    QCOMPARE(::kill(pid_t(process.processId()), signalNumber), 0);
    QVERIFY2(process.waitForFinished(60000), "the program did not end");
    // NormalExit means the handler turned the signal into an exit; a death by the signal would
    // show as a crash here.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QTEST(process.exitCode(), "status");
    const QByteArray err = process.readAllStandardError();
    QVERIFY2(err.startsWith("Search cancelled ("), err.constData());
    const QByteArray out = process.readAllStandardOutput();
    QVERIFY2(out.endsWith('\n'), qPrintable("the last row is cut: " + out.right(100)));
    const QList<QByteArray> rows = out.chopped(1).split('\n');
    QVERIFY2(rows.size() < kManyFiles, qPrintable(QString::number(rows.size())));
    for (const QByteArray& row : rows)
        QVERIFY2(row.startsWith("{\"Name\":\"f") && row.endsWith("null}"), row.constData());
}

QTEST_GUILESS_MAIN(TestScanProgram)
#include "tst_scanprogram.moc"
