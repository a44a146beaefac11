/*
 * Exercises the folder walk of a SearchRun end to end on fixture trees, plus the helpers it relies
 * on to read the type text, match wildcards and write sizes. The walk tests check which files
 * become rows (masks, exclusions, hidden names, special files, links, name filter, content rules),
 * what each row reports, the order of rows and folders, the counts and the closing status line,
 * stopping from inside the sink, skipping unreadable files, and that a search leaves the tree
 * unchanged. Run executes one search and copies out what the sink and the run's counts hold;
 * Sorted is used wherever listing order is not under test.
 */
#include "FixtureTree.h"
#include "RecordingSink.h"
#include "common/DateTimeValue.h"
#include "common/SizeText.h"
#include "search/FolderWalk.h"
#include "search/SearchRun.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QTest>
#include <limits>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
// What a finished run leaves: the sink's rows, names and final line, and the run's file, folder
// and found counts.
struct RunResult {
    QStringList names;
    QList<FoundFile> rows;
    QString finalLine;
    int files = 0;
    int folders = 0;
    int found = 0;
};

// The clock always reads 0. onRow is handed the run from inside the sink so a test can request a
// stop mid-walk; the lambda holds run by reference, which stays valid because the sink is only
// called during execute.
RunResult Run(const SearchCriteria& criteria, std::function<void(SearchRun&)> onRow = {}) {
    RecordingSink sink;
    SearchRun run(criteria, sink, [] { return qint64(0); });
    // stopMidWalk needs the first row delivered before the second is found.
    run.setBatchLimits({.maxRows = 1}); // each row reaches the sink when it is found
    if (onRow)
        sink.onRow = [&](const FoundFile&) { onRow(run); };
    run.execute();
    return {sink.names(),
            sink.rows,
            sink.finalLine,
            run.counts().files,
            run.counts().folders,
            run.counts().found};
}

QStringList Sorted(QStringList list) {
    list.sort();
    return list;
}
} // namespace

class TestFolderWalk : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void utf8FilesWithFlaws_data();
    void utf8FilesWithFlaws();
    void typeMasks_data();
    void typeMasks();
    void wildcard_data();
    void wildcard();
    void sizeText_data();
    void sizeText();
    void listingFacts();
    void tvxBeforeGed();
    void maskWithoutParenthesesListsNothing();
    void blankAfterCommaKeptInSecondMask();
    void exclusions();
    void hiddenFilesAndFolders();
    void specialFilesSkipped();
    void folderLinkLoopEnds();
    void fileLinkExaminedBrokenLinkSkipped();
    void nameFilter();
    void organizeFileRule();
    void candidateRuleUnderAllFiles();
    void noSubfolders();
    void stopMidWalk();
    void unreadableFileSkipped();
    void searchChangesNothing();
    void depthFirstOrder();
};

// A file that begins with the UTF-8 mark and a good header is recognised, and its text found,
// whatever ill-formed UTF-8 follows.
void TestFolderWalk::utf8FilesWithFlaws_data() {
    QTest::addColumn<QByteArray>("tail");                         // what follows the header
    // 3000 characters make 6000 bytes, more than the 4 KiB window.
    const QByteArray zhe = QString(3000, QChar(0x0416)).toUtf8(); // Cyrillic, two bytes each
    // The header is 67 bytes, so with xy the two-byte characters start at odd offsets and one
    // starts at offset 4095, the last byte of a 4096-byte window, leaving its second byte outside;
    // with x alone they start at even offsets and the window ends between two.
    QTest::newRow("character cut at byte 4096 of the window") << "xy" + zhe;
    QTest::newRow("window ends between characters") << "x" + zhe;
    QTest::newRow("stray bytes") << QByteArray("1 NOTE M\xfcller \xff\xfe\x80\r\n");
    QTest::newRow("surrogate and overlong forms")
        << QByteArray("1 NOTE \xed\xa0\x80 \xc0\xaf \xe0\x80\x80\r\n");
    QTest::newRow("cut at the end of the file") << QByteArray("1 NOTE \xe2\x82");
}

void TestFolderWalk::utf8FilesWithFlaws() {
    QFETCH(QByteArray, tail);
    FixtureTree tree;
    const QByteArray header = "\xEF\xBB\xBF"
                              "0 HEAD\r\n1 GEDC\r\n2 VERS 5.5.1\r\n1 CHAR UTF-8\r\n0 @I1@ INDI\r\n"
                              "1 NAME ";
    // The searched surname comes after the flawed tail, so decoding must carry on past the bad
    // bytes to find it.
    tree.write("flawed.txt", header + tail + "\r\n1 NAME Jane /Smith/\r\n0 TRLR\r\n");
    SearchCriteria c = CriteriaFor(tree.root(), QStringLiteral("All Files (*.*)"));
    c.ContainingText = QStringLiteral("smith");
    const RunResult result = Run(c);
    QCOMPARE(result.names, QStringList{"flawed.txt"});
    QCOMPARE(result.rows.first().Type, QStringLiteral("GEDCOM 5.5.1"));
    QCOMPARE(result.rows.first().BOM, QStringLiteral("EF BB BF (UTF-8)"));
    QCOMPARE(result.found, 1);
}

// The masks are taken from between the parentheses and split at commas: the first piece is
// trimmed, yet a blank after a comma stays in the next mask, splitting stops at the first empty
// piece, and a missing closing parenthesis still yields the rest.
void TestFolderWalk::typeMasks_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("masks");
    QTest::addColumn<bool>("excludeGed");
    QTest::addColumn<bool>("excludeTvx");
    QTest::newRow("GEDCOM") << "GEDCOM Files (*.ged)" << QStringList{"*.ged"} << false << false;
    QTest::newRow("All") << "All Files (*.*)" << QStringList{"*.*"} << false << false;
    QTest::newRow("All except ged")
        << "All Files except *.ged" << QStringList{"*.*"} << true << false;
    QTest::newRow("Organize") << "Torvex Organize Files (*.tvx)" << QStringList{"*.tvx"} << false
                              << false;
    QTest::newRow("Torvex & GEDCOM")
        << "Torvex & GEDCOM Files (*.tvx,*.ged)" << QStringList{"*.tvx", "*.ged"} << false << false;
    QTest::newRow("All except tvx and ged")
        << "All Files except *.tvx and *.ged" << QStringList{"*.*"} << true << true;
    QTest::newRow("no parentheses") << "*.ged" << QStringList{} << false << false;
    QTest::newRow("blank after comma")
        << "x (*.ged, *.tvx)" << QStringList{"*.ged", " *.tvx"} << false << false;
    QTest::newRow("first mask trimmed")
        << "x ( *.ged ,*.tvx)" << QStringList{"*.ged", "*.tvx"} << false << false;
    QTest::newRow("no closing parenthesis") << "x (*.ged" << QStringList{"*.ged"} << false << false;
    QTest::newRow("stops at empty piece") << "x (*.a,,*.b)" << QStringList{"*.a"} << false << false;
    // The except types are recognised only with this exact capitalisation; lower case gives no
    // masks at all.
    QTest::newRow("exclusion text exact case")
        << "all files except *.ged" << QStringList{} << false << false;
}

void TestFolderWalk::typeMasks() {
    QFETCH(QString, type);
    const TypeMasks m = DeriveTypeMasks(type);
    QTEST(m.masks, "masks");
    QTEST(m.excludeGed, "excludeGed");
    QTEST(m.excludeTvx, "excludeTvx");
}

// Matching ignores case and must cover the whole name: ? takes exactly one character, blanks are
// literal, *.* also takes a name with no dot, and * backtracks, as a.ged.ged shows against *.ged.
void TestFolderWalk::wildcard_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<bool>("matches");
    QTest::newRow("ext") << "smith.ged"
                         << "*.ged" << true;
    QTest::newRow("ext any case") << "SMITH.GED"
                                  << "*.ged" << true;
    QTest::newRow("other ext") << "smith.ged.log"
                               << "*.ged" << false;
    QTest::newRow("star dot star no ext") << "README"
                                          << "*.*" << true;
    QTest::newRow("question") << "a1.ged"
                              << "a?.ged" << true;
    QTest::newRow("question needs one") << "a.ged"
                                        << "a?.ged" << false;
    QTest::newRow("leading blank mask") << "x.tvx"
                                        << " *.tvx" << false;
    QTest::newRow("leading blank name") << " x.tvx"
                                        << " *.tvx" << true;
    QTest::newRow("star in middle") << "tree-2020.ged"
                                    << "tree*.ged" << true;
    QTest::newRow("backtracking") << "a.ged.ged"
                                  << "*.ged" << true;
}

void TestFolderWalk::wildcard() {
    QFETCH(QString, name);
    QFETCH(QString, mask);
    QTEST(MatchesMask(name, mask), "matches");
}

// Sizes are shown in KB rounded up, so 1 byte is 1 KB and 1025 bytes are 2 KB; commas go only
// before the last two groups of three, as the ten-digit row shows. The largest qint64 is
// 9223372036854775807 bytes, which divided by 1024 and rounded up is 9007199254740992 KB.
void TestFolderWalk::sizeText_data() {
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << qint64(0) << "0 KB";
    QTest::newRow("1") << qint64(1) << "1 KB";
    QTest::newRow("1024") << qint64(1024) << "1 KB";
    QTest::newRow("1025") << qint64(1025) << "2 KB";
    QTest::newRow("1 MiB") << qint64(1048576) << "1,024 KB";
    QTest::newRow("999 KB") << qint64(999 * 1024) << "999 KB";
    QTest::newRow("999,999 KB") << qint64(999999) * 1024 << "999,999 KB";
    QTest::newRow("1,000,000 KB") << qint64(1000000) * 1024 << "1,000,000 KB";
    QTest::newRow("ten digits") << qint64(1234567890) * 1024 << "1234,567,890 KB";
    QTest::newRow("largest") << std::numeric_limits<qint64>::max() << "9007199254,740,992 KB";
    QTest::newRow("negative") << qint64(-1234567) * 1024 << "-1,234,567 KB";
}

// IsSizeKBText must accept exactly the text SizeKBText writes for the same size, and reject it
// with a trailing blank or for another size.
void TestFolderWalk::sizeText() {
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(SizeKBText(bytes), text);
    QVERIFY2(IsSizeKBText(text, bytes), "its own text not recognised");
    QVERIFY2(!IsSizeKBText(text + QLatin1Char(' '), bytes), "a longer text taken for it");
    // Another size in every row, without overflowing the largest.
    QVERIFY2(!IsSizeKBText(text, bytes / 2 - 1025), "another size's text taken for it");
}

// A small file rounds up to 1 KB, the companion log gives a log date, and the closing line uses
// the singular for one file in one folder.
void TestFolderWalk::listingFacts() {
    FixtureTree tree;
    tree.write("smith.ged", Ged55());
    tree.write("smith.ged.log", "Torvex version 1\r\n");
    tree.setModified("smith.ged", QDateTime(QDate(2020, 1, 2), QTime(13, 4, 5, 900)));
    const RunResult r = Run(CriteriaFor(tree.root()));
    QCOMPARE(r.rows.size(), 1);
    const FoundFile& f = r.rows.first();
    QCOMPARE(f.Name, QStringLiteral("smith.ged"));
    QCOMPARE(f.Path, tree.root());
    QCOMPARE(f.SizeRaw, Ged55().size());
    QCOMPARE(f.SizeText(), QStringLiteral("1 KB"));
    // Cut to the 2-second grid: 13:04:05.900 becomes 13:04:04.
    QCOMPARE(f.DateModifiedRaw, ToDateTimeValue(QDateTime(QDate(2020, 1, 2), QTime(13, 4, 4))));
    QCOMPARE(f.DateModified, DateTimeText(f.DateModifiedRaw));
    QCOMPARE(f.Type, QStringLiteral("GEDCOM 5.5"));
    QVERIFY(f.LogFileDateRaw > 0);
    QVERIFY(!f.LogFileDate.isEmpty());
    QCOMPARE(r.finalLine, QStringLiteral("Search ended (1 file found in 1 folder)"));
}

// Rows follow the masks' order in the type text, and an organize file reports its own type.
void TestFolderWalk::tvxBeforeGed() {
    FixtureTree tree;
    tree.write("b.ged", Ged55());
    tree.write("a.tvx", "; This is a Torvex organize file\r\n");
    const RunResult r = Run(CriteriaFor(tree.root(), "Torvex & GEDCOM Files (*.tvx,*.ged)"));
    QCOMPARE(r.names, (QStringList{"a.tvx", "b.ged"}));
    QCOMPARE(r.rows[0].Type, QStringLiteral("Torvex Organize file"));
}

// Without parentheses there are no masks, so nothing is listed, yet both folders are still walked
// and counted.
void TestFolderWalk::maskWithoutParenthesesListsNothing() {
    FixtureTree tree;
    tree.write("a.ged", Ged55());
    tree.write("sub/b.ged", Ged55());
    const RunResult r = Run(CriteriaFor(tree.root(), "*.ged"));
    QVERIFY(r.names.isEmpty());
    QCOMPARE(r.finalLine, QStringLiteral("Search ended (0 files found in 2 folders)"));
}

// The second mask keeps its leading blank, so b.tvx misses and only the name that starts with a
// blank matches.
void TestFolderWalk::blankAfterCommaKeptInSecondMask() {
    FixtureTree tree;
    tree.write("a.ged", Ged55());
    tree.write("b.tvx", Ged55());
    tree.write(" c.tvx", Ged55());
    const RunResult r = Run(CriteriaFor(tree.root(), "Mine (*.ged, *.tvx)"));
    QCOMPARE(r.names, (QStringList{"a.ged", " c.tvx"}));
}

// Exclusions ignore case, so smith.GED goes, and leave the rest of *.*: the .txt file with GEDCOM
// content and, under except *.ged, the .tvx file.
void TestFolderWalk::exclusions() {
    FixtureTree tree;
    tree.write("smith.GED", Ged55());
    tree.write("jones.ged", Ged55());
    tree.write("smith.tvx", "nothing");
    tree.write("notes.txt", Ged55());
    const RunResult exceptGed = Run(CriteriaFor(tree.root(), "All Files except *.ged"));
    QCOMPARE(Sorted(exceptGed.names), (QStringList{"notes.txt", "smith.tvx"}));
    const RunResult exceptBoth = Run(CriteriaFor(tree.root(), "All Files except *.tvx and *.ged"));
    QCOMPARE(exceptBoth.names, (QStringList{"notes.txt"}));
}

// Names starting with a dot are skipped neither as files nor as folders; the hidden folder is the
// second one counted.
void TestFolderWalk::hiddenFilesAndFolders() {
    FixtureTree tree;
    tree.write(".hidden.ged", Ged55());
    tree.write(".secret/inner.ged", Ged55());
    const RunResult r = Run(CriteriaFor(tree.root()));
    QCOMPARE(Sorted(r.names), (QStringList{".hidden.ged", "inner.ged"}));
    QCOMPARE(r.folders, 2);
}

// A named pipe and a socket with .ged names are neither listed nor counted as files. The socket is
// made only when its path fits sun_path, and it stays open until the run is over.
void TestFolderWalk::specialFilesSkipped() {
    FixtureTree tree;
    tree.write("a.ged", Ged55());
    QVERIFY(::mkfifo(tree.path("pipe.ged").toLocal8Bit().constData(), 0600) == 0);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray socketPath = tree.path("sock.ged").toLocal8Bit();
    if (socketPath.size() < qsizetype(sizeof(addr.sun_path))) {
        qstrncpy(addr.sun_path, socketPath.constData(), sizeof(addr.sun_path));
        QVERIFY(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0);
    }
    const RunResult r = Run(CriteriaFor(tree.root(), "All Files (*.*)"));
    ::close(fd);
    QCOMPARE(r.names, (QStringList{"a.ged"}));
    QCOMPARE(r.files, 1);
}

// sub/loop leads back to the root and sideways to sub, yet the walk ends with a.ged reported once
// and only the two real folders counted.
void TestFolderWalk::folderLinkLoopEnds() {
    FixtureTree tree;
    tree.write("sub/a.ged", Ged55());
    QVERIFY(QFile::link(tree.root(), tree.path("sub/loop")));
    QVERIFY(QFile::link(tree.path("sub"), tree.path("sideways")));
    const RunResult r = Run(CriteriaFor(tree.root()));
    QCOMPARE(r.names, (QStringList{"a.ged"}));
    QCOMPARE(r.folders, 2);
}

// A link to a file is examined as that file, with the target's size; a link to nothing is neither
// listed nor counted.
void TestFolderWalk::fileLinkExaminedBrokenLinkSkipped() {
    FixtureTree tree;
    tree.write("real.txt", Ged55());
    QVERIFY(QFile::link(tree.path("real.txt"), tree.path("linked.ged")));
    QVERIFY(QFile::link(tree.path("gone.txt"), tree.path("broken.ged")));
    const RunResult r = Run(CriteriaFor(tree.root()));
    QCOMPARE(r.names, (QStringList{"linked.ged"}));
    QCOMPARE(r.rows[0].SizeRaw, Ged55().size());
    QCOMPARE(r.files, 1);
}

// The filter is a case-insensitive substring of the name, blanks included.
void TestFolderWalk::nameFilter() {
    FixtureTree tree;
    tree.write("Smith.ged", Ged55());
    tree.write("blacksmith.GED", Ged55());
    tree.write("jones.ged", Ged55());
    SearchCriteria c = CriteriaFor(tree.root());
    c.NameContains = QStringLiteral("smi");
    QCOMPARE(Sorted(Run(c).names), (QStringList{"Smith.ged", "blacksmith.GED"}));
    c.NameContains = QStringLiteral("ged");
    QCOMPARE(Run(c).names.size(), 3);
    c.NameContains = QStringLiteral(" smi"); // blanks count
    QVERIFY(Run(c).names.isEmpty());
}

// Every .tvx file is listed whatever it holds; its type tells whether the start was recognised,
// while the .txt file with the same line is not listed at all. The wide form, a zero byte after
// each character, is recognised even without the line's last word.
void TestFolderWalk::organizeFileRule() {
    FixtureTree tree;
    tree.write("family.tvx", "; This is a Torvex organize file\r\n");
    QByteArray wide;
    for (char c : QByteArray("; This is a Torvex organize"))
        wide.append(c).append('\0');
    tree.write("wide.tvx", wide);
    tree.write("other.tvx", "something else");
    tree.write("family.txt", "; This is a Torvex organize file\r\n");
    // Files that do not fit the 4 KiB window the start is read into, or just fill it.
    const QByteArray line("; This is a Torvex organize file\r\n");
    tree.write("large.tvx", line + QByteArray(5000, 'x'));
    // The 34-byte line plus 4062 filler bytes fills the 4096-byte window exactly.
    tree.write("window.tvx", line + QByteArray(4096 - line.size(), 'x'));
    tree.write("wide-large.tvx", wide + QByteArray(5000, '\0'));
    // The line lies past the first 5000 bytes, outside the window, so this file reports nothing
    // found.
    tree.write("other-large.tvx", QByteArray(5000, 'x') + line);
    const RunResult r = Run(CriteriaFor(tree.root(), "All Files (*.*)"));
    QCOMPARE(Sorted(r.names),
             (QStringList{"family.tvx", "large.tvx", "other-large.tvx", "other.tvx",
                          "wide-large.tvx", "wide.tvx", "window.tvx"}));
    for (const FoundFile& f : r.rows) {
        const QString expected = f.Name.startsWith(QLatin1String("other"))
                                     ? QStringLiteral("Nothing found")
                                     : QStringLiteral("Torvex Organize file");
        QVERIFY2(f.Type == expected, qPrintable(f.Name + QStringLiteral(": ") + f.Type));
    }
}

// Under All Files a .ged file is listed even when nothing in it is recognised, while another
// extension is listed only for GEDCOM content; the file count of 2 shows notes.txt is not counted.
void TestFolderWalk::candidateRuleUnderAllFiles() {
    FixtureTree tree;
    tree.write("notes.txt", "hello");
    tree.write("notes.ged", "hello");
    tree.write("tree.txt", Ged55());
    const RunResult r = Run(CriteriaFor(tree.root(), "All Files (*.*)"));
    QCOMPARE(Sorted(r.names), (QStringList{"notes.ged", "tree.txt"}));
    QCOMPARE(r.files, 2);
    for (const FoundFile& f : r.rows)
        if (f.Name == QLatin1String("notes.ged"))
            QCOMPARE(f.Type, QStringLiteral("Nothing found"));
}

void TestFolderWalk::noSubfolders() {
    FixtureTree tree;
    tree.write("a.ged", Ged55());
    tree.write("sub/b.ged", Ged55());
    SearchCriteria c = CriteriaFor(tree.root());
    c.IncludeSubfolders = false;
    const RunResult r = Run(c);
    QCOMPARE(r.names, (QStringList{"a.ged"}));
    QCOMPARE(r.folders, 1);
}

void TestFolderWalk::stopMidWalk() {
    FixtureTree tree;
    for (int i = 0; i < 5; ++i)
        tree.write(QStringLiteral("f%1.ged").arg(i), Ged55());
    tree.write("sub/deeper.ged", Ged55());
    SearchCriteria c = CriteriaFor(tree.root(), "Torvex & GEDCOM Files (*.tvx,*.ged)");
    tree.write("t1.tvx", Ged55());
    tree.write("t2.tvx", Ged55());
    // Stop at the first row: the .tvx listing is left, the .ged listing still has its first
    // entry examined, and no subfolder is entered.
    const RunResult r = Run(c, [](SearchRun& run) { run.requestStop(); });
    QCOMPARE(r.names.size(), 2);
    QVERIFY(r.names[0].endsWith(QLatin1String(".tvx")));
    QVERIFY(r.names[1].endsWith(QLatin1String(".ged")));
    QCOMPARE(r.folders, 1);
    // The closing line reads cancelled rather than ended, with counts for what was done before the
    // stop.
    QCOMPARE(r.finalLine, QStringLiteral("Search cancelled (2 files found in 1 folder)"));
}

void TestFolderWalk::unreadableFileSkipped() {
    FixtureTree tree;
    tree.write("a.ged", Ged55());
    tree.write("b.ged", Ged55());
    // Clearing every permission makes the file unreadable unless the process can read regardless,
    // which the probe open detects.
    QFile::setPermissions(tree.path("a.ged"), QFileDevice::Permissions());
    QFile probe(tree.path("a.ged"));
    if (probe.open(QIODevice::ReadOnly))
        QSKIP("running with privileges that read any file (root): no unreadable file to make");
    const RunResult r = Run(CriteriaFor(tree.root()));
    QCOMPARE(r.names, (QStringList{"b.ged"}));
}

void TestFolderWalk::searchChangesNothing() {
    FixtureTree tree;
    tree.write("a.ged", Ged55());
    tree.write("b.tvx", "; This is a Torvex x");
    tree.write("a.ged.log", "Torvex version 1 smith");
    tree.write("sub/c.ged", "\xEF\xBB\xBF" + Ged55());
    // Records each file's path, modification time in milliseconds and SHA-1 of its content, hidden
    // files included, sorted so listing order cannot differ between the two snapshots.
    auto snapshot = [&] {
        QStringList facts;
        QDirIterator it(tree.root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            QFile f(it.filePath());
            f.open(QIODevice::ReadOnly);
            facts << it.filePath() + QLatin1Char(' ') +
                         QString::number(it.fileInfo().lastModified().toMSecsSinceEpoch()) +
                         QLatin1Char(' ') +
                         QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex();
        }
        facts.sort();
        return facts;
    };
    const QStringList before = snapshot();
    SearchCriteria c = CriteriaFor(tree.root(), "All Files (*.*)");
    c.ContainingText = QStringLiteral("smith");
    c.InWhat = InWhatChoice::AllFiles;
    const RunResult r = Run(c);
    // c.ged holds the same GEDCOM content as a.ged after a mark and is not reported, so a.ged is
    // found through its companion log.
    QCOMPARE(r.names, (QStringList{"a.ged"}));
    QCOMPARE(snapshot(), before);
}

void TestFolderWalk::depthFirstOrder() {
    FixtureTree tree;
    tree.write("a/x.ged", Ged55());
    tree.write("a/b/y.ged", Ged55());
    tree.write("c/z.ged", Ged55());
    tree.write("top.ged", Ged55());
    const RunResult r = Run(CriteriaFor(tree.root()));
    QCOMPARE(r.names.first(), QStringLiteral("top.ged")); // a folder's files before its subfolders
    const int x = r.names.indexOf("x.ged"), y = r.names.indexOf("y.ged"),
              z = r.names.indexOf("z.ged");
    QVERIFY(x < y);
    // a/ is walked completely before or after c/, never interleaved
    QVERIFY2(z < x || z > y, qPrintable(QStringLiteral("found order: %1").arg(r.names.join(", "))));
    // Root, a, a/b and c make the four folders counted.
    QCOMPARE(r.folders, 4);
}

QTEST_GUILESS_MAIN(TestFolderWalk)
#include "tst_folderwalk.moc"
