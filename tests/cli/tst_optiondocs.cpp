// The command-line reference agrees with the parser: every option ParseCommandLine knows has an
// entry of its own in the --help text (UsageText) and in the OPTIONS section of the manual page
// data/man/quendal-scan.1, and every option those entries name is one the parser knows.
//
// The parser's options come from its own list (CommandLineOptions).

#include "cli/CommandLine.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <algorithm>

namespace {
// How an option is written on the command line: -x for a one-character name, --name otherwise.
QString Spelled(const QString& name) {
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

QString ReadText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Roff as the words it prints: "\-" is a dash, font changes (\fB, \fR, \f(CW, \f[B]) and the
// zero-width "\&" go.
QString PlainRoff(QString roff) {
    roff.replace(QStringLiteral("\\-"), QStringLiteral("-"));
    static const QRegularExpression font(QStringLiteral(R"(\\f(?:\[[^\]]*\]|\(..|.)|\\&)"));
    roff.remove(font);
    return roff;
}

// The words of a line that look like an option: -x or --name.
QStringList OptionWords(const QString& line) {
    static const QRegularExpression split(QStringLiteral(R"([\s",]+)"));
    static const QRegularExpression option(
        QStringLiteral(R"(^(-[A-Za-z0-9]|--[A-Za-z0-9][\w-]*)$)"));
    QStringList words;
    for (const QString& word : line.split(split, Qt::SkipEmptyParts)) {
        if (option.match(word).hasMatch())
            words << word;
    }
    return words;
}

// The options the help text gives an entry: the one or two spellings that begin an indented
// line ("  --type TEXT ...", "  -0, --print0 ..."); an option named only inside another
// option's description does not count.
QSet<QString> HelpEntries(const QString& help) {
    static const QRegularExpression entry(QStringLiteral(R"(^  (-[^\s,]+)(?:, (-[^\s,]+))?)"),
                                          QRegularExpression::MultilineOption);
    QSet<QString> options;
    for (auto it = entry.globalMatch(help); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        for (const QString& word : OptionWords(m.captured(1) + QLatin1Char(' ') + m.captured(2)))
            options.insert(word);
    }
    return options;
}

// The options the manual page gives an entry: the tag lines (the line after .TP or .TQ) of its
// OPTIONS section, as they print.
QSet<QString> ManEntries(const QString& roff) {
    QSet<QString> options;
    bool inOptions = false;
    bool tagNext = false;
    for (const QString& line : roff.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String(".SH"))) {
            inOptions = PlainRoff(line).simplified() == QLatin1String(".SH OPTIONS");
            tagNext = false;
            continue;
        }
        if (!inOptions || line.startsWith(QLatin1String(".\\\"")))
            continue;
        if (line == QLatin1String(".TP") || line == QLatin1String(".TQ")) {
            tagNext = true;
            continue;
        }
        if (tagNext) {
            for (const QString& word : OptionWords(PlainRoff(line)))
                options.insert(word);
            tagNext = false;
        }
    }
    return options;
}

// The text with every writing of the option (its dashes plain or as roff's "\-") replaced by a
// word that names no option, so that the lines keep their shape.
QString Without(QString text, const QString& spelled) {
    QString pattern;
    for (const QChar c : spelled) {
        pattern += c == QLatin1Char('-') ? QStringLiteral(R"((?:\\-|-))")
                                         : QRegularExpression::escape(QString(c));
    }
    text.replace(QRegularExpression(QStringLiteral(R"((?<![\w\\-]))") + pattern +
                                    QStringLiteral(R"((?![\w-]|\\-))")),
                 QStringLiteral("-removed"));
    return text;
}

QString Sorted(const QSet<QString>& set) {
    QStringList list = set.values();
    list.sort();
    return list.join(QLatin1Char(' '));
}
} // namespace

class TestOptionDocs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void inHelpText_data();
    void inHelpText();
    void inManPage_data();
    void inManPage();
    void missingEntryIsNoticed_data();
    void missingEntryIsNoticed();
    void documentedOptionsAreKnown_data();
    void documentedOptionsAreKnown();

private:
    bool ParserKnows(const QString& name) const;
    void optionRows();

    QString m_help;
    QString m_manRoff;
    QStringList m_options; // every name the parser knows, sorted
};

bool TestOptionDocs::ParserKnows(const QString& name) const {
    return std::binary_search(m_options.begin(), m_options.end(), name);
}

void TestOptionDocs::initTestCase() {
    m_help = UsageText();
    QVERIFY2(!m_help.isEmpty(), "UsageText() is empty");

    const QString manPath = QFINDTESTDATA("../../data/man/quendal-scan.1");
    QVERIFY2(!manPath.isEmpty(), "data/man/quendal-scan.1 not found beside the test's source");
    m_manRoff = ReadText(manPath);
    QVERIFY2(!m_manRoff.isEmpty(), qPrintable(manPath + QStringLiteral(" cannot be read")));

    for (const QCommandLineOption& option : CommandLineOptions())
        m_options += option.names();
    m_options.sort();
    QVERIFY2(m_options.contains(QStringLiteral("help")), "the parser's list has no --help");
    qInfo("options the parser knows: %s", qPrintable(m_options.join(QLatin1Char(' '))));
}

void TestOptionDocs::optionRows() {
    QTest::addColumn<QString>("option");
    for (const QString& name : m_options)
        QTest::newRow(qPrintable(Spelled(name))) << Spelled(name);
}

void TestOptionDocs::inHelpText_data() {
    optionRows();
}

void TestOptionDocs::inHelpText() {
    QFETCH(QString, option);
    const QSet<QString> entries = HelpEntries(m_help);
    QVERIFY2(entries.contains(option),
             qPrintable(QStringLiteral("%1 has no entry of its own in the --help text "
                                       "(UsageText in src/cli/CommandLine.cpp); the entries "
                                       "there: %2")
                            .arg(option, Sorted(entries))));
}

void TestOptionDocs::inManPage_data() {
    optionRows();
}

void TestOptionDocs::inManPage() {
    QFETCH(QString, option);
    const QSet<QString> entries = ManEntries(m_manRoff);
    QVERIFY2(entries.contains(option),
             qPrintable(QStringLiteral("%1 has no entry (a .TP tag line) in the OPTIONS section "
                                       "of data/man/quendal-scan.1; the entries there: %2")
                            .arg(option, Sorted(entries))));
}

// The check can fail: a copy of each text without one option has no entry for it, while the
// other options keep theirs.
void TestOptionDocs::missingEntryIsNoticed_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<bool>("manPage");
    for (const QString& name : m_options) {
        QTest::addRow("%s out of the help", qPrintable(Spelled(name))) << Spelled(name) << false;
        QTest::addRow("%s out of the man page", qPrintable(Spelled(name))) << Spelled(name) << true;
    }
}

void TestOptionDocs::missingEntryIsNoticed() {
    QFETCH(QString, option);
    QFETCH(bool, manPage);
    const QSet<QString> whole = manPage ? ManEntries(m_manRoff) : HelpEntries(m_help);
    const QSet<QString> cut =
        manPage ? ManEntries(Without(m_manRoff, option)) : HelpEntries(Without(m_help, option));
    if (!whole.contains(option))
        QSKIP("the whole text has no entry for it to take out (inHelpText or inManPage fails)");
    QVERIFY2(!cut.contains(option),
             qPrintable(option + QStringLiteral(" is still found in a copy without it")));
    QSet<QString> rest = whole;
    rest.remove(option);
    QCOMPARE(Sorted(cut), Sorted(rest));
}

// The other way round: an entry of the help or the manual page names no option the parser lacks.
void TestOptionDocs::documentedOptionsAreKnown_data() {
    QTest::addColumn<QString>("option");
    QStringList help = HelpEntries(m_help).values();
    QStringList man = ManEntries(m_manRoff).values();
    help.sort();
    man.sort();
    for (const QString& option : help)
        QTest::addRow("help: %s", qPrintable(option)) << option;
    for (const QString& option : man)
        QTest::addRow("man page: %s", qPrintable(option)) << option;
}

void TestOptionDocs::documentedOptionsAreKnown() {
    QFETCH(QString, option);
    const QString name = option.mid(option.startsWith(QLatin1String("--")) ? 2 : 1);
    QVERIFY2(ParserKnows(name),
             qPrintable(option + QStringLiteral(" has an entry, but ParseCommandLine calls it "
                                                "an unknown option")));
}

QTEST_GUILESS_MAIN(TestOptionDocs)
#include "tst_optiondocs.moc"
