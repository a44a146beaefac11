/*
 * Tests the INI-backed settings medium and its document parser. Values written under a backslash
 * key path land in a .ini file beneath the given folder, and they read back exactly after a fresh
 * start. Lines the medium does not own survive a rewrite byte for byte, a batch of writes reaches
 * disk as one replacement, and a file that could not be read is never overwritten. Each test makes
 * its own QTemporaryDir, so no state carries over between them. FaultyFileCalls is handed to
 * CreateIniSettingsMedium to count file operations and to inject errors.
 */
#include "FaultyFileCalls.h"
#include "FileContents.h"
#include "platform/IniDocument.h"
#include "platform/ProgramVersion.h"
#include "platform/SettingsFile.h"
#include "platform/SettingsMedium.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {
// The key path most tests use; its last part becomes the [FindFiles] group inside
// Software/Torvex-Quendal.ini, as layoutOnDisk shows for Location.
const QString kFindFiles = QStringLiteral("\\Software\\Torvex-Quendal\\FindFiles");

// The file the medium keeps for the key \Software\Torvex-Quendal, beneath the given temporary
// folder.
QString IniPath(const QTemporaryDir& dir) {
    return dir.filePath("Software/Torvex-Quendal.ini");
}

// Puts exact hand-made bytes in place before any medium exists; mkpath comes first because QFile
// does not create the Software folder, and false means the open failed or the write was short.
bool PutIni(const QTemporaryDir& dir, const QByteArray& bytes) {
    QDir(dir.path()).mkpath("Software");
    QFile file(IniPath(dir));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The ways unreadableFileNeverWritten spoils the settings file: something other than a regular
// file at its path, a refused open, a read error part way through, or a size just over
// kSettingsFileLimit.
enum class Unreadable { Folder, NamedPipe, NoPermission, ReadFailsPartWay, OverLimit };
} // namespace

// Registers the enum with Qt's meta-type system so that QTest::addColumn and QFETCH can carry it
// as a data column.
Q_DECLARE_METATYPE(Unreadable)

class TestSettingsMedium : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void damagedFileLoadsWhatItCan();
    void layoutOnDisk();
    void companionKeyAsFileOrFolder();
    void readCreatesNothing();
    void failedWriteKeepsPreviousFile();
    void unknownLinesKept_data();
    void unknownLinesKept();
    void largeFileReadWhole();
    void batchWritesOnce();
    void unreadableFileNeverWritten_data();
    void unreadableFileNeverWritten();
    void shortVersion_data();
    void shortVersion();
};

// Values that a naive INI writer would lose: blanks it would trim, characters INI syntax gives
// meaning to, line ends, control bytes and NUL, a lone surrogate with no valid UTF-8 form, text
// that looks like an escape, and a 100000-character value.
void TestSettingsMedium::roundTrip_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("blanks around") << "  C:\\Family  ";
    QTest::newRow("backslashes") << "\\\\server\\share\\";
    QTest::newRow("quotes") << "\"smith\" and \"jones";
    QTest::newRow("equals semicolon hash") << "a=b;c#d [x]";
    QTest::newRow("leading semicolon") << "; not a comment";
    QTest::newRow("non-ascii") << QStringLiteral(
        "M\u00fcller \u00c5str\u00f6m \u4e2d\u6587 \U0001F600");
    QTest::newRow("line ends and tab") << "a\nb\r\nc\td";
    QTest::newRow("control characters") << QString::fromLatin1("a\x01\x1f\x7f", 4);
    // The explicit length 3 keeps the text past the NUL; without it fromLatin1 would stop after
    // "a".
    QTest::newRow("nul") << QString::fromLatin1("a\0b", 3);
    // 0xDC80 is a low surrogate with no high surrogate before it, so a plain UTF-8 conversion
    // could not carry it unchanged.
    QTest::newRow("lone surrogate") << QString(QChar(0xDC80)) + "x";
    QTest::newRow("escape-looking text") << "\\u0041 \\n";
    QTest::newRow("very long") << QString(100000, QLatin1Char('x'));
}

// LookIn2 is written after the test value, so a value that spilled past its own line or quote
// would break the second read.
void TestSettingsMedium::roundTrip() {
    QFETCH(QString, text);
    QTemporaryDir dir;
    auto medium = CreateIniSettingsMedium(dir.path());
    QVERIFY(medium->writeText("\\Software\\Torvex-Quendal\\FindFiles", "LookIn1", text));
    QVERIFY(medium->writeText("\\Software\\Torvex-Quendal\\FindFiles", "LookIn2", "after"));
    auto again = CreateIniSettingsMedium(dir.path()); // a new start reads the file afresh
    QString read;
    QVERIFY(again->readText("\\Software\\Torvex-Quendal\\FindFiles", "lookin1", read)); // any case
    QCOMPARE(read, text);
    QVERIFY(again->readText("\\Software\\Torvex-Quendal\\FindFiles", "LookIn2", read));
    QCOMPARE(read, QStringLiteral("after"));
}

void TestSettingsMedium::damagedFileLoadsWhatItCan() {
    // Bad lines: a cut quote, an unknown escape, a line without "=", a broken group header, bad
    // UTF-8.
    const QByteArray damaged = "[FindFiles]\n"
                               "LookIn1=\"/good/one\"\n"
                               "LookIn2=\"cut off\n"
                               "garbage without equals\n"
                               "LookIn3=\"bad \\q escape\"\n"
                               "LookIn4=plain text  \n"
                               "\xff\xfe=\"x\"\n"
                               "[Loca\n"
                               "Path=\"nowhere\"\n"
                               "[Location]\n"
                               "Path=\"/opt/quendal/\"\n";
    // Parsing goes straight to IniDocument with no file or medium; bad lines are dropped from
    // reading, but reading carries on past them to the later [Location] group.
    const IniDocument doc = IniDocument::parse(damaged);
    QString v;
    QVERIFY(doc.read("FindFiles", "LookIn1", v));
    QCOMPARE(v, QStringLiteral("/good/one"));
    // A quote left open to the line end makes LookIn2 unreadable, rather than taking the rest of
    // the line or the lines after it.
    QVERIFY(!doc.read("FindFiles", "LookIn2", v));
    // An unknown escape such as \q rejects the whole value, not just the escape.
    QVERIFY(!doc.read("FindFiles", "LookIn3", v));
    // An unquoted value loses its trailing blanks: "plain text  " reads as "plain text".
    QVERIFY(doc.read("FindFiles", "LookIn4", v));
    QCOMPARE(v, QStringLiteral("plain text"));
    QVERIFY(doc.read("Location", "Path", v));
    QCOMPARE(v, QStringLiteral("/opt/quendal/"));
}

void TestSettingsMedium::layoutOnDisk() {
    QTemporaryDir dir;
    auto medium = CreateIniSettingsMedium(dir.path());
    // createKey on the top key alone makes the .ini file, before any group is in it.
    medium->createKey("\\Software\\Torvex-Quendal");
    QVERIFY(QFile::exists(dir.filePath("Software/Torvex-Quendal.ini")));
    medium->writeText("\\Software\\Torvex-Quendal\\Location", "Path", "/opt/q/");
    QFile file(dir.filePath("Software/Torvex-Quendal.ini"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A subkey becomes an INI group, and its value is written in quotes with an LF line end.
    QCOMPARE(file.readAll(), QByteArray("[Location]\nPath=\"/opt/q/\"\n"));
    QVERIFY(medium->keyExists("\\Software\\Torvex-Quendal\\Location"));
    // keyExists for a subkey is true only once its group is in the file.
    QVERIFY(!medium->keyExists("\\Software\\Torvex-Quendal\\FindFiles"));
}

// A key with no file of its own counts as existing when either a folder or a .ini file of its name
// is on disk; the second case uses a separate folder so the folder made above cannot satisfy it.
void TestSettingsMedium::companionKeyAsFileOrFolder() {
    QTemporaryDir dir;
    auto medium = CreateIniSettingsMedium(dir.path());
    QVERIFY(!medium->keyExists("\\Software\\Torvex"));
    QDir(dir.path()).mkpath("Software/Torvex");
    QVERIFY(medium->keyExists("\\Software\\Torvex"));
    QTemporaryDir other;
    QDir(other.path()).mkpath("Software");
    QFile ini(other.filePath("Software/Torvex.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.close();
    QVERIFY(CreateIniSettingsMedium(other.path())->keyExists("\\Software\\Torvex"));
}

// A failed read empties the caller's string instead of leaving "stale" in it, and it leaves the
// settings root without any file or folder.
void TestSettingsMedium::readCreatesNothing() {
    QTemporaryDir dir;
    auto medium = CreateIniSettingsMedium(dir.path());
    QString v = "stale";
    QVERIFY(!medium->readText("\\Software\\Torvex-Quendal\\FindFiles", "LookIn1", v));
    QVERIFY(v.isEmpty());
    QVERIFY(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

void TestSettingsMedium::failedWriteKeepsPreviousFile() {
    QTemporaryDir dir;
    auto medium = CreateIniSettingsMedium(dir.path());
    QVERIFY(medium->writeText("\\Software\\Torvex-Quendal\\FindFiles", "LookIn1", "/kept"));
    // A folder that cannot take a new file: the rename-over never happens.
    QFile::setPermissions(dir.filePath("Software"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Checks that the folder really refuses new files; a process that ignores permission bits can
    // still create one, and then the test restores write access and skips.
    QFile probe(dir.filePath("Software/probe"));
    if (probe.open(QIODevice::WriteOnly)) {
        probe.remove();
        QFile::setPermissions(dir.filePath("Software"), QFileDevice::ReadOwner |
                                                            QFileDevice::WriteOwner |
                                                            QFileDevice::ExeOwner);
        QSKIP("running with privileges that write anywhere (root): no read-only folder to make");
    }
    // The replacement cannot be made, so the write reports failure, and the same medium still
    // reads /kept afterwards.
    QVERIFY(!medium->writeText("\\Software\\Torvex-Quendal\\FindFiles", "LookIn1", "/new"));
    QString v;
    QVERIFY(medium->readText("\\Software\\Torvex-Quendal\\FindFiles", "LookIn1", v));
    QCOMPARE(v, QStringLiteral("/kept"));
    // Restores write access so QTemporaryDir can remove the folder when it goes out of scope.
    QFile::setPermissions(dir.filePath("Software"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Each row gives the file before, the name written with the value /b/, and the exact bytes
// expected after. Only the line of that name changes, or one line is added; comments, blank lines,
// damaged lines, other groups, line-end style, a byte-order mark and bytes that are not UTF-8 stay
// as they were.
void TestSettingsMedium::unknownLinesKept_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("comments and blank lines")
        << QByteArray("; made by hand\n\n[FindFiles]\n# recent folders\nLookIn1=\"/a/\"\n")
        << "LookIn1"
        << QByteArray("; made by hand\n\n[FindFiles]\n# recent folders\nLookIn1=\"/b/\"\n");
    // LookIn11 must not be matched as LookIn1 by prefix, and the new name goes after the group's
    // last line, not in number order.
    QTest::newRow("a number above ten")
        << QByteArray("[FindFiles]\nLookIn1=\"/a/\"\nLookIn11=\"/k/\"\n") << "LookIn2"
        << QByteArray("[FindFiles]\nLookIn1=\"/a/\"\nLookIn11=\"/k/\"\nLookIn2=\"/b/\"\n");
    QTest::newRow("groups and keys of others")
        << QByteArray("[Window]\nGeometry=\"1,2\"\n\n[FindFiles]\nLookIn1=\"/a/\"\nTheme=dark\n"
                      "\n[Companion]\nKey=v\n")
        << "LookIn1"
        << QByteArray("[Window]\nGeometry=\"1,2\"\n\n[FindFiles]\nLookIn1=\"/b/\"\nTheme=dark\n"
                      "\n[Companion]\nKey=v\n");
    QTest::newRow("damaged lines")
        << QByteArray("[FindFiles]\nLookIn1=\"cut\ngarbage\nLookIn2=\"bad \\q\"\n\x01\x02\n")
        << "LookIn1"
        << QByteArray("[FindFiles]\nLookIn1=\"cut\ngarbage\nLookIn2=\"bad \\q\"\n\x01\x02\n"
                      "LookIn1=\"/b/\"\n");
    QTest::newRow("damaged group header")
        << QByteArray("[Loca\nPath=\"x\"\n[FindFiles]\nLookIn1=\"/a/\"\n") << "LookIn1"
        << QByteArray("[Loca\nPath=\"x\"\n[FindFiles]\nLookIn1=\"/b/\"\n");
    QTest::newRow("bytes that are not UTF-8")
        << QByteArray("[FindFiles]\nLookIn1=\"/\xff\xfe/\"\nNote=\"\xc3\"\n") << "LookIn2"
        << QByteArray("[FindFiles]\nLookIn1=\"/\xff\xfe/\"\nNote=\"\xc3\"\nLookIn2=\"/b/\"\n");
    // The missing final LF is supplied before the new line, and the new line ends with its own LF.
    QTest::newRow("no final line end")
        << QByteArray("[FindFiles]\nLookIn1=\"/a/\"") << "LookIn2"
        << QByteArray("[FindFiles]\nLookIn1=\"/a/\"\nLookIn2=\"/b/\"\n");
    // The new line takes the file's CR LF style.
    QTest::newRow("CR LF line ends")
        << QByteArray("[FindFiles]\r\nLookIn1=\"/a/\"\r\n") << "LookIn2"
        << QByteArray("[FindFiles]\r\nLookIn1=\"/a/\"\r\nLookIn2=\"/b/\"\r\n");
    QTest::newRow("CR LF line end of a changed line")
        << QByteArray("[FindFiles]\r\nLookIn1=\"/a/\"\r\n") << "LookIn1"
        << QByteArray("[FindFiles]\r\nLookIn1=\"/b/\"\r\n");
    // The value is unchanged, so the line keeps its blanks and its lack of quotes.
    QTest::newRow("same value: the line stays as written")
        << QByteArray("[FindFiles]\n  LookIn1 = /b/  \n") << "LookIn1"
        << QByteArray("[FindFiles]\n  LookIn1 = /b/  \n");
    // Group and name match in any case and keep their spelling in the file; the line keeps its
    // text up to and including the "=", and the value after it is written in quotes.
    QTest::newRow("the name keeps its spelling")
        << QByteArray("[findfiles]\nlookin1 = \"/a/\"\n") << "LookIn1"
        << QByteArray("[findfiles]\nlookin1 =\"/b/\"\n");
    // A missing group is added at the end of the file after a blank line.
    QTest::newRow("a new group at the end")
        << QByteArray("[Window]\nX=1\n") << "LookIn1"
        << QByteArray("[Window]\nX=1\n\n[FindFiles]\nLookIn1=\"/b/\"\n");
    // The new line goes after the group's last value, before the blank line and the comment that
    // lead into the next header.
    QTest::newRow("the comment that leads into the next group stays there")
        << QByteArray("[FindFiles]\nLookIn1=\"/a/\"\n\n; the window\n[Window]\n") << "LookIn2"
        << QByteArray("[FindFiles]\nLookIn1=\"/a/\"\nLookIn2=\"/b/\"\n\n; the window\n[Window]\n");
    QTest::newRow("byte-order mark")
        << QByteArray("\xef\xbb\xbf[FindFiles]\nLookIn1=\"/a/\"\n") << "LookIn1"
        << QByteArray("\xef\xbb\xbf[FindFiles]\nLookIn1=\"/b/\"\n");
    // When a name is on two lines, the later one is read and rewritten, and the earlier one is
    // left alone.
    QTest::newRow("a name twice: the last line counts")
        << QByteArray("[FindFiles]\nLookIn1=\"/old/\"\nLookIn1=\"/a/\"\n") << "LookIn1"
        << QByteArray("[FindFiles]\nLookIn1=\"/old/\"\nLookIn1=\"/b/\"\n");
    // A value above the first header belongs to no group, so [FindFiles] gets a LookIn1 of its
    // own.
    QTest::newRow("values outside any group")
        << QByteArray("LookIn1=\"/stray/\"\n[FindFiles]\n") << "LookIn1"
        << QByteArray("LookIn1=\"/stray/\"\n[FindFiles]\nLookIn1=\"/b/\"\n");
}

void TestSettingsMedium::unknownLinesKept() {
    QFETCH(QByteArray, before);
    QFETCH(QString, name);
    QFETCH(QByteArray, after);
    // Parse followed by serialize must give back the very bytes before anything is written.
    QCOMPARE(IniDocument::parse(before).serialize(), before); // read and written untouched
    QTemporaryDir dir;
    QVERIFY(PutIni(dir, before));
    auto medium = CreateIniSettingsMedium(dir.path());
    QVERIFY2(medium->writeText(kFindFiles, name, "/b/"), qPrintable(medium->writeProblem()));
    QCOMPARE(Contents(IniPath(dir)), after);
    QString value;
    // Reading through a new medium shows the value is on disk, not only in the first medium's
    // memory.
    QVERIFY2(CreateIniSettingsMedium(dir.path())->readText(kFindFiles, name, value),
             "the value written cannot be read back");
    QCOMPARE(value, QStringLiteral("/b/"));
}

void TestSettingsMedium::largeFileReadWhole() {
    // Values far into a big file (a long comment of someone else's first) are read, and a write
    // keeps all of the file.
    QTemporaryDir dir;
    // "; " plus 3 * 1024 * 1024 'p' bytes and an LF puts the group past 3 MiB, still below
    // kSettingsFileLimit.
    const QByteArray padding = "; " + QByteArray(3 * 1024 * 1024, 'p') + "\n";
    const QByteArray before = padding + "[FindFiles]\nLookIn1=\"/far/\"\n";
    QVERIFY(PutIni(dir, before));
    auto medium = CreateIniSettingsMedium(dir.path());
    QString value;
    QVERIFY2(medium->readText(kFindFiles, "LookIn1", value), "a value after 3 MiB was not read");
    QCOMPARE(value, QStringLiteral("/far/"));
    QVERIFY2(medium->writeText(kFindFiles, "LookIn2", "/b/"), qPrintable(medium->writeProblem()));
    const QByteArray after = Contents(IniPath(dir));
    // The file grows by exactly the new line; sizeof counts the literal's terminating NUL, hence
    // the minus one, leaving 14 bytes for LookIn2="/b/" and its LF.
    QCOMPARE(after.size(), before.size() + qsizetype(sizeof "LookIn2=\"/b/\"\n" - 1));
    QVERIFY2(after.startsWith(before), "the file was cut");
}

// A single writeText saves at once, which counts one Rename. Between beginBatch and endBatch the
// 30 writes change memory only, and endBatch saves once, giving two exclusive creations and two
// renames in all. A fresh medium then finds every one of the 30 values on disk.
void TestSettingsMedium::batchWritesOnce() {
    QTemporaryDir dir;
    FaultyFileCalls calls;
    auto medium = CreateIniSettingsMedium(dir.path(), calls);
    QVERIFY(medium->writeText(kFindFiles, "LookIn1", "/first/"));
    QCOMPARE(calls.count(FileCall::Rename), 1);
    medium->beginBatch();
    for (const char* prefix : {"LookIn", "ContainingText", "NameContains"})
        for (int n = 1; n <= 10; ++n)
            QVERIFY(medium->writeText(kFindFiles, prefix + QString::number(n),
                                      QStringLiteral("%1 %2").arg(prefix).arg(n)));
    QCOMPARE(calls.count(FileCall::Rename), 1); // nothing written before the batch ends
    QVERIFY2(medium->endBatch(), qPrintable(medium->writeProblem()));
    QCOMPARE(calls.count(FileCall::CreateExclusive), 2);
    QCOMPARE(calls.count(FileCall::Rename), 2);
    auto again = CreateIniSettingsMedium(dir.path());
    for (const char* prefix : {"LookIn", "ContainingText", "NameContains"}) {
        for (int n = 1; n <= 10; ++n) {
            QString value;
            const QString name = prefix + QString::number(n);
            QVERIFY2(again->readText(kFindFiles, name, value), qPrintable(name));
            QCOMPARE(value, QStringLiteral("%1 %2").arg(prefix).arg(n));
        }
    }
}

// reason is text that readProblem must contain; the named-pipe row exists only on Unix, where
// mkfifo is available.
void TestSettingsMedium::unreadableFileNeverWritten_data() {
    QTest::addColumn<Unreadable>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a folder in its place") << Unreadable::Folder << "is not a regular file";
#ifdef Q_OS_UNIX
    QTest::newRow("a named pipe in its place") << Unreadable::NamedPipe << "is not a regular file";
#endif
    QTest::newRow("no permission") << Unreadable::NoPermission << "Permission denied";
    QTest::newRow("read fails part way") << Unreadable::ReadFailsPartWay << "Input/output error";
    QTest::newRow("over 16 MiB") << Unreadable::OverLimit << "larger than 16 MiB";
}

// Spoils the file in one Unreadable way, then checks four things. Reading gives nothing and names
// the reason and the native path, writes count as not saved, and nothing is created or renamed.
// The file's state is the same at the end.
void TestSettingsMedium::unreadableFileNeverWritten() {
    QFETCH(Unreadable, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QByteArray settings = "[FindFiles]\nLookIn1=\"/mine/\"\n";
    FaultyFileCalls calls;
    switch (kind) {
    case Unreadable::Folder:
        // mkpath leaves a folder where the .ini file would be.
        QVERIFY(QDir(dir.path()).mkpath("Software/Torvex-Quendal.ini"));
        break;
    case Unreadable::NamedPipe:
#ifdef Q_OS_UNIX
        QVERIFY(QDir(dir.path()).mkpath("Software"));
        QVERIFY(::mkfifo(QFile::encodeName(IniPath(dir)).constData(), 0600) == 0);
#endif
        break;
    case Unreadable::NoPermission:
        QVERIFY(PutIni(dir, settings));
        // The file on disk is fine; only the injected EACCES on opening it for reading makes it
        // unreadable.
        calls.failOn(FileCall::OpenForReading, EACCES);
        break;
    case Unreadable::ReadFailsPartWay:
        // The padding makes the file large enough for the injected EIO to come part way through
        // reading it.
        QVERIFY(PutIni(dir, settings + "; " + QByteArray(300 * 1024, 'p') + "\n"));
        calls.failOn(FileCall::Read, EIO, 2);
        break;
    case Unreadable::OverLimit: {
        QVERIFY(PutIni(dir, settings));
        QFile file(IniPath(dir));
        // QFile::resize pads the valid settings with zero bytes up to one byte over
        // kSettingsFileLimit, so only the size makes the file unreadable.
        QVERIFY(file.resize(kSettingsFileLimit + 1));
        break;
    }
    }
    // A named pipe is looked at, never opened here: that would wait for a writer.
    const auto fingerprint = [&] {
#ifdef Q_OS_UNIX
        struct stat st {};
        if (kind == Unreadable::NamedPipe)
            return QByteArray(::stat(QFile::encodeName(IniPath(dir)).constData(), &st) == 0 &&
                                      S_ISFIFO(st.st_mode)
                                  ? "a named pipe"
                                  : "no named pipe");
#endif
        return Fingerprint(IniPath(dir));
    };
    // Taken before the medium exists and again at the end; equal results show that neither
    // createKey nor any write touched the path.
    const QByteArray before = fingerprint();
    auto medium = CreateIniSettingsMedium(dir.path(), calls);
    medium->createKey("\\Software\\Torvex-Quendal");
    QString value = "stale";
    // Even after a failed read, the stale value must be cleared.
    QVERIFY2(!medium->readText(kFindFiles, "LookIn1", value), "a value came from a file not read");
    QVERIFY(value.isEmpty());
    const QString problem = medium->readProblem();
    QVERIFY2(problem.contains(reason), qPrintable(problem));
    QVERIFY2(problem.contains(QDir::toNativeSeparators(IniPath(dir))), qPrintable(problem));

    // Writes stay in memory, for this run only; the file is never replaced.
    QVERIFY2(!medium->writeText("\\Software\\Torvex-Quendal\\Location", "Path", "/opt/q/"),
             "a write to a file not read counted as saved");
    // A batch that ends over a file that was never read also reports failure, yet its value is
    // readable from memory afterwards.
    medium->beginBatch();
    medium->writeText(kFindFiles, "LookIn1", "/new/");
    QVERIFY2(!medium->endBatch(), "a save over a file not read counted as saved");
    QVERIFY(medium->readText(kFindFiles, "LookIn1", value));
    QCOMPARE(value, QStringLiteral("/new/"));
    QCOMPARE(calls.count(FileCall::CreateExclusive), 0);
    QCOMPARE(calls.count(FileCall::Rename), 0);
    QCOMPARE(fingerprint(), before);
    // The later failed saves do not replace the first reason.
    QCOMPARE(medium->readProblem(), problem); // the first reason stays
}

void TestSettingsMedium::shortVersion_data() {
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("text");
    QTest::newRow("1.0.1.0") << "1.0.1.0"
                             << "1.0.1";
    QTest::newRow("2.3.0.0") << "2.3.0.0"
                             << "2.3";
    QTest::newRow("2.3.0.7") << "2.3.0.7"
                             << "2.3.0.7";
    QTest::newRow("2.3.4.5") << "2.3.4.5"
                             << "2.3.4.5";
    QTest::newRow("00 is not 0") << "2.3.00.0"
                                 << "2.3.00";
    QTest::newRow("empty") << ""
                           << "";
}

void TestSettingsMedium::shortVersion() {
    QFETCH(QString, record);
    // QTEST compares the result with the row's text column; ProgramVersion is checked to be 1.0.1
    // on every row.
    QTEST(ShortVersionText(record), "text");
    QCOMPARE(ProgramVersion(), QStringLiteral("1.0.1"));
}

// Runs the tests with a QCoreApplication and no window system; the .moc include supplies
// meta-object code for the class defined in this file.
QTEST_GUILESS_MAIN(TestSettingsMedium)
#include "tst_settingsmedium.moc"
