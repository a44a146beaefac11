// GEDZIP archives in a search: one row for every archive whatever it holds, classified by its
// gedcom.ged, listed under every type whose masks match, searched inside, within the read limit.

#include "FixtureTree.h"
#include "RecordingSink.h"
#include "ZipFixtures.h"
#include "common/FileErrors.h"
#include "gedzip/GedzipArchive.h"
#include "gedzip/GedzipDetails.h"
#include "gedzip/GedzipHeader.h"
#include "search/SearchRun.h"

#include <QTest>
#include <limits>
#include <unistd.h>
#include <vector>

// Tests GEDZIP archives through whole search runs and through the lower-level archive calls, using
// fixture trees that are built fresh in each test. `Search` runs a `SearchRun` over a
// `FixtureTree` with a fixed clock, and `RecordingSink` collects the rows, skipped paths and final
// line into a `Found`. `RowNamed` then picks out one row by file name. Other tests call
// `AnalyzeGedzipDetails`, and `OpenGedzip` with `openGedcom`, directly, to check the details view
// and the byte limits below the search. The fixtures come from `WriteGedzip`, `WriteZip` and
// `WriteMisclaimedGedzip`, and some tests patch the bytes of an archive afterwards.
Q_DECLARE_METATYPE(ZipKind)

namespace {
// A header with GEDCOM version 7.0 and source program Quill 2.1, which the readable rows report as
// type "GEDZIP GEDCOM 7.0" and program "Quill 2.1". Its length (96 bytes) and the place of "Jones"
// (offset 80) also set the sizes claimed in sizeOtherThanClaimedIsDamage_data.
const QByteArray kGedcom7 = "0 HEAD\r\n1 GEDC\r\n2 VERS 7.0\r\n1 SOUR Quill\r\n2 VERS 2.1\r\n"
                            "0 @I1@ INDI\r\n1 NAME Anna /Jones/\r\n0 TRLR\r\n";

// Copies of what the sink recorded, so they stay valid after the run and its sink are gone.
struct Found {
    QList<FoundFile> rows;
    QStringList skipped;
    QString finalLine;
};

// The defaults give a plain listing: with an empty containing text no content is matched, and only
// the type masks decide which files appear.
Found Search(const FixtureTree& tree, const QString& type, const QString& containing = {},
             bool matchCase = false, bool wholeWord = false, bool decodeAsDetected = false) {
    SearchCriteria criteria;
    criteria.TypeText = type;
    criteria.LookIn = tree.root();
    criteria.ContainingText = containing;
    criteria.MatchCase = matchCase;
    criteria.WholeWord = wholeWord;
    criteria.DecodeAsDetected = decodeAsDetected;
    RecordingSink sink;
    qint64 now = 0;
    // Each call to the clock returns a value 1000 above the last, so the run's timing does not
    // depend on the machine.
    SearchRun run(criteria, sink, [&] { return now += 1000; });
    run.execute();
    return {sink.rows, sink.skippedPaths, sink.finalLine};
}

// Returns the first row whose name matches exactly, or nullptr when there is none. The pointer
// points into found.rows, so it is valid only while found lives.
const FoundFile* RowNamed(const Found& found, const QString& name) {
    for (const FoundFile& row : found.rows)
        if (row.Name == name)
            return &row;
    return nullptr;
}
} // namespace

// Each *_data slot supplies the rows for the test slot of the same name, and QFETCH reads them
// back by column name.
class TestGedzip : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rowForEveryKind_data();
    void rowForEveryKind();
    void listedUnderMatchingTypes_data();
    void listedUnderMatchingTypes();
    void contentSearchLooksInside_data();
    void contentSearchLooksInside();
    void readLimitHoldsForAnArchiveThatUnpacksLarge();
    void lyingSizesCostNoMemory();
    void archiveItselfUnreadableIsSkipped();
    void detailsOfWhatIsInside_data();
    void detailsOfWhatIsInside();
    void sizeOtherThanClaimedIsDamage_data();
    void sizeOtherThanClaimedIsDamage();
    void readingStopsJustPastTheClaim_data();
    void readingStopsJustPastTheClaim();
};

void TestGedzip::rowForEveryKind_data() {
    QTest::addColumn<ZipKind>("kind");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("program");
    QTest::newRow("stored") << ZipKind::Stored << "GEDZIP GEDCOM 7.0"
                            << "Quill 2.1";
    QTest::newRow("deflated") << ZipKind::Deflated << "GEDZIP GEDCOM 7.0"
                              << "Quill 2.1";
    QTest::newRow("encrypted") << ZipKind::Encrypted << "GEDZIP (encrypted)"
                               << "---";
    // Only an entry named exactly gedcom.ged at the archive's top level counts, as the entries
    // family/gedcom.ged and GEDCOM.GED.txt in detailsOfWhatIsInside_data show.
    QTest::newRow("gedcom.ged only in a subfolder") << ZipKind::NoGedcom << "GEDZIP (no gedcom.ged)"
                                                    << "---";
    QTest::newRow("truncated") << ZipKind::Truncated << "GEDZIP (damaged)"
                               << "---";
    QTest::newRow("garbage") << ZipKind::Garbage << "GEDZIP (damaged)"
                             << "---";
    QTest::newRow("empty file") << ZipKind::Empty << "GEDZIP (damaged)"
                                << "---";
    QTest::newRow("checksum fails") << ZipKind::CorruptData << "GEDZIP (damaged)"
                                    << "---";
}

void TestGedzip::rowForEveryKind() {
    QFETCH(ZipKind, kind);
    QFETCH(QString, type);
    QFETCH(QString, program);
    FixtureTree tree;
    WriteGedzip(tree.path("family.gdz"), kind, kGedcom7);
    // A file that sorts after the archive proves that even a damaged archive does not end the
    // walk.
    tree.write("after.ged", "0 HEAD\r\n1 SOUR After\r\n0 TRLR\r\n");
    const Found found = Search(tree, QStringLiteral("All Files (*.*)"));
    const FoundFile* row = RowNamed(found, QStringLiteral("family.gdz"));
    QVERIFY2(row, "the archive got no row");
    QCOMPARE(row->Type, type);
    QCOMPARE(row->Program, program);
    // Every kind, damaged and encrypted ones included, reports "---" for BOM.
    QCOMPARE(row->BOM, QStringLiteral("---"));
    // Size and date are the archive's own.
    const QFileInfo info(tree.path("family.gdz"));
    // The row's size is that of the .gdz file on disk, not the unpacked size of gedcom.ged.
    QCOMPARE(row->SizeRaw, info.size());
    QVERIFY2(RowNamed(found, QStringLiteral("after.ged")), "the search did not go on after it");
    QVERIFY2(found.skipped.isEmpty(), qPrintable(found.skipped.join(QLatin1Char(','))));
}

void TestGedzip::listedUnderMatchingTypes_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("listed");
    QTest::newRow("its own type") << "GEDZIP Files (*.gdz)" << true;
    QTest::newRow("all files") << "All Files (*.*)" << true;
    QTest::newRow("all except ged") << "All Files except *.ged" << true;
    QTest::newRow("all except tvx and ged") << "All Files except *.tvx and *.ged" << true;
    QTest::newRow("typed mask") << "Archives (*.GDZ)" << true;
    QTest::newRow("GEDCOM files") << "GEDCOM Files (*.ged)" << false;
    QTest::newRow("Organize files") << "Torvex Organize Files (*.tvx)" << false;
}

void TestGedzip::listedUnderMatchingTypes() {
    QFETCH(QString, type);
    QFETCH(bool, listed);
    FixtureTree tree;
    WriteGedzip(tree.path("family.gdz"), ZipKind::Deflated, kGedcom7);
    // A damaged archive with an upper-case extension checks two things: masks match names without
    // regard to case, and listing by type does not depend on whether the archive opens.
    WriteGedzip(tree.path("UPPER.GDZ"), ZipKind::Garbage, {});
    const Found found = Search(tree, type);
    QCOMPARE(bool(RowNamed(found, QStringLiteral("family.gdz"))), listed);
    QCOMPARE(bool(RowNamed(found, QStringLiteral("UPPER.GDZ"))), listed);
}

void TestGedzip::contentSearchLooksInside_data() {
    QTest::addColumn<ZipKind>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<bool>("found");
    QTest::newRow("deflated") << ZipKind::Deflated << "jones" << false << false << true;
    QTest::newRow("stored") << ZipKind::Stored << "Anna" << true << true << true;
    QTest::newRow("match case") << ZipKind::Deflated << "jones" << true << false << false;
    QTest::newRow("whole word") << ZipKind::Deflated << "Jone" << false << true << false;
    // Expected not found, because a content search reads gedcom.ged only and no other entry of the
    // archive.
    QTest::newRow("not the media entry")
        << ZipKind::Deflated << "\u00ff\u00ff" << false << false << false;
    // The stored archive holds the name gedcom.ged in its own headers, but not in the entry's
    // data, so finding nothing here shows that the raw file bytes are not searched.
    QTest::newRow("not the archive's own bytes")
        << ZipKind::Stored << "gedcom.ged" << false << false << false;
    QTest::newRow("encrypted") << ZipKind::Encrypted << "Jones" << false << false << false;
    QTest::newRow("no gedcom.ged") << ZipKind::NoGedcom << "Jones" << false << false << false;
    QTest::newRow("truncated") << ZipKind::Truncated << "Jones" << false << false << false;
}

void TestGedzip::contentSearchLooksInside() {
    QFETCH(ZipKind, kind);
    QFETCH(QString, text);
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWord);
    QFETCH(bool, found);
    FixtureTree tree;
    WriteGedzip(tree.path("family.gdz"), kind, kGedcom7);
    const Found result =
        Search(tree, QStringLiteral("GEDZIP Files (*.gdz)"), text, matchCase, wholeWord);
    QCOMPARE(bool(RowNamed(result, QStringLiteral("family.gdz"))), found);
    // Every case must end the run normally, whatever the archive held.
    QVERIFY2(result.finalLine.startsWith(QStringLiteral("Search ended (")),
             qPrintable(result.finalLine));
}

void TestGedzip::readLimitHoldsForAnArchiveThatUnpacksLarge() {
    // 40 MiB that deflate to a few dozen KiB: what lies past 32 MiB is never searched.
    QByteArray gedcom = "0 HEAD\r\n1 GEDC\r\n2 VERS 7.0\r\n1 NOTE early\r\n";
    gedcom += QByteArray(40 * 1024 * 1024, ' ');
    // The marker lands at 33 MiB (34603008 bytes), past the 32 MiB read limit, so a search for
    // "late" must fail while "early" in the header succeeds.
    gedcom.replace(33 * 1024 * 1024, 4, "late");
    FixtureTree tree;
    WriteZip(tree.path("bomb.gdz"), {{"gedcom.ged", gedcom, true, {}}});
    // Frees the 40 MiB buffer before the searches run.
    gedcom.clear();
    QVERIFY2(QFileInfo(tree.path("bomb.gdz")).size() < 1024 * 1024, "the fixture did not deflate");
    const QString type = QStringLiteral("GEDZIP Files (*.gdz)");
    QVERIFY2(RowNamed(Search(tree, type, QStringLiteral("early")), QStringLiteral("bomb.gdz")),
             "text within the limit not found");
    QVERIFY2(!RowNamed(Search(tree, type, QStringLiteral("late")), QStringLiteral("bomb.gdz")),
             "text past the limit found");
    const Found all = Search(tree, type);
    // The limit cuts only the content search; the header is still read, so the archive keeps its
    // GEDCOM 7.0 type.
    QCOMPARE(all.rows.size(), 1);
    QCOMPARE(all.rows[0].Type, QStringLiteral("GEDZIP GEDCOM 7.0"));
}

void TestGedzip::lyingSizesCostNoMemory() {
    // A stored entry whose sizes are rewritten to nearly 4 GiB in both headers: whatever libzip
    // makes of it, the archive gets its row and a search reads no more than the file holds.
    FixtureTree tree;
    const QString path = tree.path("liar.gdz");
    WriteZip(path, {{"gedcom.ged", kGedcom7, false, {}}});
    QByteArray bytes = ReadAll(path);
    const QByteArray huge("\xF0\xFF\xFF\xFF", 4);
    // These are the signatures of the ZIP local file header and of the central directory entry.
    // The size fields patched below sit at fixed offsets from them.
    const qsizetype local = bytes.indexOf("PK\x03\x04");
    const qsizetype central = bytes.indexOf("PK\x01\x02");
    QVERIFY2(local >= 0, "no local file header in the archive");
    QVERIFY2(
        central > local,
        qPrintable(
            QStringLiteral("central directory at %1, local header at %2").arg(central).arg(local)));
    bytes.replace(local + 22, 4, huge);   // uncompressed size
    bytes.replace(central + 24, 4, huge); // uncompressed size
    Overwrite(path, bytes);
    const Found listed = Search(tree, QStringLiteral("GEDZIP Files (*.gdz)"));
    QCOMPARE(listed.rows.size(), 1);
    QVERIFY2(listed.rows[0].Type.startsWith(QStringLiteral("GEDZIP ")),
             qPrintable(listed.rows[0].Type));
    const Found searched = Search(tree, QStringLiteral("GEDZIP Files (*.gdz)"), "no such text");
    // No row and a final count of one file searched: the entry was read and yielded nothing,
    // without a failure.
    QCOMPARE(searched.rows.size(), 0);
    QVERIFY2(searched.finalLine.startsWith(QStringLiteral("Search ended (0 out of 1 file")),
             qPrintable(searched.finalLine));
}

void TestGedzip::archiveItselfUnreadableIsSkipped() {
    // Root bypasses file permissions, so removing them would not make the archive unreadable.
    if (::geteuid() == 0)
        QSKIP("root reads every file");
    FixtureTree tree;
    WriteGedzip(tree.path("locked.gdz"), ZipKind::Deflated, kGedcom7);
    // With no permissions at all, opening the archive fails, so it must appear among the skipped
    // paths rather than as a row.
    QFile::setPermissions(tree.path("locked.gdz"), QFileDevice::Permissions());
    const Found found = Search(tree, QStringLiteral("GEDZIP Files (*.gdz)"));
    QCOMPARE(found.rows.size(), 0);
    QCOMPARE(found.skipped.size(), 1);
}

void TestGedzip::detailsOfWhatIsInside_data() {
    QTest::addColumn<ZipKind>("kind");
    QTest::addColumn<QString>("stopsAt");
    QTest::addColumn<QStringList>("media");
    // A media entry is listed in the details only for the stored and deflated cases. The encrypted
    // and damaged cases list none, while the no-gedcom.ged case lists the near-miss entries.
    const QStringList photo{QStringLiteral("media/photo.jpg")};
    QTest::newRow("stored") << ZipKind::Stored << QString() << photo;
    QTest::newRow("deflated") << ZipKind::Deflated << QString() << photo;
    QTest::newRow("encrypted") << ZipKind::Encrypted << "gedcom.ged is encrypted" << QStringList();
    QTest::newRow("no gedcom.ged")
        << ZipKind::NoGedcom << "the archive holds no gedcom.ged"
        << QStringList{QStringLiteral("family/gedcom.ged"), QStringLiteral("GEDCOM.GED.txt")};
    QTest::newRow("garbage") << ZipKind::Garbage << "the archive is damaged" << QStringList();
}

void TestGedzip::detailsOfWhatIsInside() {
    QFETCH(ZipKind, kind);
    QFETCH(QString, stopsAt);
    QFETCH(QStringList, media);
    FixtureTree tree;
    const QString path = tree.path("family.gdz");
    WriteGedzip(path, kind, kGedcom7);
    const FileDetails d = AnalyzeGedzipDetails(path);
    QCOMPARE(d.path, path);
    QVERIFY2(d.archive, "an archive's details have their archive part");
    QCOMPARE(d.archive->mediaEntries, media);
    QCOMPARE(d.archive->ged.path, QStringLiteral("gedcom.ged"));
    // An empty stopsAt means gedcom.ged was read to the end, and only then are its version,
    // trailer and records compared with the archive part.
    QCOMPARE(d.stopsAt.value_or(QString()), stopsAt);
    if (stopsAt.isEmpty()) {
        QCOMPARE(d.gedcomVersion.value_or(QString()), QStringLiteral("7.0"));
        QVERIFY2(d.endsWithTrailer, "the trailer of gedcom.ged is seen");
        QCOMPARE(d.archive->ged.gedcomVersion, d.gedcomVersion);
        QCOMPARE(d.archive->ged.records, d.records);
    }
}

void TestGedzip::sizeOtherThanClaimedIsDamage_data() {
    QTest::addColumn<bool>("deflate");
    QTest::addColumn<quint32>("claimedSize");
    QTest::addColumn<QString>("needle"); // never found before the data turn out damaged
    // With the 96-byte fixture, early is 40, ending the claim before "Jones" at offset 80, and
    // twice is 192, more than the data holds. "Smith" is absent in both cases, so any find would
    // be wrong.
    const quint32 early = quint32(kGedcom7.indexOf("Jones") / 2);
    const quint32 twice = quint32(kGedcom7.size() * 2);
    QTest::newRow("deflated, longer, text past the claimed end") << true << early << "Jones";
    QTest::newRow("deflated, shorter") << true << twice << "Smith";
    QTest::newRow("stored, longer, text past the claimed end") << false << early << "Jones";
    QTest::newRow("stored, shorter") << false << twice << "Smith";
}

void TestGedzip::sizeOtherThanClaimedIsDamage() {
    QFETCH(bool, deflate);
    QFETCH(quint32, claimedSize);
    QFETCH(QString, needle);
    FixtureTree tree;
    const QString path = tree.path("family.gdz");
    WriteMisclaimedGedzip(path, kGedcom7, deflate, claimedSize);
    const QString type = QStringLiteral("GEDZIP Files (*.gdz)");

    const Found listed = Search(tree, type);
    QCOMPARE(listed.rows.size(), 1);
    QCOMPARE(listed.rows[0].Type, QStringLiteral("GEDZIP (damaged)"));

    const QStringList damaged{path + QStringLiteral(": the archive is damaged")};
    // The damage must stop the content search both when the text is read by its byte-order mark
    // and when it is decoded as detected.
    for (const bool decoded : {false, true}) {
        const char* how = decoded ? "decoded as detected" : "by its mark";
        const Found searched = Search(tree, type, needle, false, false, decoded);
        QVERIFY2(searched.rows.isEmpty(),
                 qPrintable(QStringLiteral("searched %1: listed as %2")
                                .arg(QLatin1String(how), searched.rows.value(0).Type)));
        // The archive must be named once among the skipped paths, with the damage reason, and must
        // appear in no row.
        QVERIFY2(searched.skipped == damaged,
                 qPrintable(QStringLiteral("searched %1: skipped [%2]")
                                .arg(QLatin1String(how), searched.skipped.join(QLatin1Char(',')))));
    }

    const FileDetails d = AnalyzeGedzipDetails(path);
    QCOMPARE(d.stopsAt.value_or(QString()), QStringLiteral("the archive is damaged"));
    QVERIFY2(!d.endsWithTrailer, "the details say gedcom.ged ends with its trailer");
    QVERIFY2(d.archive, "an archive's details have their archive part");
    // The archive part's own gedcom.ged record carries the same stop reason as the file's details.
    QCOMPARE(d.archive->ged.stopsAt, d.stopsAt);
    QCOMPARE(d.archive->mediaEntries, QStringList{QStringLiteral("media/photo.jpg")});
}

void TestGedzip::readingStopsJustPastTheClaim_data() {
    QTest::addColumn<qint64>("limit");
    // With no limit and with a limit equal to the claim, the read must end as damage, not at the
    // limit.
    QTest::newRow("no limit") << std::numeric_limits<qint64>::max();
    QTest::newRow("limit at the claimed size") << qint64(100);
}

void TestGedzip::readingStopsJustPastTheClaim() {
    // 16 MiB that deflate to a few KiB, claimed to be 100 bytes: the read ends at the 101st byte
    // rather than unpacking the rest.
    QFETCH(qint64, limit);
    // 96 bytes of header followed by 16 MiB of spaces, which deflate to little while the entry
    // claims only 100 bytes.
    QByteArray gedcom = kGedcom7 + QByteArray(16 * 1024 * 1024, ' ');
    FixtureTree tree;
    const QString path = tree.path("bomb.gdz");
    WriteMisclaimedGedzip(path, gedcom, true, 100);
    gedcom.clear();
    GedzipArchive archive = OpenGedzip(path);
    QCOMPARE(archive.state(), GedzipState::Readable);
    // The ByteSource reads gedcom.ged from the archive and is given at most limit bytes.
    const std::unique_ptr<ByteSource> source = archive.openGedcom(limit);
    QVERIFY2(source, "gedcom.ged does not open");
    std::vector<char> piece(64 * 1024);
    qint64 total = 0;
    QString reason;
    try {
        // Reads in 64 KiB pieces until read returns zero or less. The damage surfaces as a thrown
        // FileAccessError, whose reason is kept for the comparison below.
        for (qint64 got; (got = source->read(piece.data(), qint64(piece.size()))) > 0;)
            total += got;
    } catch (const FileAccessError& error) {
        reason = error.reason();
    }
    QCOMPARE(reason, QStringLiteral("the archive is damaged"));
    // At most the claimed 100 bytes may reach the caller, even though the data go on past them.
    QVERIFY2(total <= 100, qPrintable(QStringLiteral("%1 bytes handed out").arg(total)));
}

QTEST_GUILESS_MAIN(TestGedzip)
#include "tst_gedzip.moc"
