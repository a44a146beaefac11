/*
 * Checks the failure reporter against a state folder redirected into a temporary directory. Direct
 * calls to WriteFailureReport must produce distinct files that name the version, what failed and
 * where. A reporter installed in a forked child must leave exactly one report when the child dies
 * of an uncaught exception or a fatal signal, and none when it exits normally. Each test starts
 * from an empty quendal folder, and forked children inherit the redirected environment, so the
 * parent can count the files they leave.
 */
#include "platform/FailureReport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Sorted by name, so when there is a single report, first() picks it.
QStringList Reports(const QString& state) {
    return QDir(state + QStringLiteral("/quendal")).entryList(QDir::Files, QDir::Name);
}

QString ReadReport(const QString& state, const QString& name) {
    QFile file(state + QStringLiteral("/quendal/") + name);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

// Ends the program with an exception in hand, as when nothing catches it.
void EndWithUncaughtException() {
    try {
        throw std::runtime_error("the family tree has a loop");
    } catch (...) {
        // Calling terminate inside the handler keeps the exception current, so
        // std::current_exception still yields it; the test expects its what() text in the report.
        std::terminate();
    }
}

// Runs body in a child process and returns how it ended.
int InChild(const std::function<void()>& body) {
    // The child inherits XDG_STATE_HOME set by init, so its report lands where the parent looks;
    // ::_exit skips the exit handlers and static destructors that a normal return would run in the
    // copy.
    const pid_t child = ::fork();
    if (child == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}
} // namespace

class TestFailureReport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void reportHasWhatWhereVersion();
    void reportsNeverOverwrite();
    void uncaughtExceptionIsReported();
    void fatalSignalIsReported();
    void nothingIsWrittenWithoutAFailure();

private:
    // One folder serves the whole test object, so a report left by one test would otherwise still
    // be there in the next.
    QTemporaryDir m_state;
};

void TestFailureReport::init() {
    qputenv("XDG_STATE_HOME", QFile::encodeName(m_state.path()));
    // Removing the folder before each test makes report counts start at zero, and lets the last
    // test check that the folder never appears.
    QDir(m_state.path() + QStringLiteral("/quendal")).removeRecursively();
}

void TestFailureReport::reportHasWhatWhereVersion() {
    const QString path =
        WriteFailureReport(QStringLiteral("disk on fire"), QStringLiteral("the search worker"),
                           QStringLiteral("1.0.1"));
    QVERIFY(path.startsWith(m_state.path() + QStringLiteral("/quendal/failure-")));
    const QString text = ReadReport(m_state.path(), QFileInfo(path).fileName());
    QVERIFY(text.contains(QLatin1String("Quendal 1.0.1")));
    // Two spaces after the colon make "What:  " as wide as "Where: ".
    QVERIFY(text.contains(QLatin1String("What:  disk on fire")));
    QVERIFY(text.contains(QLatin1String("Where: the search worker")));
    QVERIFY(FailureMessage(path).contains(path));
}

void TestFailureReport::reportsNeverOverwrite() {
    const QString first =
        WriteFailureReport(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("1"));
    const QString second =
        WriteFailureReport(QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("1"));
    QVERIFY2(!first.isEmpty(), "the first report was not written");
    QVERIFY2(!second.isEmpty(), "the second report was not written");
    QVERIFY2(first != second, qPrintable(QStringLiteral("both reports went to %1").arg(first)));
    QCOMPARE(Reports(m_state.path()).size(), 2);
}

void TestFailureReport::uncaughtExceptionIsReported() {
    const int status = InChild([] {
        InstallFailureReporter(QStringLiteral("9.8.7"), {});
        EndWithUncaughtException();
    });
    QVERIFY2(WIFSIGNALED(status),
             qPrintable(
                 QStringLiteral("the child did not end by a signal: wait status %1").arg(status)));
    // The report must not swallow the failure: the child must still end by SIGABRT after writing,
    // as an unhandled terminate does.
    QCOMPARE(WTERMSIG(status), SIGABRT);
    const QStringList reports = Reports(m_state.path());
    QCOMPARE(reports.size(), 1);
    const QString text = ReadReport(m_state.path(), reports.first());
    QVERIFY2(text.contains(QLatin1String("uncaught exception: the family tree has a loop")),
             qPrintable(text));
    QVERIFY(text.contains(QLatin1String("Quendal 9.8.7")));
    QVERIFY(text.contains(QLatin1String("user-interface thread")));
}

void TestFailureReport::fatalSignalIsReported() {
    const int status = InChild([] {
        InstallFailureReporter(QStringLiteral("9.8.7"), {});
        std::raise(SIGSEGV);
    });
    QVERIFY2(WIFSIGNALED(status),
             qPrintable(
                 QStringLiteral("the child did not end by a signal: wait status %1").arg(status)));
    // After writing, the reporter must let the signal take its course, so the child still dies by
    // SIGSEGV.
    QCOMPARE(WTERMSIG(status), SIGSEGV);
    const QStringList reports = Reports(m_state.path());
    QCOMPARE(reports.size(), 1);
    QVERIFY(ReadReport(m_state.path(), reports.first()).contains(QLatin1String("SIGSEGV")));
}

void TestFailureReport::nothingIsWrittenWithoutAFailure() {
    const int status = InChild([] { InstallFailureReporter(QStringLiteral("9.8.7"), {}); });
    QVERIFY2(WIFEXITED(status),
             qPrintable(QStringLiteral("the child did not exit: wait status %1").arg(status)));
    QCOMPARE(WEXITSTATUS(status), 0);
    // Installing the reporter alone must not even create the folder.
    QVERIFY(!QFileInfo::exists(m_state.path() + QStringLiteral("/quendal")));
}

QTEST_GUILESS_MAIN(TestFailureReport)
#include "tst_failurereport.moc"
