/*
 * Parses quendal-scan's arguments into a help, details, header or folder-search request.
 * ParseCommandLine registers the options and checks help first, then --details, then --header, and
 * each of the latter two refuses the search options. Otherwise SearchFrom builds the scan,
 * checking each value and requiring exactly one positional folder. Failures come back as an empty
 * optional with the reason in error. UsageText describes the same options, and ParseScanOptions
 * accepts only a folder search.
 */
#include "CommandLine.h"

#include "platform/PathSeparators.h"
#include "search/TypeMasks.h"

#include <QCommandLineParser>

namespace {
// Used only when --type is absent; "--type ''" keeps the empty text and is refused later.
const QString kDefaultType = QStringLiteral("GEDCOM Files (*.ged)");

// The options that shape a folder search; --header takes none of them.
const QStringList kSearchOptions = {QStringLiteral("type"),
                                    QStringLiteral("name"),
                                    QStringLiteral("contains"),
                                    QStringLiteral("match-case"),
                                    QStringLiteral("whole-word"),
                                    QStringLiteral("in"),
                                    QStringLiteral("no-subfolders"),
                                    QStringLiteral("tsv"),
                                    QStringLiteral("csv"),
                                    QStringLiteral("json"),
                                    QStringLiteral("print0"),
                                    QStringLiteral("io"),
                                    QStringLiteral("decode-as-detected")};

} // namespace

// Options with a value name take a value. "0"/"print0" and "h"/"help" are each one option under
// two names, and isSet by either name sees it.
QList<QCommandLineOption> CommandLineOptions() {
    const QString text = QStringLiteral("TEXT");
    return {
        {QStringLiteral("type"), {}, text},
        {QStringLiteral("name"), {}, text},
        {QStringLiteral("contains"), {}, text},
        {QStringLiteral("match-case"), {}},
        {QStringLiteral("whole-word"), {}},
        {QStringLiteral("decode-as-detected"), {}},
        {QStringLiteral("in"), {}, QStringLiteral("WHERE")},
        {QStringLiteral("no-subfolders"), {}},
        {QStringLiteral("tsv"), {}},
        {QStringLiteral("csv"), {}},
        {QStringLiteral("json"), {}},
        {{QStringLiteral("0"), QStringLiteral("print0")}, {}},
        {QStringLiteral("header"), {}},
        {QStringLiteral("details"), {}},
        {QStringLiteral("io"), {}, QStringLiteral("HOW")},
        {{QStringLiteral("h"), QStringLiteral("help")}, {}},
    };
}

namespace {
void AddOptions(QCommandLineParser& parser) {
    parser.addOptions(CommandLineOptions());
}

// The format option given last wins, as when the options are read one by one.
RowFormat LastFormat(const QCommandLineParser& parser) {
    // TSV applies when no format option is given.
    RowFormat format = RowFormat::Tsv;
    // optionNames lists names as written, in command-line order and with repeats, so "-0" shows as
    // "0". For "--csv --json -0" the result is NulSeparatedPaths, and for "--json --tsv" it is
    // Tsv.
    for (const QString& name : parser.optionNames()) {
        if (name == QLatin1String("tsv"))
            format = RowFormat::Tsv;
        else if (name == QLatin1String("csv"))
            format = RowFormat::Csv;
        else if (name == QLatin1String("json"))
            format = RowFormat::Json;
        else if (name == QLatin1String("0") || name == QLatin1String("print0"))
            format = RowFormat::NulSeparatedPaths;
    }
    return format;
}

// The match is exact and case-sensitive: "Data" is refused.
std::optional<InWhatChoice> InWhatFromText(const QString& where) {
    if (where == QLatin1String("data"))
        return InWhatChoice::DataFiles;
    if (where == QLatin1String("log"))
        return InWhatChoice::LogFiles;
    if (where == QLatin1String("all"))
        return InWhatChoice::AllFiles;
    return std::nullopt;
}

std::optional<ScanOptions> SearchFrom(const QCommandLineParser& parser, QString& error) {
    ScanOptions options;
    SearchCriteria& c = options.criteria;
    // isSet rather than value decides, so an explicitly empty --type stays empty and is caught by
    // the empty-type check below.
    c.TypeText =
        parser.isSet(QStringLiteral("type")) ? parser.value(QStringLiteral("type")) : kDefaultType;
    // Options that are not given read as empty strings.
    c.NameContains = parser.value(QStringLiteral("name"));
    c.ContainingText = parser.value(QStringLiteral("contains"));
    c.MatchCase = parser.isSet(QStringLiteral("match-case"));
    c.WholeWord = parser.isSet(QStringLiteral("whole-word"));
    c.DecodeAsDetected = parser.isSet(QStringLiteral("decode-as-detected"));
    // Subfolders are searched unless --no-subfolders is given.
    c.IncludeSubfolders = !parser.isSet(QStringLiteral("no-subfolders"));
    // Without --in, InWhat keeps the default SearchCriteria gives it.
    if (parser.isSet(QStringLiteral("in"))) {
        const QString where = parser.value(QStringLiteral("in"));
        const std::optional<InWhatChoice> inWhat = InWhatFromText(where);
        if (!inWhat) {
            error = QStringLiteral("--in takes data, log or all, not \"%1\"").arg(where);
            return std::nullopt;
        }
        c.InWhat = *inWhat;
    }
    options.format = LastFormat(parser);
    if (parser.isSet(QStringLiteral("io"))) {
        const QString how = parser.value(QStringLiteral("io"));
        const std::optional<IoBackEnd> io = IoBackEndFromName(how);
        // Auto is refused even though it parses, so --io only ever selects an explicit back end.
        if (!io || *io == IoBackEnd::Auto) {
            error = QStringLiteral("--io takes threads or sequential, not \"%1\"").arg(how);
            return std::nullopt;
        }
        options.io = *io;
    }

    // Arguments after "--" are positional too, so a folder starting with a dash can be given.
    const QStringList folders = parser.positionalArguments();
    if (folders.size() != 1) {
        error = folders.isEmpty() ? QStringLiteral("no folder to look in")
                                  : QStringLiteral("only one folder can be searched at a time");
        return std::nullopt;
    }
    // An argument given as an empty string, such as "".
    if (folders.first().isEmpty()) {
        error = QStringLiteral("the folder to look in is empty");
        return std::nullopt;
    }
    // The folder checks come first, so when both the folder and the type are wrong, the folder
    // error is the one reported.
    if (c.TypeText.isEmpty()) {
        error = QStringLiteral("the file type is empty");
        return std::nullopt;
    }
    // A type without a mask lists no file at all: surely not what was meant.
    if (DeriveTypeMasks(c.TypeText).masks.isEmpty()) {
        error = QStringLiteral("--type \"%1\" gives no file mask; write it as the window does, "
                               "e.g. \"GEDCOM Files (*.ged)\"")
                    .arg(c.TypeText);
        return std::nullopt;
    }
    // Set only once every check has passed.
    c.LookIn = WithFinalSeparator(folders.first());
    return options;
}
} // namespace

std::optional<CommandLine> ParseCommandLine(const QStringList& args, QString& error) {
    QCommandLineParser parser;
    AddOptions(parser);
    // parse expects a program name in front, so one is prepended; unlike process, it neither
    // prints nor exits, and an unknown option or a missing value makes it return false.
    if (!parser.parse(QStringList{QStringLiteral("quendal-scan")} + args)) {
        error = parser.errorText();
        return std::nullopt;
    }
    CommandLine line;
    // Help wins over every other option, including --details and --header.
    if (parser.isSet(QStringLiteral("help"))) {
        line.mode = CommandLine::Mode::Help;
        return line;
    }
    if (parser.isSet(QStringLiteral("details"))) {
        // --details also refuses --header, so with both given the error names --header.
        for (const QString& name : kSearchOptions + QStringList{QStringLiteral("header")}) {
            if (parser.isSet(name)) {
                error = QStringLiteral("--details cannot be combined with --%1").arg(name);
                return std::nullopt;
            }
        }
        line.mode = CommandLine::Mode::Details;
        line.detailsFiles = parser.positionalArguments();
        if (line.detailsFiles.isEmpty()) {
            error = QStringLiteral("--details needs at least one file");
            return std::nullopt;
        }
        return line;
    }
    // --details was handled above, so only the search options remain to refuse here.
    if (parser.isSet(QStringLiteral("header"))) {
        for (const QString& name : kSearchOptions) {
            if (parser.isSet(name)) {
                error = QStringLiteral("--header cannot be combined with --%1").arg(name);
                return std::nullopt;
            }
        }
        line.mode = CommandLine::Mode::Header;
        line.headerFiles = parser.positionalArguments();
        if (line.headerFiles.isEmpty()) {
            error = QStringLiteral("--header needs at least one file");
            return std::nullopt;
        }
        return line;
    }
    // SearchFrom has already set error when it returns nothing.
    std::optional<ScanOptions> scan = SearchFrom(parser, error);
    if (!scan)
        return std::nullopt;
    line.scan = *scan;
    return line;
}

// Kept by hand in step with CommandLineOptions and the checks above.
QString UsageText() {
    return QStringLiteral(
        "Usage: quendal-scan [options] [--] FOLDER\n"
        "       quendal-scan --header [--] FILE...\n"
        "       quendal-scan --details [--] FILE...\n"
        "\n"
        "Searches FOLDER for GEDCOM files as the Quendal window does and prints one row per\n"
        "accepted file, in found order, with the fields Name, Path, Size, SizeRaw, DateModified,\n"
        "DateModifiedRaw, LogFileDate, LogFileDateRaw, Type, Program, Dest, Char and BOM.\n"
        "\n"
        "  --type TEXT       file type, as in the window (default \"GEDCOM Files (*.ged)\";\n"
        "                    \"GEDZIP Files (*.gdz)\" for GEDZIP archives)\n"
        "  --name TEXT       only files whose name contains TEXT (letter case ignored)\n"
        "  --contains TEXT   only files that contain TEXT\n"
        "  --match-case      --contains compares letter case\n"
        "  --whole-word      --contains matches whole words only\n"
        "  --decode-as-detected\n"
        "                    --contains reads each file as its bytes are (UTF-8 or UTF-16\n"
        "                    without a mark, ANSEL, else Windows-1252) rather than by its\n"
        "                    mark alone, and compares in Unicode normalization form C\n"
        "  --in data|log|all where --contains looks: the file, its .log file, or both\n"
        "                    (default data)\n"
        "  --no-subfolders   search FOLDER only\n"
        "  --tsv             tab-separated rows with a header line (default); \\\\, \\t, \\n,\n"
        "                    \\r and \\xHH (a byte of a name that is not UTF-8) are escapes\n"
        "  --csv             comma-separated rows (RFC 4180) with a header line; the columns\n"
        "                    NameBytes and PathBytes give the base64 of a name not UTF-8\n"
        "  --json            one JSON object per line, with DateModifiedISO, LogFileDateISO\n"
        "                    and, for a name not UTF-8, NameBytes/PathBytes in base64\n"
        "  -0, --print0      only the full names, as bytes, each ended by NUL\n"
        "  --header FILE...  print, for each file, its path and the Type, BOM, Program,\n"
        "                    Dest and Char of its GEDCOM header, tab-separated as --tsv\n"
        "  --details FILE... print, for each file, one JSON object with what the whole\n"
        "                    file is: declared and detected encoding and their verdict,\n"
        "                    GEDCOM version, how it ends, record counts, header facts\n"
        "  -h, --help        show this help\n"
        "  --io threads|sequential\n"
        "                    diagnostic: how the starts of files are read (by default\n"
        "                    ahead of the walk by a pool of threads); the rows are the\n"
        "                    same every way\n"
        "  --                end of the options: what follows is a folder or file\n"
        "\n"
        "The final status line goes to stderr, as the window shows it; progress too, when\n"
        "stderr is a terminal. On a terminal, control characters of names and header values\n"
        "are shown escaped. SIGINT (Ctrl-C), SIGTERM and SIGHUP stop the search after the\n"
        "row being written.\n"
        "\n"
        "Exit status:\n"
        "  0    the search or the header analysis completed\n"
        "  1    it could not run, or a file could not be analysed (a missing folder, an\n"
        "       unreadable --header or --details file, an error writing the output)\n"
        "  2    bad usage\n"
        "  130  interrupted by SIGINT (Ctrl-C)\n"
        "  143  interrupted by SIGTERM\n"
        "  129  interrupted by SIGHUP\n");
}

// "--header a.ged" parses but is refused here as "not a folder search".
std::optional<ScanOptions> ParseScanOptions(const QStringList& args, QString& error) {
    const std::optional<CommandLine> line = ParseCommandLine(args, error);
    if (!line)
        return std::nullopt;
    if (line->mode != CommandLine::Mode::Scan) {
        error = QStringLiteral("not a folder search");
        return std::nullopt;
    }
    return line->scan;
}
