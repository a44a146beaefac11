// The walk offers the reader the pass it will begin next (the next mask's, or the next folder's
// first), so that reading ahead goes on across folders; the reader keeps what it read of an
// offered pass that begins, and reads any other pass as if nothing had been offered.

#include "FixtureTree.h"
#include "RecordingSink.h"
#include "search/FolderEntries.h"
#include "search/FolderWalk.h"
#include "search/FoundRowBatch.h"
#include "search/ReadAheadStartReader.h"
#include "search/RunState.h"
#include "search/SequentialStartReader.h"
#include "search/StartReaderChoice.h"

#include <QTest>

Q_DECLARE_METATYPE(IoBackEnd)

namespace {
QByteArray Header(const char* program) {
    return QByteArray("0 HEAD\r\n1 SOUR ") + program + "\r\n1 GEDC\r\n2 VERS 5.5\r\n0 TRLR\r\n";
}

// A sequential reader that says it reads ahead, and notes what the walk offers and begins.
class RecordingReader : public SequentialStartReader {
public:
    explicit RecordingReader(QString root) : m_root(std::move(root)) {}

    bool readsAhead() const override { return true; }
    void offer(const DirectoryListing& listing, const FolderEntries& entries,
               std::vector<FileToOpen> files, const StartPreparer* preparer) override {
        if (m_offered.entries)
            events << QStringLiteral("dropped %1").arg(name(*m_offered.listing));
        m_offered = {&listing, &entries, files, preparer};
        events << QStringLiteral("offer %1 %2").arg(name(listing)).arg(files.size());
    }
    void withdraw(const FolderEntries& entries) override {
        if (m_offered.entries != &entries)
            return;
        events << QStringLiteral("withdraw %1").arg(name(*m_offered.listing));
        m_offered = {};
    }
    void begin(const DirectoryListing& listing, const FolderEntries& entries,
               std::vector<FileToOpen> files, const StartPreparer* preparer) override {
        const bool adopted = m_offered.listing == &listing && m_offered.entries == &entries &&
                             m_offered.files == files && m_offered.preparer == preparer;
        if (m_offered.entries && !adopted)
            events << QStringLiteral("dropped %1").arg(name(*m_offered.listing));
        m_offered = {};
        events << QStringLiteral("begin %1 %2%3")
                      .arg(name(listing))
                      .arg(files.size())
                      .arg(adopted ? QStringLiteral(" as offered") : QString());
        SequentialStartReader::begin(listing, entries, std::move(files), preparer);
    }

    QStringList events;

private:
    struct Offer {
        const DirectoryListing* listing = nullptr;
        const FolderEntries* entries = nullptr;
        std::vector<FileToOpen> files;
        const StartPreparer* preparer = nullptr;
    };
    QString name(const DirectoryListing& listing) const {
        return listing.folder().mid(m_root.size() - 1); // "/" for the root
    }

    QString m_root;
    Offer m_offered;
};

struct WalkEvents {
    QStringList events;
    int rows = 0;
};

WalkEvents Walk(const FixtureTree& tree, const QString& type, bool subfolders, qint64 stopAfter) {
    RunState state;
    state.criteria.LookIn = tree.root();
    state.criteria.TypeText = type;
    state.criteria.IncludeSubfolders = subfolders;
    RecordingSink sink;
    const SearchClock clock = [] { return qint64(0); };
    FoundRowBatch rows(sink, clock, {});
    RecordingReader reader(tree.root());
    WalkHooks hooks;
    hooks.stopAfterExamined = stopAfter;
    {
        FolderWalk walk(state, sink, rows, clock, reader, hooks);
        walk.walk(tree.root());
    }
    rows.handOver();
    return {reader.events, int(sink.rows.size())};
}

// Folders at several depths; the walk goes back up two levels at once, and passes through
// folders that hold only folders.
void MakeTree(const FixtureTree& tree) {
    tree.write("top.ged", Header("A"));
    tree.write("top.tvx", "; This is a Torvex organize file\r\n");
    tree.write("one/a.ged", Header("B"));
    tree.write("one/two/b.ged", Header("C"));
    tree.write("one/two/three/c.ged", Header("D"));
    tree.write("one/two/three/c.tvx", "; This is a Torvex organize file\r\n");
    tree.write("four/d.ged", Header("E"));
    tree.write("four/e.txt", "plain");
    tree.write("five/f.ged", Header("F"));
    tree.write("six/seven/eight/g.ged", Header("G"));
    tree.write("six/seven/eight/g.tvx", "; This is a Torvex organize file\r\n");
    tree.write("six/seven/nine/h.ged", Header("H"));
}

// The starts of files as the reader hands them out, one text per file.
QStringList Starts(StartReader& reader, std::size_t count) {
    QStringList starts;
    for (std::size_t k = 0; k < count; ++k) {
        const StartRead& read = reader.take(k).read;
        starts << QString::fromLatin1(read.bytes.data(), qsizetype(read.got));
    }
    return starts;
}

std::vector<FileToOpen> FilesOf(const FolderEntries& entries, const QStringList& names) {
    std::vector<FileToOpen> files;
    for (const QString& name : names)
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries.nameText(i) == name)
                files.push_back({std::uint32_t(i), false, NameExtension::Other});
    return files;
}
} // namespace

class TestPassOffers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void walkOffersEveryPassBeforeItBegins_data();
    void walkOffersEveryPassBeforeItBegins();
    void readerKeepsWhatItReadOfAnOfferedPass_data();
    void readerKeepsWhatItReadOfAnOfferedPass();
};

void TestPassOffers::walkOffersEveryPassBeforeItBegins_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("subfolders");
    QTest::addColumn<qint64>("stopAfter");
    QTest::addColumn<int>("passes");
    QTest::newRow("one mask") << "All Files (*.*)" << true << qint64(0) << 8;
    QTest::newRow("two masks") << "Torvex & GEDCOM Files (*.tvx,*.ged)" << true << qint64(0) << 11;
    QTest::newRow("no subfolders")
        << "Torvex & GEDCOM Files (*.tvx,*.ged)" << false << qint64(0) << 2;
    QTest::newRow("stopped") << "All Files (*.*)" << true << qint64(3) << -1;
}

// Every pass but the first was offered before it began, in the order it begins; an offer that
// is not begun (after a stop) is withdrawn before its listing goes.
void TestPassOffers::walkOffersEveryPassBeforeItBegins() {
    QFETCH(QString, type);
    QFETCH(bool, subfolders);
    QFETCH(qint64, stopAfter);
    QFETCH(int, passes);
    FixtureTree tree;
    MakeTree(tree);
    const WalkEvents walked = Walk(tree, type, subfolders, stopAfter);
    const QStringList& events = walked.events;
    const QString all = events.join(QLatin1String("; "));

    QStringList begins;
    QString offered;
    int offers = 0, adopted = 0, withdrawn = 0;
    for (const QString& event : events) {
        QVERIFY2(!event.startsWith(QLatin1String("dropped")), qPrintable(all));
        if (event.startsWith(QLatin1String("offer "))) {
            ++offers;
            offered = event.mid(6);
        } else if (event.startsWith(QLatin1String("withdraw "))) {
            ++withdrawn;
        } else if (event.startsWith(QLatin1String("begin "))) {
            begins << event;
            if (event.endsWith(QLatin1String(" as offered"))) {
                ++adopted;
                QCOMPARE(event.mid(6).chopped(11), offered);
            } else {
                QVERIFY2(begins.size() == 1, qPrintable("not offered: " + event + " in " + all));
            }
        }
    }
    QCOMPARE(offers, adopted + withdrawn);
    if (passes >= 0) {
        QCOMPARE(begins.size(), passes);
        QCOMPARE(withdrawn, 0);
        QVERIFY2(walked.rows > 0, qPrintable(all));
    } else {
        QVERIFY2(withdrawn <= 1, qPrintable(all));
        QVERIFY2(begins.size() < 6, qPrintable(all));
    }
}

void TestPassOffers::readerKeepsWhatItReadOfAnOfferedPass_data() {
    QTest::addColumn<IoBackEnd>("backEnd");
    QTest::newRow("threads") << IoBackEnd::Threads;
}

// An offered pass that begins, one that is dropped for another pass, one withdrawn: each pass
// that begins hands out the starts of its own files.
void TestPassOffers::readerKeepsWhatItReadOfAnOfferedPass() {
    QFETCH(IoBackEnd, backEnd);
    FixtureTree tree;
    QStringList names;
    for (int i = 0; i < 120; ++i) {
        names << QStringLiteral("f%1.txt").arg(i);
        tree.write(QStringLiteral("first/") + names.back(),
                   QByteArray("first ") + QByteArray::number(i));
        tree.write(QStringLiteral("second/") + names.back(),
                   QByteArray("second ") + QByteArray::number(i));
    }
    QStringList firstTexts, secondTexts;
    for (int i = 0; i < 120; ++i) {
        firstTexts << QStringLiteral("first %1").arg(i);
        secondTexts << QStringLiteral("second %1").arg(i);
    }
    const QStringList someNames = names.mid(7, 50);
    const QStringList someSecondTexts = secondTexts.mid(7, 50);

    auto reader = MakeStartReader(backEnd);
    QVERIFY(reader->readsAhead());
    DirectoryListing firstListing(tree.path("first/"));
    FolderEntries first(firstListing);
    first.indexNames();

    // Offered, then begun: adopted.
    {
        DirectoryListing secondListing(tree.path("second/"));
        FolderEntries second(secondListing);
        second.indexNames();
        reader->begin(firstListing, first, FilesOf(first, names));
        reader->offer(secondListing, second, FilesOf(second, names), nullptr);
        QCOMPARE(Starts(*reader, 120), firstTexts);
        reader->end();
        reader->begin(secondListing, second, FilesOf(second, names));
        QCOMPARE(Starts(*reader, 120), secondTexts);
        reader->end();
    }
    // Offered, then another pass begins: the offer is dropped, the pass read on its own.
    {
        DirectoryListing secondListing(tree.path("second/"));
        FolderEntries second(secondListing);
        second.indexNames();
        reader->begin(firstListing, first, FilesOf(first, names));
        reader->offer(secondListing, second, FilesOf(second, names), nullptr);
        reader->end();
        reader->begin(secondListing, second, FilesOf(second, someNames));
        QCOMPARE(Starts(*reader, 50), someSecondTexts);
        reader->end();
    }
    // Offered, stopped early, withdrawn; the entries then go while the reader lives on.
    {
        DirectoryListing secondListing(tree.path("second/"));
        auto second = std::make_unique<FolderEntries>(secondListing);
        second->indexNames();
        reader->begin(firstListing, first, FilesOf(first, names));
        reader->offer(secondListing, *second, FilesOf(*second, names), nullptr);
        QCOMPARE(Starts(*reader, 2), firstTexts.mid(0, 2));
        reader->end();
        reader->withdraw(*second);
        second.reset();
    }
    // A later pass over the first folder still reads its own files.
    reader->begin(firstListing, first, FilesOf(first, someNames));
    QCOMPARE(Starts(*reader, 50), firstTexts.mid(7, 50));
    reader->end();
}

QTEST_GUILESS_MAIN(TestPassOffers)
#include "tst_passoffers.moc"
