#include "FixtureTree.h"
#include "common/FileErrors.h"
#include "common/TextDecoding.h"
#include "common/Utf8ChunkDecoder.h"
#include "platform/ByteSource.h"
#include "search/CompanionLog.h"
#include "search/ContentMatch.h"
#include "search/StreamTextSearch.h"
#include "search/TextMatch.h"
#include "search/UnitCaseTables.h"
#include "search/WholeText.h"

#include <QRandomGenerator>
#include <QTest>

#include <vector>

// The piece-by-piece content search must find exactly what the text search finds in the whole
// decoded text, wherever the pieces happen to split the text, the needle or a character.
namespace {
QByteArray Encoded(const QString& text, ByteOrderMark mark) {
    switch (mark) {
    case ByteOrderMark::Utf16LE: {
        QByteArray bytes("\xFF\xFE");
        for (QChar c : text)
            bytes += char(c.unicode() & 0xFF), bytes += char(c.unicode() >> 8);
        return bytes;
    }
    case ByteOrderMark::Utf16BE: {
        QByteArray bytes("\xFE\xFF");
        for (QChar c : text)
            bytes += char(c.unicode() >> 8), bytes += char(c.unicode() & 0xFF);
        return bytes;
    }
    case ByteOrderMark::Utf8:
        return "\xEF\xBB\xBF" + text.toUtf8();
    case ByteOrderMark::None:
        break;
    }
    return text.toLatin1(); // tests use Latin-1 letters that Windows-1252 shares
}

QString MarkName(ByteOrderMark mark) {
    switch (mark) {
    case ByteOrderMark::Utf16LE:
        return QStringLiteral("utf16le");
    case ByteOrderMark::Utf16BE:
        return QStringLiteral("utf16be");
    case ByteOrderMark::Utf8:
        return QStringLiteral("utf8");
    case ByteOrderMark::None:
        break;
    }
    return QStringLiteral("1252");
}

const ByteOrderMark kMarks[] = {ByteOrderMark::None, ByteOrderMark::Utf16LE, ByteOrderMark::Utf16BE,
                                ByteOrderMark::Utf8};

bool Stream(const QByteArray& bytes, const QString& needle, TextSearchOptions options, qint64 piece,
            qint64 maxPerRead = -1) {
    MemoryByteSource source(bytes, maxPerRead);
    StreamSearchSettings settings;
    settings.pieceBytes = piece;
    return StreamContains(source, needle, options, settings);
}

QString Describe(const QByteArray& bytes, const QString& needle, TextSearchOptions options,
                 qint64 piece) {
    return QStringLiteral("text %1, needle %2, case %3, word %4, piece %5")
        .arg(QString::fromLatin1(bytes.left(80).toHex(' ')),
             QString::fromLatin1(needle.toUtf8().toHex(' ')))
        .arg(options.matchCase)
        .arg(options.wholeWord)
        .arg(piece);
}
} // namespace

class TestStreamSearch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sameAsTextSearch_data();
    void sameAsTextSearch();
    void needleAtEveryOffset_data();
    void needleAtEveryOffset();
    void randomAgreement_data();
    void randomAgreement();
    void utf8PiecesDecodeAsWhole();
    void stopsReading_data();
    void stopsReading();
    void requiredPrefix_data();
    void requiredPrefix();
    void upperTablesAgreeWithQChar();
    void unitsUpperingTo_data();
    void unitsUpperingTo();
    void contentTestInPieces_data();
    void contentTestInPieces();
    void readLimitCutsAtLastCharacter_data();
    void readLimitCutsAtLastCharacter();
    void unreadableFileRaises();
    void afterMarkWithoutHead_data();
    void afterMarkWithoutHead();
};

void TestStreamSearch::sameAsTextSearch_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<bool>("found");
    auto row = [](const char* name, const QByteArray& bytes, const QString& needle, bool matchCase,
                  bool wholeWord, bool found) {
        QTest::newRow(name) << bytes << needle << matchCase << wholeWord << found;
    };
    row("1252 any case", "SMITH and Smithson", "smith", false, false, true);
    row("1252 whole word at end", "the SMITH", "smith", false, true, true);
    row("1252 inside a word", "blacksmith", "smith", false, true, false);
    row("1252 nul cut", QByteArray("0123456789\0smith", 16), "smith", false, false, false);
    row("1252 nul first", QByteArray("\0smith", 6), "smith", false, false, false);
    row("1252 nul inside needle's place", QByteArray("smi\0th", 6), "smi", false, false, true);
    row("1252 micro sign upper-cases out of the code page", "\xB5", QStringLiteral("\u039c"), false,
        false, true);
    row("1252 micro sign found by itself", "x\xB5y", QStringLiteral("\u00b5"), false, false, true);
    row("1252 y diaeresis upper-cases inside", "\xFF", QStringLiteral("\u0178"), false, false,
        true);
    row("1252 sharp s stays", "\xDF", QStringLiteral("SS"), false, false, false);
    row("1252 sharp s matches itself",
        "stra\xDF"
        "e",
        QStringLiteral("STRA\u00dfE"), false, false, true);
    row("1252 euro", "cost \x80 5", QStringLiteral("\u20ac 5"), true, false, true);
    row("1252 unassigned byte", "a\x81z", QStringLiteral("a\u0081z"), true, false, true);
    row("1252 character no byte has", "abc", QStringLiteral("\u4e2d"), false, false, false);
    row("1252 empty needle", "a", QString(), false, false, true);
    row("1252 empty needle, word first", "a", QString(), false, true, false);
    row("1252 empty needle, blank first", " a", QString(), false, true, true);
    row("1252 empty needle, empty text", "", QString(), false, false, false);
    row("1252 needle with nul", QByteArray("a\0b", 3), QString::fromLatin1("a\0b", 3), true, false,
        false);
    row("utf16 dotless i", Encoded(QStringLiteral("\u0131"), ByteOrderMark::Utf16LE), "I", false,
        false, true);
    row("utf16 long s", Encoded(QStringLiteral("\u017f"), ByteOrderMark::Utf16LE), "s", false,
        false, true);
    row("utf16 final sigma", Encoded(QStringLiteral("\u03c2"), ByteOrderMark::Utf16BE),
        QStringLiteral("\u03c3"), false, false, true);
    row("utf16 kelvin sign stays", Encoded(QStringLiteral("\u212a"), ByteOrderMark::Utf16LE), "k",
        false, false, false);
    row("utf16 surrogate halves are no word",
        Encoded(QStringLiteral("\U0001F600ab"), ByteOrderMark::Utf16LE), "ab", false, true, true);
    row("utf16 odd last byte dropped", QByteArray("\xFF\xFEs\0m\0i", 7), "smi", false, false,
        false);
    row("utf16 nul unit ends", QByteArray("\xFF\xFEs\0\0\0m\0", 8), "m", false, false, false);
    row("utf16 zero byte inside a unit", QByteArray("\xFF\xFE\0s\0m", 6),
        QString::fromUtf16(u"\u7300\u6d00"), true, false, true);
    row("utf8 ill-formed before", "\xEF\xBB\xBF\xE1\x80smith", "smith", false, false, true);
    row("utf8 replacement found", "\xEF\xBB\xBFx\xC3(", QStringLiteral("x\ufffd("), false, false,
        true);
    row("utf8 cut at the end", "\xEF\xBB\xBFsmith\xF0\x9F\x98", QStringLiteral("h\ufffd"), false,
        false, true);
    row("utf8 four-byte character",
        "\xEF\xBB\xBF"
        "a\xF0\x9F\x98\x80"
        "z",
        QStringLiteral("a\U0001F600Z"), false, false, true);
    row("utf8 zero byte ends", QByteArray("\xEF\xBB\xBF\xC3\0smith", 9), "smith", false, false,
        false);
    row("utf8 overlong nul is no end", "\xEF\xBB\xBF\xC0\x80smith", "smith", false, false, true);
}

void TestStreamSearch::sameAsTextSearch() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, needle);
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWord);
    QFETCH(bool, found);
    const TextSearchOptions options{matchCase, wholeWord};
    QVERIFY2(TextContains(DecodeByMark(bytes), needle, options) == found,
             "the reference text search disagrees with the expected outcome");
    for (qint64 piece : {1, 2, 3, 5, 7, 16, 17, 1 << 18}) {
        const bool got = Stream(bytes, needle, options, piece);
        QVERIFY2(got == found, qPrintable(Describe(bytes, needle, options, piece)));
    }
}

void TestStreamSearch::needleAtEveryOffset_data() {
    QTest::addColumn<int>("mark");
    QTest::addColumn<bool>("wholeWord");
    for (ByteOrderMark mark : kMarks)
        for (bool word : {false, true})
            QTest::addRow("%s%s", qPrintable(MarkName(mark)), word ? ", whole word" : "")
                << int(mark) << word;
}

// The needle at every offset from a piece boundary, for pieces of 1 to 17 bytes: found; the
// same with a letter right after it (whole word: not found) and with a NUL inside it (never).
void TestStreamSearch::needleAtEveryOffset() {
    QFETCH(int, mark);
    QFETCH(bool, wholeWord);
    const ByteOrderMark m = ByteOrderMark(mark);
    const QString needle = QStringLiteral("M\u00fcller"); // ü takes two bytes in UTF-8
    const TextSearchOptions options{false, wholeWord};
    for (int offset = 0; offset < 40; ++offset) {
        const QString filler = QString(offset, QLatin1Char('.'));
        const QByteArray plain = Encoded(filler + QStringLiteral("m\u00dcLLER") + " x", m);
        const QByteArray glued = Encoded(filler + QStringLiteral("m\u00dcLLERs") + " x", m);
        const QByteArray cut = Encoded(filler + QStringLiteral("m\u00dcL") + QChar(0) + "LER", m);
        for (qint64 piece = 1; piece <= 17; ++piece) {
            QVERIFY2(
                Stream(plain, needle, options, piece),
                qPrintable(QStringLiteral("missed: ") + Describe(plain, needle, options, piece)));
            QVERIFY2(Stream(glued, needle, options, piece) == !wholeWord,
                     qPrintable(QStringLiteral("word end wrong: ") +
                                Describe(glued, needle, options, piece)));
            QVERIFY2(!Stream(cut, needle, options, piece),
                     qPrintable(QStringLiteral("found past a NUL: ") +
                                Describe(cut, needle, options, piece)));
        }
    }
}

void TestStreamSearch::randomAgreement_data() {
    QTest::addColumn<int>("mark");
    for (ByteOrderMark mark : kMarks)
        QTest::addRow("%s", qPrintable(MarkName(mark))) << int(mark);
}

// Small alphabets make matches, near-misses, word edges, NULs and broken characters common.
void TestStreamSearch::randomAgreement() {
    QFETCH(int, mark);
    const ByteOrderMark m = ByteOrderMark(mark);
    QRandomGenerator random(20261212 + quint32(mark));
    const QByteArray byteAlphabet("aAbB _-1\xE9\xC9\x8A\x9A\xB5\xFF\0\xC3\xA9\xF0\x9F", 20);
    const QString unitAlphabet = QString::fromUtf16(u"aAbB _-1\u00e9\u00c9\u0131I\u017fs\u03c3"
                                                    u"\u03a3\u03c2\xd83d\xde00") +
                                 QChar(0);
    for (int round = 0; round < 6000; ++round) {
        QByteArray bytes;
        const int n = random.bounded(0, 40);
        if (m == ByteOrderMark::Utf16LE || m == ByteOrderMark::Utf16BE) {
            QString text;
            for (int i = 0; i < n; ++i)
                text += unitAlphabet[random.bounded(unitAlphabet.size())];
            bytes = Encoded(text, m);
            if (random.bounded(4) == 0)
                bytes += 'x'; // an odd last byte
        } else {
            bytes = m == ByteOrderMark::Utf8 ? QByteArray("\xEF\xBB\xBF") : QByteArray();
            for (int i = 0; i < n; ++i)
                bytes += byteAlphabet[random.bounded(byteAlphabet.size())];
        }
        QString needle;
        const int length = random.bounded(0, 5);
        for (int i = 0; i < length; ++i)
            needle += unitAlphabet[random.bounded(unitAlphabet.size() - 1)]; // no NUL typed
        const TextSearchOptions options{random.bounded(2) == 1, random.bounded(2) == 1};
        const qint64 piece = random.bounded(1, 18);
        const qint64 perRead = random.bounded(2) == 1 ? random.bounded(1, 5) : -1;
        const bool expected = TextContains(DecodeByMark(bytes), needle, options);
        if (Stream(bytes, needle, options, piece, perRead) != expected)
            QFAIL(qPrintable(QStringLiteral("differs (expected %1): ").arg(expected) +
                             Describe(bytes, needle, options, piece)));
    }
}

void TestStreamSearch::utf8PiecesDecodeAsWhole() {
    QRandomGenerator random(7);
    const QByteArray alphabet("a\x80\xBF\xC2\xC3\xA9\xE0\xA0\xED\x9F\xA0\xF0\x90\xF4\x8F\x90"
                              "\xF5\xFF\x9F\x98");
    for (int round = 0; round < 5000; ++round) {
        QByteArray bytes;
        const int n = random.bounded(0, 30);
        for (int i = 0; i < n; ++i)
            bytes += alphabet[random.bounded(alphabet.size())];
        const qsizetype piece = random.bounded(1, 9);
        QString decoded;
        QByteArray carried;
        qsizetype next = 0;
        bool final = false;
        while (!final) {
            const QByteArray part = carried + bytes.mid(next, piece);
            next += piece;
            final = next >= bytes.size();
            std::vector<char16_t> out(size_t(part.size()) + 1);
            size_t consumed = 0;
            const size_t units =
                DecodeUtf8Piece(reinterpret_cast<const unsigned char*>(part.constData()),
                                size_t(part.size()), final, out.data(), consumed);
            decoded += QStringView(out.data(), qsizetype(units));
            carried = part.mid(qsizetype(consumed));
            QVERIFY2(carried.size() <= 3, "more than one character's start carried over");
        }
        QVERIFY2(carried.isEmpty(), "bytes left over at the end");
        QVERIFY2(decoded == DecodeUtf8Lenient(bytes),
                 qPrintable(QStringLiteral("bytes %1 in pieces of %2")
                                .arg(QString::fromLatin1(bytes.toHex(' ')))
                                .arg(piece)));
    }
}

void TestStreamSearch::stopsReading_data() {
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<bool>("found");
    QTest::newRow("match near the start") << QByteArray("0 HEAD smith") << true;
    QTest::newRow("nul near the start") << QByteArray("0 HEAD\0", 7) << false;
    QTest::newRow("utf16 match near the start")
        << Encoded(QStringLiteral("0 HEAD smith"), ByteOrderMark::Utf16LE) << true;
    QTest::newRow("utf8 nul near the start") << QByteArray("\xEF\xBB\xBF\xC3\0", 5) << false;
}

// A match or the text's end is known without reading the rest.
void TestStreamSearch::stopsReading() {
    QFETCH(QByteArray, start);
    QFETCH(bool, found);
    const QByteArray bytes = start + QByteArray(1 << 20, 'x') + "smith";
    MemoryByteSource source(bytes);
    StreamSearchSettings settings;
    settings.pieceBytes = 4096;
    QCOMPARE(StreamContains(source, QStringLiteral("smith"), {}, settings), found);
    QVERIFY2(source.consumed() <= 3 + 4096,
             qPrintable(QStringLiteral("read %1 bytes").arg(source.consumed())));
}

void TestStreamSearch::requiredPrefix_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("found");
    QTest::newRow("1252 log") << QByteArray("Torvex version 3\nsmith") << true;
    QTest::newRow("needle in the prefix's line") << QByteArray("Torvex version smith") << true;
    QTest::newRow("other log") << QByteArray("Torvex versioN 3\nsmith") << false;
    QTest::newRow("short") << QByteArray("Torvex") << false;
    QTest::newRow("nul inside the prefix") << QByteArray("Torvex\0version smith", 20) << false;
    QTest::newRow("utf16 log") << Encoded(QStringLiteral("Torvex version 3\nsmith"),
                                          ByteOrderMark::Utf16BE)
                               << true;
    QTest::newRow("utf8 log") << Encoded(QStringLiteral("Torvex version 3\nsmith"),
                                         ByteOrderMark::Utf8)
                              << true;
    QTest::newRow("utf8 log with stray byte first")
        << QByteArray("\xEF\xBB\xBF\xFFTorvex version smith") << false;
}

void TestStreamSearch::requiredPrefix() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, found);
    for (qint64 piece : {1, 2, 5, 13, 14, 15, 4096}) {
        MemoryByteSource source(bytes);
        StreamSearchSettings settings;
        settings.pieceBytes = piece;
        settings.requiredPrefix = u"Torvex version";
        QVERIFY2(StreamContains(source, QStringLiteral("smith"), {}, settings) == found,
                 qPrintable(QStringLiteral("pieces of %1").arg(piece)));
    }
}

void TestStreamSearch::upperTablesAgreeWithQChar() {
    const auto& upper = UpperUnitTable();
    for (int u = 0; u < 65536; ++u)
        if (upper[size_t(u)] != QChar(char16_t(u)).toUpper().unicode())
            QFAIL(qPrintable(QStringLiteral("unit %1").arg(u, 4, 16)));
    const Windows1252Tables& t = Windows1252ByteTables();
    for (int b = 0; b < 256; ++b) {
        const QChar c = DecodeWindows1252(QByteArray(1, char(b)))[0];
        QVERIFY2(t.unit[size_t(b)] == c.unicode(), qPrintable(QString::number(b)));
        QVERIFY2(t.upper[size_t(b)] == c.toUpper().unicode(), qPrintable(QString::number(b)));
        QVERIFY2(t.word[size_t(b)] == IsWordCharacter(c), qPrintable(QString::number(b)));
    }
}

void TestStreamSearch::unitsUpperingTo_data() {
    QTest::addColumn<QString>("upper");
    QTest::addColumn<QString>("units"); // sorted
    QTest::newRow("S") << "S" << QStringLiteral("Ss\u017f");
    QTest::newRow("I") << "I" << QStringLiteral("Ii\u0131");
    QTest::newRow("sigma") << QStringLiteral("\u03a3") << QStringLiteral("\u03a3\u03c2\u03c3");
    QTest::newRow("Greek mu") << QStringLiteral("\u039c") << QStringLiteral("\u00b5\u039c\u03bc");
    QTest::newRow("lower a has none") << "a" << QString();
    QTest::newRow("digit") << "7"
                           << "7";
}

void TestStreamSearch::unitsUpperingTo() {
    QFETCH(QString, upper);
    QFETCH(QString, units);
    std::vector<char16_t> got = UnitsUpperingTo(upper[0].unicode());
    std::sort(got.begin(), got.end());
    QCOMPARE(QString::fromUtf16(got.data(), qsizetype(got.size())), units);
}

void TestStreamSearch::contentTestInPieces_data() {
    QTest::addColumn<int>("inWhat");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("log"); // empty: no log file
    QTest::addColumn<bool>("matched");
    const QByteArray torvex16 =
        Encoded(QStringLiteral("Torvex version 3\r\nSmith\r\n"), ByteOrderMark::Utf16LE);
    QTest::newRow("1252 file") << 0 << QByteArray("0 HEAD\r\n1 NAME John /SMITH/") << QByteArray()
                               << true;
    QTest::newRow("utf16 file") << 0
                                << Encoded(QStringLiteral("0 HEAD\r\n1 NAME J /Smith/"),
                                           ByteOrderMark::Utf16BE)
                                << QByteArray() << true;
    QTest::newRow("utf8 file, cut name") << 0
                                         << QByteArray("\xEF\xBB\xBF"
                                                       "1 NAME sm\xC3ith")
                                         << QByteArray() << false;
    QTest::newRow("utf16 log") << 1 << QByteArray("x") << torvex16 << true;
    QTest::newRow("log not torvex")
        << 1 << QByteArray("smith") << QByteArray("Torvex versio smith") << false;
    QTest::newRow("all: log first, then file")
        << 2 << QByteArray("smith") << QByteArray("Other log") << true;
}

// The content test gives the same answer however small its reads are.
void TestStreamSearch::contentTestInPieces() {
    QFETCH(int, inWhat);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, log);
    QFETCH(bool, matched);
    FixtureTree tree;
    tree.write(QStringLiteral("smith.ged"), data);
    if (!log.isEmpty())
        tree.write(QStringLiteral("smith.ged.log"), log);
    SearchCriteria criteria;
    criteria.ContainingText = QStringLiteral("smith");
    criteria.InWhat = InWhatChoice(inWhat);
    const DirectoryListing folder(tree.root());
    for (qint64 piece : {1, 2, 3, 7, 16, 4096})
        QVERIFY2(ContentTest(criteria, folder, QStringLiteral("smith.ged"), piece) == matched,
                 qPrintable(QStringLiteral("pieces of %1").arg(piece)));
}

void TestStreamSearch::readLimitCutsAtLastCharacter_data() {
    QTest::addColumn<QString>("needle");
    QTest::addColumn<bool>("found");
    QTest::newRow("the cut character is one U+FFFD") << QStringLiteral("aa\ufffd") << true;
    QTest::newRow("the cut character is not itself") << QStringLiteral("a\u00e9") << false;
    QTest::newRow("nothing past the limit") << QStringLiteral("more") << false;
}

// A file filled up to the read limit, whose last character straddles the limit.
void TestStreamSearch::readLimitCutsAtLastCharacter() {
    QFETCH(QString, needle);
    FixtureTree tree;
    QByteArray bytes = "\xEF\xBB\xBF" + QByteArray(kWholeTextReadLimit - 4, 'a');
    bytes += "\xC3\xA9 more";
    tree.write(QStringLiteral("big.ged"), bytes);
    bytes.clear();
    SearchCriteria criteria;
    criteria.ContainingText = needle;
    QTEST(ContentTest(criteria, DirectoryListing(tree.root()), QStringLiteral("big.ged")), "found");
}

void TestStreamSearch::unreadableFileRaises() {
    FixtureTree tree;
    tree.mkdir(QStringLiteral("folder.ged"));
    SearchCriteria criteria;
    criteria.ContainingText = QStringLiteral("smith");
    const DirectoryListing folder(tree.root());
    QVERIFY_THROWS_EXCEPTION(FileAccessError,
                             ContentTest(criteria, folder, QStringLiteral("none.ged")));
    QVERIFY_THROWS_EXCEPTION(FileAccessError,
                             ContentTest(criteria, folder, QStringLiteral("folder.ged")));
}

void TestStreamSearch::afterMarkWithoutHead_data() {
    QTest::addColumn<int>("mark");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("found");
    for (ByteOrderMark mark : kMarks) {
        const QByteArray body =
            Encoded(QStringLiteral("a smith"), mark).mid(ByteOrderMarkLength(mark));
        QTest::addRow("%s, empty", qPrintable(MarkName(mark)))
            << int(mark) << QByteArray() << false;
        QTest::addRow("%s, text", qPrintable(MarkName(mark))) << int(mark) << body << true;
    }
}

// The bytes after a mark that was read elsewhere, with nothing read ahead (found by UBSan: an
// empty view has no data pointer).
void TestStreamSearch::afterMarkWithoutHead() {
    QFETCH(int, mark);
    QFETCH(QByteArray, body);
    MemoryByteSource source(body);
    QTEST(StreamContainsAfterMark(source, QByteArrayView(), ByteOrderMark(mark),
                                  QStringLiteral("SMITH"), {}),
          "found");
}

QTEST_GUILESS_MAIN(TestStreamSearch)
#include "tst_streamsearch.moc"
