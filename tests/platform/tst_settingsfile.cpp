/*
 * Drives ReplaceSettingsFile, ReadSettingsFile and the ini settings medium through
 * FaultyFileCalls, which counts each file call and can fail a chosen one with a chosen error or
 * shorten writes. A save must create a temporary file beside the real one, write, sync, close,
 * rename it over the original and sync the folder. Any failure before the rename must leave the
 * old contents and no leftover, and every problem must name the native path and the system's error
 * text. Reads sort a path into read, missing or unreadable, and a later start removes leftover
 * temporary files whose names match the settings file's own.
 */
#include "FaultyFileCalls.h"
#include "FileContents.h"
#include "SmallTmpfs.h"
#include "platform/SettingsFile.h"
#include "platform/SettingsMedium.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

// Lets FileCall serve as a QTest data column; Setup is declared below for the same reason.
Q_DECLARE_METATYPE(FileCall)

namespace {
// Two contents that differ, so a test can tell which one survived a save.
const QByteArray kOld = "[FindFiles]\nLookIn1=\"/old/\"\n";
const QByteArray kNew = "[FindFiles]\nLookIn1=\"/new/\"\nLookIn2=\"/newer/\"\n";

// Checks match problem texts against the system's own wording, so they hold whatever language
// strerror uses.
QString Reason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// True only when the file opened and every byte went in.
bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Hidden is included because leftover new files start with a dot; the dot entries are left out so
// an untouched folder lists only its real files.
QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// How readOutcome prepares the settings path before reading it.
enum class Setup {
    NamedPipe,
    Missing,
    FolderMissing,
    ParentIsFile,
    Folder,
    NoPermission,
    ReadFailsPartWay,
    AtLimit,
    OverLimit
};
} // namespace

Q_DECLARE_METATYPE(Setup)

class TestSettingsFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void replaceDoesEveryStep();
    void failedStepKeepsOldFile_data();
    void failedStepKeepsOldFile();
    void interruptedWriteIsRepeated();
    void folderSyncFailureIsReported();
    void fullDiskKeepsOldFile();
    void readOutcome_data();
    void readOutcome();
    void replaceWritesThroughLinks();
    void replaceKeepsPermissions_data();
    void replaceKeepsPermissions();
    void replaceLeavesWhatIsNoFile_data();
    void replaceLeavesWhatIsNoFile();
    void leftoverNames_data();
    void leftoverNames();
    void leftoversRemovedAtStart();
    void leftoverThatCannotGoIsReported();
};

void TestSettingsFile::replaceDoesEveryStep() {
    QTemporaryDir dir;
    const QString path = dir.filePath("Torvex-Quendal.ini");
    QVERIFY(WriteBytes(path, kOld));
    FaultyFileCalls calls;
    QString problem;
    QVERIFY2(ReplaceSettingsFile(calls, path, kNew, problem), qPrintable(problem));
    QCOMPARE(Contents(path), kNew);
    QCOMPARE(Entries(dir.path()), QStringList{"Torvex-Quendal.ini"});
    // Exactly one of each step, except writes, which may be split into several calls.
    QCOMPARE(calls.count(FileCall::CreateExclusive), 1);
    QVERIFY2(calls.count(FileCall::Write) >= 1, "the bytes were not written");
    QCOMPARE(calls.count(FileCall::Sync), 1);
    QCOMPARE(calls.count(FileCall::Close), 1);
    QCOMPARE(calls.count(FileCall::Rename), 1);
    QCOMPARE(calls.count(FileCall::SyncFolder), 1);
    // The new file was made beside the old one, under a name the next start recognises.
    QCOMPARE(calls.created.size(), 1);
    // Made in the same folder, so the rename stays within one file system.
    QCOMPARE(QFileInfo(calls.created[0]).absolutePath(), QFileInfo(path).absolutePath());
    // The temporary name must match the pattern used by the clean-up at start, or a file left by a
    // killed save would not be recognised.
    QVERIFY2(IsSettingsTempName(QFileInfo(calls.created[0]).fileName(), "Torvex-Quendal.ini"),
             qPrintable(calls.created[0]));
}

void TestSettingsFile::failedStepKeepsOldFile_data() {
    QTest::addColumn<FileCall>("step");
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("nth");
    // Per-call write cap, -1 for none; e.g. the short-write row caps writes at 7 bytes, so the
    // first write is short and the second Write call is the one that fails with ENOSPC.
    QTest::addColumn<qint64>("writeLimit");
    QTest::newRow("create: disk full") << FileCall::CreateExclusive << ENOSPC << 1 << qint64(-1);
    QTest::newRow("create: no access") << FileCall::CreateExclusive << EACCES << 1 << qint64(-1);
    QTest::newRow("write: disk full") << FileCall::Write << ENOSPC << 1 << qint64(-1);
    QTest::newRow("write: quota") << FileCall::Write << EDQUOT << 1 << qint64(-1);
    QTest::newRow("write: full after a short write") << FileCall::Write << ENOSPC << 2 << qint64(7);
    // A write that fails with error 0 must still be reported, with the disk-full wording, as the
    // reason check in the test requires.
    QTest::newRow("write: no progress") << FileCall::Write << 0 << 1 << qint64(-1);
    // kNew is 46 bytes, so two 5-byte writes succeed and the third call hits EIO part way through
    // the file.
    QTest::newRow("write: I/O error") << FileCall::Write << EIO << 3 << qint64(5);
    QTest::newRow("fsync: disk full") << FileCall::Sync << ENOSPC << 1 << qint64(-1);
    QTest::newRow("fsync: I/O error") << FileCall::Sync << EIO << 1 << qint64(-1);
    QTest::newRow("close: disk full") << FileCall::Close << ENOSPC << 1 << qint64(-1);
    QTest::newRow("close: I/O error") << FileCall::Close << EIO << 1 << qint64(-1);
    // Even a failed rename must leave the old file and no temporary one.
    QTest::newRow("rename: busy") << FileCall::Rename << EBUSY << 1 << qint64(-1);
    QTest::newRow("rename: disk full") << FileCall::Rename << ENOSPC << 1 << qint64(-1);
}

void TestSettingsFile::failedStepKeepsOldFile() {
    QFETCH(FileCall, step);
    QFETCH(int, error);
    QFETCH(int, nth);
    QFETCH(qint64, writeLimit);
    QTemporaryDir dir;
    const QString path = dir.filePath("Torvex-Quendal.ini");
    QVERIFY(WriteBytes(path, kOld));
    FaultyFileCalls calls;
    calls.failOn(step, error, nth);
    calls.limitWrites(writeLimit);
    QString problem;
    QVERIFY2(!ReplaceSettingsFile(calls, path, kNew, problem), "a failed step counted as success");
    QCOMPARE(Contents(path), kOld);
    QCOMPARE(Entries(dir.path()), QStringList{"Torvex-Quendal.ini"}); // no new file left
    QVERIFY2(problem.contains(QDir::toNativeSeparators(path)), qPrintable(problem));
    QVERIFY2(problem.contains(Reason(error == 0 ? ENOSPC : error)), qPrintable(problem));
    // Failures before the rename end the save there; only a failing rename is itself attempted,
    // once.
    QCOMPARE(calls.count(FileCall::Rename), step == FileCall::Rename ? 1 : 0);
}

void TestSettingsFile::interruptedWriteIsRepeated() {
    QTemporaryDir dir;
    const QString path = dir.filePath("Torvex-Quendal.ini");
    FaultyFileCalls calls;
    // EINTR on the second write, with writes capped at 3 bytes, must be retried rather than end
    // the save; no old file exists here, so this is also a first save.
    calls.failOn(FileCall::Write, EINTR, 2, false);
    calls.limitWrites(3);
    QString problem;
    QVERIFY2(ReplaceSettingsFile(calls, path, kNew, problem), qPrintable(problem));
    QCOMPARE(Contents(path), kNew);
}

void TestSettingsFile::folderSyncFailureIsReported() {
    // The new file is in place by then; what failed is only its safety against a power cut.
    QTemporaryDir dir;
    const QString path = dir.filePath("Torvex-Quendal.ini");
    QVERIFY(WriteBytes(path, kOld));
    FaultyFileCalls calls;
    calls.failOn(FileCall::SyncFolder, EIO);
    QString problem;
    // A failed folder sync is still a failure to the caller even though the rename already
    // happened, so the new contents and no leftover are expected below.
    QVERIFY2(!ReplaceSettingsFile(calls, path, kNew, problem), "the failure was not reported");
    QVERIFY2(problem.contains(Reason(EIO)), qPrintable(problem));
    QCOMPARE(Contents(path), kNew);
    QCOMPARE(Entries(dir.path()), QStringList{"Torvex-Quendal.ini"});
}

void TestSettingsFile::fullDiskKeepsOldFile() {
    QTemporaryDir dir;
    // A small file system mounted over the temporary folder, so it can be filled for real; the
    // test skips where that cannot be set up.
    SmallTmpfs disk(dir.path(), 32);
    if (!disk.ready())
        QSKIP(qPrintable(disk.why()));
    auto medium = CreateIniSettingsMedium(dir.path());
    const QString key = QStringLiteral("\\Software\\Torvex-Quendal\\FindFiles");
    for (int n = 1; n <= 10; ++n)
        QVERIFY(medium->writeText(key, QStringLiteral("LookIn%1").arg(n),
                                  QStringLiteral("/old/%1").arg(n)));
    // Where the ini medium keeps the key used above, relative to the folder it was created on.
    const QString path = dir.filePath("Software/Torvex-Quendal.ini");
    const QByteArray before = Contents(path);
    QVERIFY2(disk.fill(), "the small disk never became full");

    // Inside the batch, ten 300-character values make one save that needs more room than the full
    // disk has; endBatch must report it.
    medium->beginBatch();
    for (int n = 1; n <= 10; ++n)
        medium->writeText(key, QStringLiteral("LookIn%1").arg(n), QString(300, QLatin1Char('n')));
    QVERIFY2(!medium->endBatch(), "a save on a full disk counted as success");
    QCOMPARE(Contents(path), before);
    QCOMPARE(Entries(dir.filePath("Software")), QStringList{"Torvex-Quendal.ini"});
    QVERIFY2(medium->writeProblem().contains(Reason(ENOSPC)), qPrintable(medium->writeProblem()));

    // With room again the same save goes through: the disk was the only obstacle.
    QVERIFY(disk.free());
    QVERIFY2(medium->writeText(key, "LookIn1", "/new/"), qPrintable(medium->writeProblem()));
    QString value;
    // A fresh medium reads the file as saved: LookIn2 still holds its old value, so the failed
    // batch's values were not carried into the later save.
    QVERIFY(CreateIniSettingsMedium(dir.path())->readText(key, "LookIn2", value));
    QCOMPARE(value, QStringLiteral("/old/2"));
}

void TestSettingsFile::readOutcome_data() {
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("reason");
    // Outcomes travel as int, so the data column needs no metatype declaration for the enum.
    const int read = int(SettingsFileRead::Outcome::Read);
    const int missing = int(SettingsFileRead::Outcome::Missing);
    const int unreadable = int(SettingsFileRead::Outcome::Unreadable);
    QTest::newRow("missing") << Setup::Missing << missing << QString();
#ifdef Q_OS_UNIX
    // Opened without waiting for a writer, so start-up is not held up, and never read.
    QTest::newRow("a named pipe in its place")
        << Setup::NamedPipe << unreadable << QStringLiteral("is not a regular file");
#endif
    // A missing folder, or a file where the folder should be, counts as a missing settings file
    // rather than an unreadable one.
    QTest::newRow("folder missing") << Setup::FolderMissing << missing << QString();
    QTest::newRow("a file where the folder should be")
        << Setup::ParentIsFile << missing << QString();
    QTest::newRow("a folder in its place")
        << Setup::Folder << unreadable << QStringLiteral("is not a regular file");
    QTest::newRow("no permission") << Setup::NoPermission << unreadable << Reason(EACCES);
    QTest::newRow("read fails part way") << Setup::ReadFailsPartWay << unreadable << Reason(EIO);
    // The limit is inclusive: a file of exactly kSettingsFileLimit bytes is read, and one more
    // byte makes it unreadable.
    QTest::newRow("16 MiB exactly") << Setup::AtLimit << read << QString();
    QTest::newRow("over 16 MiB") << Setup::OverLimit << unreadable << "larger than 16 MiB";
}

void TestSettingsFile::readOutcome() {
    QFETCH(Setup, setup);
    QFETCH(int, outcome);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QString path = dir.filePath("Torvex-Quendal.ini");
    FaultyFileCalls calls;
    QByteArray written;
    switch (setup) {
    case Setup::NamedPipe:
#ifdef Q_OS_UNIX
        // Only reached on Unix, where the matching row is added.
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
#endif
        break;
    case Setup::Missing:
        break;
    case Setup::FolderMissing:
        path = dir.filePath("Software/Torvex-Quendal.ini");
        break;
    case Setup::ParentIsFile:
        QVERIFY(WriteBytes(dir.filePath("Software"), "x"));
        path = dir.filePath("Software/Torvex-Quendal.ini");
        break;
    case Setup::Folder:
        QVERIFY(QDir(dir.path()).mkdir("Torvex-Quendal.ini"));
        break;
    case Setup::NoPermission:
        QVERIFY(WriteBytes(path, kOld));
        calls.failOn(FileCall::OpenForReading, EACCES);
        break;
    case Setup::ReadFailsPartWay:
        // Over 200 KiB, so that the reader makes a second Read call, which fails with EIO after
        // data has already arrived.
        written = kOld + QByteArray(200 * 1024, ';');
        QVERIFY(WriteBytes(path, written));
        calls.failOn(FileCall::Read, EIO, 2);
        break;
    case Setup::AtLimit:
    case Setup::OverLimit: {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(kOld) == kOld.size());
        // resize pads with zero bytes up to the limit, or one past it; written then holds exactly
        // what is on disk.
        QVERIFY(file.resize(kSettingsFileLimit + (setup == Setup::OverLimit ? 1 : 0)));
        file.close();
        written = Contents(path);
        break;
    }
    }
    const SettingsFileRead result = ReadSettingsFile(calls, path);
    QCOMPARE(int(result.outcome), outcome);
    if (outcome == int(SettingsFileRead::Outcome::Unreadable)) {
        QVERIFY2(result.problem.contains(reason), qPrintable(result.problem));
        // Every unreadable outcome names the path in native form as well as the reason.
        QVERIFY2(result.problem.contains(QDir::toNativeSeparators(path)),
                 qPrintable(result.problem));
    } else {
        // For Read and Missing the problem is empty; for Missing, both bytes and written are
        // empty.
        QVERIFY2(result.problem.isEmpty(), qPrintable(result.problem));
        QCOMPARE(result.bytes.size(), written.size()); // the whole file, not a first part
        QVERIFY2(result.bytes == written, "the bytes read differ from the file");
    }
}

// A settings file kept as a link into a dotfiles folder stays a link: the file it leads to (over
// two links) is what is replaced, with its new file beside it, not beside the link.
void TestSettingsFile::replaceWritesThroughLinks() {
#ifndef Q_OS_UNIX
    QSKIP("symbolic links of the POSIX kind");
#else
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("dotfiles"));
    QVERIFY(QDir(dir.path()).mkpath("config"));
    const QString target = dir.filePath("dotfiles/quendal.ini");
    QVERIFY(WriteBytes(target, kOld));
    QVERIFY(QFile::link(target, dir.filePath("dotfiles/middle.ini")));
    const QString path = dir.filePath("config/Torvex-Quendal.ini");
    // This link is relative and leads to middle.ini, itself a link to the real file's absolute
    // path, so both kinds of link must be followed.
    QVERIFY(QFile::link("../dotfiles/middle.ini", path));
    FaultyFileCalls calls;
    QString problem;
    QVERIFY2(ReplaceSettingsFile(calls, path, "[FindFiles]\n", problem), qPrintable(problem));
    QVERIFY2(QFileInfo(path).isSymbolicLink(), "the link was replaced by a plain file");
    QCOMPARE(QFileInfo(path).symLinkTarget(), dir.filePath("dotfiles/middle.ini"));
    QVERIFY2(QFileInfo(dir.filePath("dotfiles/middle.ini")).isSymbolicLink(),
             "the link in between was replaced");
    QCOMPARE(Contents(target), QByteArray("[FindFiles]\n"));
    QCOMPARE(calls.created.size(), 1);
    // The temporary file was made beside the real file, so the rename replaced that file and left
    // both links as they were.
    QCOMPARE(QFileInfo(calls.created.front()).absolutePath(), dir.filePath("dotfiles"));
    // Files includes links, so this shows the link is the only file in config and no temporary
    // file was left there.
    QCOMPARE(QDir(dir.filePath("config")).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList{"Torvex-Quendal.ini"});
#endif
}

void TestSettingsFile::replaceKeepsPermissions_data() {
    QTest::addColumn<int>("before"); // -1: no file yet
    QTest::addColumn<int>("newFile");
    QTest::addColumn<int>("after");
    QTest::newRow("private stays private") << 0600 << 0600 << 0600;
    QTest::newRow("group-readable stays so") << 0640 << 0600 << 0640;
    QTest::newRow("read-only for others stays so") << 0644 << 0600 << 0644;
    QTest::newRow("a new settings file is private") << -1 << 0600 << 0600;
    // 0666 less umask 022 gives 0644; existing files keep their own mode whatever newFile asks,
    // e.g. 0640 stays 0640 though newFile is 0600.
    QTest::newRow("a new export less the umask") << -1 << 0666 << 0644;
}

// The new file takes the old one's permissions, whatever the umask; a new one is made with the
// permissions asked for, less the umask's (022 here).
void TestSettingsFile::replaceKeepsPermissions() {
#ifndef Q_OS_UNIX
    QSKIP("permission bits of the POSIX kind");
#else
    QFETCH(int, before);
    QFETCH(int, newFile);
    QFETCH(int, after);
    QTemporaryDir dir;
    const QString path = dir.filePath("Torvex-Quendal.ini");
    if (before >= 0) {
        QVERIFY(WriteBytes(path, kOld));
        QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(before)) == 0);
    }
    // umask is process-wide; it is restored right after the call, before any check that could end
    // the test early, so later tests see the old mask.
    const mode_t umaskBefore = ::umask(022);
    FaultyFileCalls calls;
    QString problem;
    const bool replaced =
        ReplaceSettingsFile(calls, path, "[FindFiles]\n", problem, unsigned(newFile));
    ::umask(umaskBefore);
    QVERIFY2(replaced, qPrintable(problem));
    struct stat st {};
    QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0);
    // 07777 drops the file-type bits, keeping permission, setuid, setgid and sticky bits.
    QCOMPARE(int(st.st_mode & 07777), after);
#endif
}

void TestSettingsFile::replaceLeavesWhatIsNoFile_data() {
    QTest::addColumn<bool>("fifo"); // else a folder
    QTest::newRow("a named pipe") << true;
    QTest::newRow("a folder") << false;
}

// What is not a regular file in the settings file's place is never written over.
void TestSettingsFile::replaceLeavesWhatIsNoFile() {
    QFETCH(bool, fifo);
    QTemporaryDir dir;
    const QString path = dir.filePath("Torvex-Quendal.ini");
    if (fifo) {
#ifdef Q_OS_UNIX
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
#else
        QSKIP("named pipes of the POSIX kind");
#endif
    } else {
        QVERIFY(QDir(dir.path()).mkdir("Torvex-Quendal.ini"));
    }
    FaultyFileCalls calls;
    QString problem;
    // Refused before anything is created: no exclusive create happens, and the exact problem text
    // is checked.
    QVERIFY2(!ReplaceSettingsFile(calls, path, "[FindFiles]\n", problem),
             "a save over something that is no file counted as done");
    QCOMPARE(problem,
             QStringLiteral("\"%1\" is not a regular file").arg(QDir::toNativeSeparators(path)));
    QCOMPARE(calls.count(FileCall::CreateExclusive), 0);
    const QFileInfo info(path);
    // A pipe still exists but is no regular file; a folder must still be a folder.
    QVERIFY2(fifo ? !info.isFile() && info.exists() : info.isDir(),
             "what was in the settings file's place is gone");
}

void TestSettingsFile::leftoverNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("ours");
    // A name must be a dot, the settings file's name, a dot, exactly six letters or digits, then
    // .tmp; each row below breaks one part of that.
    QTest::newRow("ours") << ".Torvex-Quendal.ini.Ab12Cd.tmp" << true;
    QTest::newRow("ours, digits only") << ".Torvex-Quendal.ini.000000.tmp" << true;
    QTest::newRow("five characters") << ".Torvex-Quendal.ini.Ab12C.tmp" << false;
    QTest::newRow("seven characters") << ".Torvex-Quendal.ini.Ab12Cde.tmp" << false;
    QTest::newRow("not a letter or digit") << ".Torvex-Quendal.ini.Ab-2Cd.tmp" << false;
    QTest::newRow("another file's") << ".Torvex.ini.Ab12Cd.tmp" << false;
    QTest::newRow("no leading dot") << "Torvex-Quendal.ini.Ab12Cd.tmp" << false;
    QTest::newRow("other ending") << ".Torvex-Quendal.ini.Ab12Cd.tmpx" << false;
    QTest::newRow("the file itself") << "Torvex-Quendal.ini" << false;
    QTest::newRow("an editor's backup") << "Torvex-Quendal.ini~" << false;
}

void TestSettingsFile::leftoverNames() {
    QFETCH(QString, name);
    QFETCH(bool, ours);
    QCOMPARE(IsSettingsTempName(name, "Torvex-Quendal.ini"), ours);
}

void TestSettingsFile::leftoversRemovedAtStart() {
    // A save cut short (the program killed) leaves its new file; the next start removes it and
    // nothing else.
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("Software"));
    const QString folder = dir.filePath("Software");
    QVERIFY(WriteBytes(folder + "/Torvex-Quendal.ini", kOld));
    // A cut-short save holding the first nine bytes of kNew, under a name that matches the
    // pattern.
    QVERIFY(WriteBytes(folder + "/.Torvex-Quendal.ini.Xy12Zq.tmp", kNew.left(9)));
    // Kept: the hyphen breaks the six-character part, and the next file belongs to another
    // settings file's name.
    QVERIFY(WriteBytes(folder + "/.Torvex-Quendal.ini.Ab-2Cd.tmp", "not ours"));
    QVERIFY(WriteBytes(folder + "/.Torvex.ini.Ab12Cd.tmp", "not ours"));
    auto medium = CreateIniSettingsMedium(dir.path());
    medium->createKey("\\Software\\Torvex-Quendal"); // what the window does first
    // Only the matching leftover is gone, and the settings file is untouched.
    QCOMPARE(Entries(folder), (QStringList{".Torvex-Quendal.ini.Ab-2Cd.tmp",
                                           ".Torvex.ini.Ab12Cd.tmp", "Torvex-Quendal.ini"}));
    QCOMPARE(Contents(folder + "/Torvex-Quendal.ini"), kOld);
}

void TestSettingsFile::leftoverThatCannotGoIsReported() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("Software"));
    const QString leftover = dir.filePath("Software/.Torvex-Quendal.ini.Xy12Zq.tmp");
    QVERIFY(WriteBytes(leftover, "x"));
    FaultyFileCalls calls;
    calls.failOn(FileCall::Remove, EACCES);
    // The medium is given the faulty calls, so Remove fails with EACCES during its clean-up.
    auto medium = CreateIniSettingsMedium(dir.path(), calls);
    // The warning must appear with this exact text; escape makes the path and reason match
    // literally, and an expected message that never comes fails the test.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(
                                           "cannot remove \"" + QDir::toNativeSeparators(leftover) +
                                           "\": " + Reason(EACCES))));
    medium->createKey("\\Software\\Torvex-Quendal");
    // A leftover that cannot be removed stays, and the warning is the only sign of it.
    QVERIFY(QFile::exists(leftover));
}

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
