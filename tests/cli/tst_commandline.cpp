/*
 * Checks ParseCommandLine against argument lists given as data rows. Each test passes a
 * QStringList and compares the returned CommandLine's mode, file lists, search criteria, output
 * format and I/O choice with the row's columns. For bad usage it checks the reverse: nothing is
 * returned, and the error text names the offending word or value. UsageText is checked for its
 * exit table, its options and the flags the parser accepts.
 */
#include "cli/CommandLine.h"
#include "platform/NativePath.h"

#include <QTest>

// Lets CommandLine::Mode be stored in a QTest data column and read back with QFETCH and QTEST.
Q_DECLARE_METATYPE(CommandLine::Mode)

class TestCommandLine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void modes_data();
    void modes();
    void search_data();
    void search();
    void folderBytesKept();
    void badUsage_data();
    void badUsage();
    void usageHasExitTable();
    void decodeAsDetected_data();
    void decodeAsDetected();
    void ioChoice_data();
    void ioChoice();
};

void TestCommandLine::modes_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<CommandLine::Mode>("mode");
    QTest::addColumn<QStringList>("files");
    using M = CommandLine::Mode;
    QTest::newRow("help") << QStringList{"--help"} << M::Help << QStringList{};
    QTest::newRow("-h") << QStringList{"-h"} << M::Help << QStringList{};
    // -h wins even after a folder. After -- it is only a name, so that row stays a scan.
    QTest::newRow("-h after a folder") << QStringList{"/fam", "-h"} << M::Help << QStringList{};
    QTest::newRow("-h after --") << QStringList{"--", "-h"} << M::Scan << QStringList{};
    QTest::newRow("header") << QStringList{"--header", "a.ged", "b.ged"} << M::Header
                            << QStringList{"a.ged", "b.ged"};
    // After --, words that look like options become files of --header, so -h and --json both land
    // in the file list.
    QTest::newRow("header file named -h") << QStringList{"--header", "--", "-h", "--json"}
                                          << M::Header << QStringList{"-h", "--json"};
    // A mode option may follow its files; word order does not change the mode.
    QTest::newRow("header after the files")
        << QStringList{"a.ged", "--header"} << M::Header << QStringList{"a.ged"};
    QTest::newRow("details") << QStringList{"--details", "a.ged", "b.gdz"} << M::Details
                             << QStringList{"a.ged", "b.gdz"};
    QTest::newRow("details file named -h")
        << QStringList{"--details", "--", "-h"} << M::Details << QStringList{"-h"};
}

void TestCommandLine::modes() {
    QFETCH(QStringList, args);
    QFETCH(QStringList, files);
    QString error;
    const std::optional<CommandLine> line = ParseCommandLine(args, error);
    QVERIFY2(line.has_value(), qPrintable(error));
    QTEST(line->mode, "mode");
    // Header and details keep their files in separate lists, so the list compared follows the
    // parsed mode. For Help rows the header list must be empty.
    QCOMPARE(line->mode == CommandLine::Mode::Details ? line->detailsFiles : line->headerFiles,
             files);
}

void TestCommandLine::search_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("lookIn");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("inWhat");
    QTest::addColumn<bool>("subfolders");
    const QString ged = QStringLiteral("GEDCOM Files (*.ged)");
    const int tsv = int(RowFormat::Tsv), csv = int(RowFormat::Csv), json = int(RowFormat::Json),
              nul = int(RowFormat::NulSeparatedPaths);
    // LookIn always ends in one slash: /fam becomes /fam/, and the log row's /x/ stays /x/. The
    // defaults are the GEDCOM mask, TSV, in-what 0 and subfolders on.
    QTest::newRow("defaults") << QStringList{"/fam"} << "/fam/" << ged << tsv << 0 << true;
    // Past --, a word that looks like an option is taken as the folder, and the options before --
    // still apply.
    QTest::newRow("folder -h after --")
        << QStringList{"--", "-h"} << "-h/" << ged << tsv << 0 << true;
    QTest::newRow("folder --json after --")
        << QStringList{"--csv", "--", "--json"} << "--json/" << ged << csv << 0 << true;
    // Options after the folder still count: --in all gives 2, and --no-subfolders turns subfolders
    // off.
    QTest::newRow("options after the folder")
        << QStringList{"/x", "--type", "All Files (*.*)", "--in", "all", "--no-subfolders"} << "/x/"
        << "All Files (*.*)" << tsv << 2 << false;
    // With --opt=value, the text after = is the value, spaces and parentheses included.
    QTest::newRow("value with =") << QStringList{"--type=Text (*.txt)", "/x"} << "/x/"
                                  << "Text (*.txt)" << tsv << 0 << true;
    // Format options override one another in order. -0 is the NUL-separated format and follows the
    // same rule, so the later option wins whichever comes first.
    QTest::newRow("last format wins")
        << QStringList{"--json", "--csv", "/x"} << "/x/" << ged << csv << 0 << true;
    QTest::newRow("-0") << QStringList{"--json", "-0", "/x"} << "/x/" << ged << nul << 0 << true;
    QTest::newRow("--print0 then --json")
        << QStringList{"--print0", "--json", "/x"} << "/x/" << ged << json << 0 << true;
    // --in log gives 1, between the default 0 and all's 2.
    QTest::newRow("log") << QStringList{"--in", "log", "/x/"} << "/x/" << ged << tsv << 1 << true;
}

void TestCommandLine::search() {
    QFETCH(QStringList, args);
    QString error;
    const std::optional<CommandLine> line = ParseCommandLine(args, error);
    QVERIFY2(line.has_value(), qPrintable(error));
    QCOMPARE(line->mode, CommandLine::Mode::Scan);
    const SearchCriteria& c = line->scan.criteria;
    QTEST(c.LookIn, "lookIn");
    QTEST(c.TypeText, "type");
    QTEST(int(line->scan.format), "format");
    QTEST(int(c.InWhat), "inWhat");
    QTEST(c.IncludeSubfolders, "subfolders");
}

void TestCommandLine::folderBytesKept() {
    // The folder and name are native bytes that are not valid UTF-8. Decoding, parsing and
    // encoding back must return the same bytes, with only the slash added to the folder.
    const QByteArray folder("/home/f\xe9lix/\xff");
    const QByteArray name("M\xfcller");
    QString error;
    const auto line = ParseCommandLine(
        {DecodeNativePath("--name"), DecodeNativePath(name), DecodeNativePath(folder)}, error);
    QVERIFY2(line.has_value(), qPrintable(error));
    QCOMPARE(EncodeNativePath(line->scan.criteria.LookIn), folder + '/');
    QCOMPARE(EncodeNativePath(line->scan.criteria.NameContains), name);
}

void TestCommandLine::badUsage_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("named"); // what the error must name
    // Each row's error text must contain the named word, so messages have to quote the option or
    // value they reject.
    QTest::newRow("nothing") << QStringList{} << "folder";
    QTest::newRow("two folders") << QStringList{"/a", "/b"} << "one folder";
    QTest::newRow("unknown long option") << QStringList{"--frobnicate", "/a"} << "frobnicate";
    QTest::newRow("unknown short option") << QStringList{"-q", "/a"} << "q";
    QTest::newRow("missing value") << QStringList{"/a", "--type"} << "type";
    QTest::newRow("bad in") << QStringList{"--in", "everything", "/a"} << "everything";
    // A type needs a non-empty mask in parentheses. An empty text, a bare word and empty
    // parentheses are all rejected.
    QTest::newRow("empty type") << QStringList{"--type", "", "/a"} << "type";
    QTest::newRow("type without a mask") << QStringList{"--type", "GEDCOM", "/a"} << "GEDCOM";
    QTest::newRow("type with empty parentheses") << QStringList{"--type", "X ()", "/a"} << "X ()";
    QTest::newRow("empty folder") << QStringList{""} << "empty";
    // --header and --details both require files, and they refuse --io, decoding, search and format
    // options, and each other.
    QTest::newRow("header without files") << QStringList{"--header"} << "--header";
    QTest::newRow("bad io") << QStringList{"--io", "fast", "/a"} << "fast";
    // Auto is what you get with no --io, but it cannot be asked for by name.
    QTest::newRow("io auto is no choice") << QStringList{"--io", "auto", "/a"} << "auto";
    QTest::newRow("io_uring is gone") << QStringList{"--io", "uring", "/a"} << "uring";
    QTest::newRow("header with io")
        << QStringList{"--header", "--io", "threads", "a.ged"} << "--io";
    QTest::newRow("header with a search option")
        << QStringList{"--header", "--json", "a.ged"} << "--json";
    QTest::newRow("header with decoding")
        << QStringList{"--header", "--decode-as-detected", "a.ged"} << "--decode-as-detected";
    QTest::newRow("details without files") << QStringList{"--details"} << "--details";
    QTest::newRow("details with a search option")
        << QStringList{"--details", "--contains", "x", "a.ged"} << "--contains";
    QTest::newRow("details with header")
        << QStringList{"--details", "--header", "a.ged"} << "--header";
}

void TestCommandLine::badUsage() {
    QFETCH(QStringList, args);
    QFETCH(QString, named);
    QString error;
    const std::optional<CommandLine> line = ParseCommandLine(args, error);
    // An accepted line fails the row at once; the error text is checked only when the line is
    // rejected.
    QVERIFY2(!line.has_value(), "accepted");
    QVERIFY2(error.contains(named),
             qPrintable(QStringLiteral("\"%1\" does not name \"%2\"").arg(error, named)));
}

void TestCommandLine::usageHasExitTable() {
    const QString usage = UsageText();
    // Each row keeps its indentation and trailing space, so a bare number elsewhere in the text
    // does not count as a match.
    for (const char* row : {"  0 ", "  1 ", "  2 ", "  130 ", "  143 ", "  129 ", "-0, --print0",
                            "-h, --help", "SIGTERM", "SIGHUP"})
        QVERIFY2(usage.contains(QLatin1String(row)), row);
}

void TestCommandLine::decodeAsDetected_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("decode");
    QTest::newRow("off by default") << QStringList{"--contains", "x", "/a"} << false;
    QTest::newRow("on") << QStringList{"--decode-as-detected", "--contains", "x", "/a"} << true;
}

void TestCommandLine::decodeAsDetected() {
    QFETCH(QStringList, args);
    QString error;
    const std::optional<CommandLine> line = ParseCommandLine(args, error);
    QVERIFY2(line.has_value(), qPrintable(error));
    QTEST(line->scan.criteria.DecodeAsDetected, "decode");
    // The flag must also appear in the help text.
    QVERIFY2(UsageText().contains(QStringLiteral("--decode-as-detected")), "not in the help");
}

void TestCommandLine::ioChoice_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("io");
    // With no --io the back end is Auto, the value badUsage shows cannot be named.
    QTest::newRow("default") << QStringList{"/x"} << int(IoBackEnd::Auto);
    QTest::newRow("threads") << QStringList{"--io=threads", "/x"} << int(IoBackEnd::Threads);
    // The --io value may come after = or as the next word, and the option may follow the folder.
    QTest::newRow("sequential") << QStringList{"/x", "--io", "sequential"}
                                << int(IoBackEnd::Sequential);
}

void TestCommandLine::ioChoice() {
    QFETCH(QStringList, args);
    QString error;
    const std::optional<CommandLine> line = ParseCommandLine(args, error);
    QVERIFY2(line.has_value(), qPrintable(error));
    QTEST(int(line->scan.io), "io");
    QVERIFY2(UsageText().contains(QLatin1String("--io threads|sequential")), "not in --help");
}

// Runs the slots without a GUI application. The .moc include supplies the meta-object code for a
// Q_OBJECT class declared in this .cpp.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
