#include "FakeFileManager.h"
#include "FormFixture.h"
#include "PrivateSessionBus.h"
#include "platform/DesktopShell.h"
#include "platform/FileUri.h"
#include "platform/NativePath.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

// The real desktop shell (GIO) in a desktop of our own: temporary XDG folders whose only
// applications are our desktop entries, each starting a recorder script that writes down the
// arguments it receives. No editor, browser or terminal of the machine is ever started.
//
// GIO reads the desktop entries once per process, so the folders and the environment are put
// in place in main, before anything asks GIO.

namespace {
using Argv = QList<QByteArray>;

// A file that cannot be opened reads as empty.
QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates missing parent folders. A failed or short write stops the whole run, because every later
// test would depend on a broken setup.
void Write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// A desktop of our own: where things are, and what the recorder wrote.
struct OwnDesktop {
    // main sets this to a canonical path, so it matches the resolved paths that GIO and the
    // recorder report.
    QString root;
    QString work() const { return root + "/work"; } // the current folder of the test
    QString files() const { return root + "/files"; }
    QString applications() const { return root + "/share/applications"; }
    QString record() const { return root + "/record"; }
    QString canary() const { return root + "/CANARY"; }
    // What a found file holds: a valid GEDCOM line that a shell reading it would run.
    QByteArray hostileContent() const {
        // The canary path is written into the content, so a shell that ran the file would create
        // the canary that verifyNothingRan checks for.
        return "0 HEAD\n1 NOTE $(touch " + QFile::encodeName(canary()) + ")\n0 TRLR\n";
    }

    void setUp() {
        const QByteArray r = QFile::encodeName(root);
        // Every place GIO reads entries, defaults and caches from lies under root, so only the
        // entries and mimeapps.list written below exist for it.
        qputenv("HOME", r + "/home");
        qputenv("XDG_CONFIG_HOME", r + "/config");
        qputenv("XDG_CONFIG_DIRS", r + "/config-dirs");
        qputenv("XDG_DATA_HOME", r + "/data-home");
        qputenv("XDG_DATA_DIRS", r + "/share"); // nothing of the machine's
        qputenv("XDG_CACHE_HOME", r + "/cache");
        qunsetenv("XDG_CURRENT_DESKTOP");
        qputenv("PATH", r + "/bin:" + qgetenv("PATH"));
        qputenv("QUENDAL_TEST_RECORD", QFile::encodeName(record()));
        QDir().mkpath(work());
        QDir().mkpath(files());
        QDir::setCurrent(work()); // a "$(touch pwned)" that ran would leave its file here

        // Each argument, then NUL; moved into place whole, so a half-written record is never
        // read. QUENDAL_TEST_VAR shows that env set it.
        Write(root + "/bin/recorder",
              "#!/bin/sh\n"
              "out=\"$QUENDAL_TEST_RECORD\"\n"
              ": > \"$out.part\"\n"
              "for a in \"$@\"; do printf '%s\\0' \"$a\" >> \"$out.part\"; done\n"
              "printf 'VAR=%s\\0' \"$QUENDAL_TEST_VAR\" >> \"$out.part\"\n"
              "mv \"$out.part\" \"$out\"\n");
        ::chmod(QFile::encodeName(root + "/bin/recorder").constData(), 0755);
        // Terminals of our own under every name GIO looks for: each notes that it ran, skips
        // its options up to the one that ends them, and runs the rest.
        for (const char* terminal :
             {"xdg-terminal-exec", "kgx", "gnome-terminal", "mate-terminal", "xfce4-terminal",
              "tilix", "konsole", "nxterm", "color-xterm", "rxvt", "dtterm", "xterm",
              "x-terminal-emulator", "urxvt", "terminator", "foot", "alacritty", "kitty"}) {
            const QString path = root + "/bin/" + terminal;
            // The empty ".terminal" marker placed beside the record lets a test tell whether the
            // entry was started through a terminal.
            Write(path, "#!/bin/sh\n"
                        ": > \"$QUENDAL_TEST_RECORD.terminal\"\n"
                        "while [ $# -gt 0 ]; do\n"
                        "  case \"$1\" in -e|-x|--) shift; break;; -*) shift;; *) break;; esac\n"
                        "done\n"
                        "exec \"$@\"\n");
            ::chmod(QFile::encodeName(path).constData(), 0755);
        }

        // Each Exec tests one rule: %f inside an sh -c string, env with a variable, an option
        // glued to %f, quoted words with escapes and %F, the %i %c %k %u codes, and a value whose
        // newline adds a Terminal=true key. The doubled backslashes go through the file's string
        // unescaping and then quote unescaping, leaving the single word say "hi" $HOME.
        const QMap<QString, QByteArray> execs = {
            {"quendal-test-sh", "sh -c \"recorder %f\""},
            {"quendal-test-env", "env QUENDAL_TEST_VAR=1 recorder %U"},
            {"quendal-test-option", "recorder --file=%f"},
            {"quendal-test-quoted", "recorder \"two  words\" \"say \\\\\"hi\\\\\" \\\\$HOME\" %F"},
            {"quendal-test-codes", "recorder %i %c %k %u"},
            {"quendal-test-terminal", "recorder --file=%f\nTerminal=true"},
        };
        for (auto it = execs.cbegin(); it != execs.cend(); ++it)
            Write(applications() + "/" + it.key() + ".desktop",
                  "[Desktop Entry]\nType=Application\nName=Recorder " + it.key().toUtf8() +
                      "\nIcon=quendal-test-icon\nExec=" + it.value() + "\n");
        // Plain text, HTML and folders open with the option entry, and https links open with the
        // env entry. openDocument, associatedApplication, the form's commands and the folder
        // fallback all rely on these defaults.
        Write(root + "/config/mimeapps.list",
              "[Default Applications]\ntext/plain=quendal-test-option.desktop\n"
              "text/html=quendal-test-option.desktop\n"
              "x-scheme-handler/https=quendal-test-env.desktop\n"
              "inode/directory=quendal-test-option.desktop\n");
    }

    // Waits for the recorder's record and takes it away; the arguments without the VAR entry.
    std::optional<Argv> takeRecord(QByteArray* var = nullptr) const {
        // Waits up to ten seconds. Since the recorder moves its record into place whole, the
        // record's existence means it is complete.
        if (!QTest::qWaitFor([&] { return QFile::exists(record()); }, 10000))
            return std::nullopt;
        // For example, "a\0b\0VAR=\0" splits into "a", "b", "VAR=" and a final empty piece, which
        // is removed next.
        Argv argv = Read(record()).split('\0');
        QFile::remove(record());
        argv.removeLast(); // after the last NUL
        // The recorder always writes the VAR entry last. It is stripped here and handed back
        // through var only when the caller asks for it.
        if (!argv.isEmpty() && argv.last().startsWith("VAR=")) {
            if (var)
                *var = argv.last().mid(4);
            argv.removeLast();
        }
        return argv;
    }
};

// Two blanks, both kinds of quote, command substitutions and bytes that are not UTF-8: any word
// splitting, shell run or change of encoding would alter the recorded bytes.
const QByteArray kHostileName = "a  b'c\"d $(touch pwned) `touch pwned2` caf\xe9\xff.ged";
} // namespace

class TestDesktopShell : public QObject {
    Q_OBJECT
public:
    // The test holds a reference, so the OwnDesktop in main must outlive it.
    TestDesktopShell(OwnDesktop& desktop, const QByteArray& busAddress)
        : m_desktop(desktop), m_busAddress(busAddress) {}

private Q_SLOTS:
    void startsEntryWithExactArguments_data();
    void startsEntryWithExactArguments();
    void openUsesDefaultApplication_data();
    void openUsesDefaultApplication();
    void associatedApplicationIsTheEntry();
    void failures();
    void commandGetsThePathAsOneArgument();
    void formHandsTheDesktopAbsoluteBytes_data();
    void formHandsTheDesktopAbsoluteBytes();
    void showInFileManagerAsksTheFileManager_data();
    void showInFileManagerAsksTheFileManager();
    void showInFileManagerFallsBackToTheFolder_data();
    void showInFileManagerFallsBackToTheFolder();
    void cleanup();

private:
    QString hostileFile(const QByteArray& name);
    void verifyNothingRan();
    void compareArguments(const Argv& got, Argv expected, const QByteArray& path,
                          const QString& entry);
    OwnDesktop& m_desktop;
    QByteArray m_busAddress; // a private session bus, set as the session's
};

QString TestDesktopShell::hostileFile(const QByteArray& name) {
    // The file is written through fopen on raw bytes because the name may not be UTF-8. The shell
    // receives the decoded QString, and tests encode it again to compare bytes.
    const QByteArray path = QFile::encodeName(m_desktop.files()) + "/" + name;
    FILE* raw = ::fopen(path.constData(), "wb");
    if (!raw)
        qFatal("cannot write %s", path.constData());
    const QByteArray content = m_desktop.hostileContent();
    ::fwrite(content.constData(), 1, size_t(content.size()), raw);
    ::fclose(raw);
    // As every file on an NTFS or exFAT mount: executable, so "env FILE" would run it.
    ::chmod(path.constData(), 0755);
    return DecodeNativePath(path);
}

void TestDesktopShell::verifyNothingRan() {
    // The canary catches a shell that ran the file's content. The pwned files in the work folder,
    // which setUp made current, catch a shell that ran the file's name.
    QVERIFY2(!QFile::exists(m_desktop.canary()), "a shell ran the file's content");
    for (const char* left : {"pwned", "pwned2"})
        QVERIFY2(!QFile::exists(m_desktop.work() + "/" + left),
                 qPrintable(QStringLiteral("a shell ran the file's name (%1)").arg(left)));
}

// Removes a record left behind by a failed test, so the next takeRecord cannot read a stale one.
void TestDesktopShell::cleanup() {
    QFile::remove(m_desktop.record());
}

void TestDesktopShell::startsEntryWithExactArguments_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<Argv>("expected"); // @FILE the path's bytes, @URI its file:// URI or path
    QTest::addColumn<QByteArray>("var");
    QTest::addColumn<bool>("inTerminal");
    const QByteArray plain = "smith family.ged";
    QTest::newRow("sh -c, plain name")
        << "quendal-test-sh" << plain << Argv{"@FILE"} << QByteArray() << false;
    QTest::newRow("sh -c, hostile name")
        << "quendal-test-sh" << QByteArray("it's $(touch pwned) `touch pwned2` caf\xe9.ged")
        << Argv{"@FILE"} << QByteArray() << false;
    QTest::newRow("env VAR=1, %U")
        << "quendal-test-env" << kHostileName << Argv{"@URI"} << QByteArray("1") << false;
    QTest::newRow("--file=%f") << "quendal-test-option" << kHostileName << Argv{"--file=@FILE"}
                               << QByteArray() << false;
    QTest::newRow("quoted arguments, %F")
        << "quendal-test-quoted" << kHostileName << Argv{"two  words", "say \"hi\" $HOME", "@FILE"}
        << QByteArray() << false;
    QTest::newRow("%i %c %k %u") << "quendal-test-codes" << kHostileName
                                 << Argv{"--icon", "quendal-test-icon",
                                         "Recorder quendal-test-codes", "@ENTRY", "@URI"}
                                 << QByteArray() << false;
    QTest::newRow("Terminal=true")
        << "quendal-test-terminal" << kHostileName << Argv{"--file=@FILE"} << QByteArray() << true;
}

void TestDesktopShell::startsEntryWithExactArguments() {
    QFETCH(QString, entry);
    QFETCH(QByteArray, name);
    QFETCH(Argv, expected);
    QFETCH(QByteArray, var);
    QFETCH(bool, inTerminal);
    // Removes any marker left by an earlier row before the start, so its presence afterwards
    // belongs to this row alone.
    const QString terminalRan = m_desktop.record() + ".terminal";
    QFile::remove(terminalRan);
    const QString file = hostileFile(name);
    const auto shell = CreateDesktopShell();
    // The entry is given by its desktop file id with an empty name.
    const DesktopApplication application{DesktopApplication::Kind::Entry, entry + ".desktop",
                                         QString()};
    QVERIFY2(shell->startApplication(application, file), "GIO did not start the entry");
    QByteArray gotVar;
    const std::optional<Argv> argv = m_desktop.takeRecord(&gotVar);
    QVERIFY2(argv, "the recorder wrote nothing");
    compareArguments(*argv, expected, EncodeNativePath(file), entry);
    QCOMPARE(gotVar, var);
    QVERIFY2(QFile::exists(terminalRan) == inTerminal,
             inTerminal ? "not started in a terminal" : "started in a terminal");
    verifyNothingRan();
}

// The recorded arguments against the expected ones, where @FILE stands for the path's exact
// bytes, @URI for its file:// URI (or the exact path, which GIO hands %u for a local file)
// and @ENTRY for the desktop entry's path.
void TestDesktopShell::compareArguments(const Argv& got, Argv expected, const QByteArray& path,
                                        const QString& entry) {
    // Sizes are compared first, so indexing into expected stays in range.
    QCOMPARE(got.size(), expected.size());
    for (qsizetype i = 0; i < got.size(); ++i) {
        const QByteArray& word = got[i];
        QByteArray want = expected[i];
        // A %u argument may arrive either as the exact path or as a URI. Any other spelling fails.
        if (want == "@URI" && word == path)
            continue; // GIO hands a local file to %u as its path: fine, when exact
        if (want == "@URI") {
            // Percent-encoded: nothing a shell or a word split could act on is left raw, and
            // decoding gives the very bytes of the path.
            QVERIFY2(word.startsWith("file:///"), qPrintable(DecodeNativePath(word)));
            // char is signed here, so a byte of 0x80 or above is negative and fails c > ' '.
            // Blanks, control bytes, quotes, backticks and backslashes are rejected as well.
            for (const char c : word)
                QVERIFY2(c > ' ' && c < 127 && !QByteArray("\"`\\").contains(c),
                         qPrintable(QStringLiteral("argument %1 holds a raw byte: %2")
                                        .arg(i)
                                        .arg(QString::fromLatin1(word))));
            QCOMPARE(QByteArray::fromPercentEncoding(word.mid(7)), path);
            continue;
        }
        // replace works inside a longer word, so "--file=@FILE" becomes "--file=" followed by the
        // path.
        want.replace("@FILE", path);
        want.replace("@ENTRY",
                     QFile::encodeName(m_desktop.applications() + "/" + entry + ".desktop"));
        QVERIFY2(word == want,
                 qPrintable(QStringLiteral("argument %1: got %2, expected %3")
                                .arg(i)
                                .arg(DecodeNativePath(word), DecodeNativePath(want))));
    }
}

void TestDesktopShell::openUsesDefaultApplication_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("plain") << QByteArray("smith.ged");
    QTest::newRow("blanks, quotes, $(...), not UTF-8") << kHostileName;
    QTest::newRow("begins with a dash") << QByteArray("-rf.ged");
}

void TestDesktopShell::openUsesDefaultApplication() {
    QFETCH(QByteArray, name);
    const QString file = hostileFile(name);
    const auto shell = CreateDesktopShell();
    QVERIFY2(shell->openDocument(file), "Open failed");
    const std::optional<Argv> argv = m_desktop.takeRecord();
    QVERIFY2(argv, "the recorder wrote nothing");
    // The file opens with the text/plain default, the option entry. Its Exec line gives "--file="
    // followed by the path as one word, even for a name that begins with a dash.
    compareArguments(*argv, {"--file=@FILE"}, EncodeNativePath(file), "quendal-test-option");
    verifyNothingRan();
}

void TestDesktopShell::associatedApplicationIsTheEntry() {
    const QString readme = m_desktop.files() + "/Quendal Readme.txt";
    Write(readme, "readme\n");
    const auto shell = CreateDesktopShell();
    const std::optional<DesktopApplication> found = shell->associatedApplication(readme);
    QVERIFY2(found, "no application for a text file");
    QCOMPARE(found->kind, DesktopApplication::Kind::Entry);
    QCOMPARE(found->id, QStringLiteral("quendal-test-option.desktop"));
    QCOMPARE(found->name, QStringLiteral("Recorder quendal-test-option"));
    // A path wrapped in one pair of double quotes must find the same application as the bare path.
    const std::optional<DesktopApplication> quoted =
        shell->associatedApplication(QLatin1Char('"') + readme + QLatin1Char('"'));
    QVERIFY2(quoted == found, "one pair of enclosing quotes is not part of the path");
    QVERIFY2(!shell->associatedApplication(m_desktop.files() + "/gone.txt"),
             "a missing document has no application");
    QVERIFY2(!shell->associatedApplication(m_desktop.files()), "a folder has no application");
    // The fallback viewer is a plain command, not a desktop entry, and it must carry a name to
    // show.
    QCOMPARE(shell->fallbackTextViewer().kind, DesktopApplication::Kind::Command);
    QVERIFY2(!shell->fallbackTextViewer().name.isEmpty(), "the fallback viewer has no name");
}

void TestDesktopShell::failures() {
    const auto shell = CreateDesktopShell();
    QVERIFY2(!shell->openDocument(m_desktop.files() + "/gone.ged"), "a missing file opened");
    QVERIFY2(!shell->openDocument(m_desktop.files()), "a folder opened");
    const QString file = hostileFile("smith.ged");
    QVERIFY2(
        !shell->startApplication(
            {DesktopApplication::Kind::Entry, "quendal-test-no-such.desktop", QString()}, file),
        "an entry that does not exist started");
    QVERIFY2(!shell->startApplication(DesktopApplication::command("/no/such/viewer"), file),
             "a command that does not exist started");
    // None of the four calls may have left a record.
    QVERIFY2(!QFile::exists(m_desktop.record()), "something was started");
}

void TestDesktopShell::commandGetsThePathAsOneArgument() {
    const QString file = hostileFile(kHostileName);
    const auto shell = CreateDesktopShell();
    // "recorder" is found on the PATH set up in setUp. The path must arrive as exactly one word,
    // with no shell in between.
    QVERIFY2(shell->startApplication(DesktopApplication::command("recorder"), file),
             "the command did not start");
    const std::optional<Argv> argv = m_desktop.takeRecord();
    QVERIFY2(argv, "the recorder wrote nothing");
    compareArguments(*argv, {"@FILE"}, EncodeNativePath(file), QString());
    verifyNothingRan();
}

void TestDesktopShell::formHandsTheDesktopAbsoluteBytes_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("folder"); // relative to the current folder when not absolute
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("expected"); // the word the recorder gets; @CWD the current folder
    // The data function can read m_desktop because the test object is built around it in main.
    const QByteArray files = QFile::encodeName(m_desktop.files());
    QTest::newRow("Open, name not UTF-8") << "Open" << files + "/" << QByteArray("caf\xe9 \xff.ged")
                                          << "--file=" + files + "/caf\xe9 \xff.ged";
    // A relative folder such as "-rf/" is resolved against the work folder. The recorder must get
    // "@CWD/-rf/smith.ged" with the current folder filled in, never a word starting with "-rf".
    QTest::newRow("Open, relative folder like an option")
        << "Open" << QByteArray("-rf/") << QByteArray("smith.ged")
        << QByteArray("--file=@CWD/-rf/smith.ged");
    QTest::newRow("View, relative folder like an option")
        << "View" << QByteArray("-rf/") << QByteArray("smith.ged")
        << QByteArray("--file=@CWD/-rf/smith.ged");
    // Help opens the guide from the program folder, not the found file, through the HTML default.
    QTest::newRow("Help, the guide beside the executable")
        << "Help" << files + "/" << QByteArray("smith.ged")
        << "--file=" + QFile::encodeName(m_desktop.root) + "/program/quendal.html";
    // The link goes to the https default, the env entry, which records the URL as its only word.
    QTest::newRow("product page, the default browser")
        << "Link" << files + "/" << QByteArray("smith.ged")
        << QByteArray("https://www.torvex.example/torvex_qnd.php?prog");
    QTest::newRow("View, name not UTF-8")
        << "View" << files + "/" << QByteArray("caf\xe9.ged") << "--file=" + files + "/caf\xe9.ged";
}

void TestDesktopShell::formHandsTheDesktopAbsoluteBytes() {
    QFETCH(QString, command);
    QFETCH(QByteArray, folder);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, expected);
    // Relative rows need the "-rf" folder inside the current work folder.
    QDir().mkpath(m_desktop.work() + "/-rf");
    // Absolute folders are used as given, and relative ones are placed under the work folder where
    // the form will resolve them.
    const QByteArray inWork =
        folder.startsWith('/') ? folder : QFile::encodeName(m_desktop.work()) + "/" + folder;
    {
        FILE* raw = ::fopen((inWork + name).constData(), "wb");
        QVERIFY2(raw, "cannot write the found file");
        ::fwrite("0 HEAD\n", 1, 7, raw);
        ::fclose(raw);
    }
    // The program folder holds the readme View asks the desktop about.
    Write(m_desktop.root + "/program/Quendal Readme.txt", "readme\n");
    Write(m_desktop.root + "/program/quendal.html", "<html><body>Help</body></html>\n");

    QTemporaryDir config;
    const std::unique_ptr<SettingsMedium> medium = CreateIniSettingsMedium(config.path());
    RecordingWarningBox warnings;
    ScriptedFolderPicker picker;
    const auto shell = CreateDesktopShell();
    FormServices services;
    services.settings = medium.get();
    services.warnings = &warnings;
    services.folderPicker = &picker;
    services.shell = shell.get();
    // An empty documents folder leaves the form only the row's own path to resolve.
    services.documentsFolder = [] { return QString(); };
    services.programFolder = m_desktop.root + "/program";
    TFindFileForm form(services);
    FoundFile row;
    // The row keeps the folder exactly as the data gives it, which may be relative, so the form
    // itself must make it absolute.
    row.Path = DecodeNativePath(folder);
    row.Name = DecodeNativePath(name);
    row.Type = QStringLiteral("GEDCOM 5.5");
    Controls(form).Results->AddResultRow(row);
    Controls(form).Results->focusRow(0);
    // The form answers through a signal, so the test waits for exactly one answer before reading
    // the record.
    QSignalSpy answered(&form, &TFindFileForm::fileActionAnswered);
    if (command == QLatin1String("Open"))
        form.OpenButtonClick();
    else if (command == QLatin1String("View"))
        form.ViewButtonClick();
    else if (command == QLatin1String("Help"))
        form.HelpButtonClick();
    else
        form.TrialURLLabelClick();
    QVERIFY2(QTest::qWaitFor([&] { return answered.count() == 1; }, 10000), "no answer came");
    // A shown warning would mean the form refused the action.
    QCOMPARE(warnings.shown, QStringList());
    const std::optional<Argv> argv = m_desktop.takeRecord();
    QVERIFY2(argv, "the recorder wrote nothing");
    expected.replace("@CWD", QFile::encodeName(m_desktop.work()));
    QCOMPARE(*argv, Argv{expected});
}

void TestDesktopShell::showInFileManagerAsksTheFileManager_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("plain") << QByteArray("smith.ged");
    QTest::newRow("blanks, '%', '#', quotes, $(...), not UTF-8") << kHostileName + "%#";
}

void TestDesktopShell::showInFileManagerAsksTheFileManager() {
    QFETCH(QByteArray, name);
    // The private bus is made in main and is empty when dbus-daemon could not start.
    QVERIFY2(!m_busAddress.isEmpty(), "no private session bus (is dbus-daemon installed?)");
    const QString file = hostileFile(name);
    FakeFileManager manager(m_busAddress);
    QVERIFY2(manager.serving(), "the fake file manager could not take its name");
    const auto shell = CreateDesktopShell();
    QVERIFY2(shell->showInFileManager(file), "the file manager was not asked");
    const QList<FakeFileManager::Call> calls = manager.calls();
    QCOMPARE(calls.size(), 1);
    // The manager must receive exactly one URI, the one FileUri makes for the file, and an empty
    // startup id.
    QCOMPARE(calls[0].uris, QList<QByteArray>{FileUri(file)});
    QCOMPARE(calls[0].startupId, QByteArray());
    const QByteArray bytes = QByteArray::fromPercentEncoding(calls[0].uris[0].mid(7));
    QCOMPARE(bytes, EncodeNativePath(file));
    // No record means the folder fallback was not used as well.
    QVERIFY2(!QFile::exists(m_desktop.record()), "the folder was opened as well");
    verifyNothingRan();
}

void TestDesktopShell::showInFileManagerFallsBackToTheFolder_data() {
    QTest::addColumn<QString>("bus");
    QTest::newRow("no file manager on the bus") << "empty";
    QTest::newRow("the file manager fails") << "failing";
    QTest::newRow("no session bus") << "none";
}

void TestDesktopShell::showInFileManagerFallsBackToTheFolder() {
    QFETCH(QString, bus);
    QVERIFY2(!m_busAddress.isEmpty(), "no private session bus (is dbus-daemon installed?)");
    const QString file = hostileFile(kHostileName);
    // Only the "failing" row starts a manager. In "empty" the bus has no owner of the name.
    std::optional<FakeFileManager> manager;
    if (bus == QLatin1String("failing")) {
        manager.emplace(m_busAddress);
        QVERIFY2(manager->serving(), "the fake file manager could not take its name");
        manager->answerWithError(true);
    }
    // Points at a socket path with no bus behind it, so no connection can be made.
    if (bus == QLatin1String("none"))
        qputenv("DBUS_SESSION_BUS_ADDRESS",
                "unix:path=" + QFile::encodeName(m_desktop.root) + "/no-bus");
    const auto shell = CreateDesktopShell();
    const bool shown = shell->showInFileManager(file);
    // The address is restored before any check, so a failure here cannot leave later tests without
    // the private bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_busAddress);
    QVERIFY2(shown, "neither the file manager nor the folder's opener was asked");
    if (manager)
        QCOMPARE(manager->calls().size(), 1);
    const std::optional<Argv> argv = m_desktop.takeRecord();
    QVERIFY2(argv, "the folder's opener wrote nothing");
    // The fallback opens the file's folder through the inode/directory default, the option entry.
    QCOMPARE(*argv, Argv{"--file=" + QFile::encodeName(m_desktop.files())});
    verifyNothingRan();
}

int main(int argc, char* argv[]) {
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/tst_desktopshell-XXXXXX"));
    if (!root.isValid())
        qFatal("no temporary folder");
    // The canonical path makes every path built from root agree with resolved paths.
    OwnDesktop desktop{QDir(root.path()).canonicalPath()};
    // Must run before QApplication and before any test, since GIO reads the desktop entries only
    // once per process.
    desktop.setUp();
    // The offscreen platform lets the form's widgets exist without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // File managers are asked over a bus of our own: no real one is ever shown anything.
    PrivateSessionBus bus(desktop.root + QStringLiteral("/bus"));
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address());
    TestDesktopShell test(desktop, bus.address());
    const int failed = QTest::qExec(&test, argc, argv);
    // Leaves the tree before removing it, since the current folder may lie inside it.
    QDir::setCurrent(QDir::tempPath());
    // Names that are not UTF-8 are beyond QTemporaryDir: remove the tree by its bytes.
    std::error_code ignored;
    // Removes the tree by its bytes. Errors are ignored, because the test result is already known.
    std::filesystem::remove_all(QFile::encodeName(root.path()).toStdString(), ignored);
    return failed;
}

#include "tst_desktopshell.moc"
