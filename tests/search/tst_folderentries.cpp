/*
 * Checks FolderEntries, the in-memory copy of one DirectoryListing, against the listing it was
 * built from and against the file system. It must keep the entries in listing order, with their
 * raw name bytes, a NUL-terminated native name, an ASCII flag, each entry's kind, and a text form
 * that encodes back to the same bytes. Its lookups take exact, case-sensitive names: mayHoldFile
 * for a file, companionLogKind for a name plus .log, and kindOf once indexNames has built the name
 * index. A folder that cannot be opened gives no entries.
 */
#include "FixtureTree.h"
#include "platform/NativePath.h"
#include "search/FolderEntries.h"

#include <QTest>
#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Makes a file whose name is the given bytes (perhaps not UTF-8) in folder.
void WriteRawName(const QString& folder, const QByteArray& name) {
    // No separator is added, so folder must already end in one; the raw open takes the name bytes
    // as they are, with no round trip through QString, so a name that is not valid UTF-8 can be
    // made.
    const QByteArray path = QFile::encodeName(folder) + name;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    QVERIFY2(fd >= 0, path.constData());
    ::close(fd);
}
} // namespace

class TestFolderEntries : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keepsListingOrderAndBytes();
    void mayHoldFile_data();
    void mayHoldFile();
    void unopenedFolderHasNoEntries();
    void companionLogKind_data();
    void companionLogKind();
    void everyNameFoundAndNoOther_data();
    void everyNameFoundAndNoOther();
};

// Three hundred files, a folder, a non-ASCII name and a name with a byte that is not valid UTF-8
// give a listing whose order and bytes the entries must keep.
void TestFolderEntries::keepsListingOrderAndBytes() {
    FixtureTree tree;
    for (int i = 0; i < 300; ++i)
        tree.write(QStringLiteral("f%1.ged").arg(i), "x");
    tree.mkdir("sub");
    tree.write(QStringLiteral("caf\u00e9.ged"), "x");
    WriteRawName(tree.root(), QByteArray("bad\xff.ged"));

    QList<QByteArray> expectedNames;
    QList<EntryKind> expectedKinds;
    {
        DirectoryListing plain(tree.root());
        ListingEntry entry;
        while (plain.next(entry)) {
            expectedNames << EncodeNativePath(entry.name);
            expectedKinds << entry.kind;
        }
    }
    DirectoryListing listing(tree.root());
    const FolderEntries entries(listing);
    QCOMPARE(qsizetype(entries.size()), expectedNames.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const QByteArray name(entries.name(i).data(), qsizetype(entries.name(i).size()));
        QCOMPARE(name, expectedNames[qsizetype(i)]);
        // QByteArray built from a char pointer stops at the first NUL, so equality shows the
        // terminator sits right after the name.
        QCOMPARE(QByteArray(entries.nativeName(i)), name); // NUL-terminated for system calls
        QCOMPARE(entries.kind(i), expectedKinds[qsizetype(i)]);
        const bool ascii = std::all_of(name.begin(), name.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        QVERIFY2(entries.isAscii(i) == ascii, name.constData());
        // This holds for the non-UTF-8 name too.
        QCOMPARE(EncodeNativePath(entries.nameText(i)), name); // the text gives the bytes back
    }
}

// A name counts only when the listing has it in exactly that case as a file or as a link; a
// folder, a pipe, an absent name or a prefix does not.
void TestFolderEntries::mayHoldFile_data() {
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<bool>("expected");
    QTest::newRow("a file") << "smith.ged.log" << true;
    QTest::newRow("a folder") << "folder.ged.log" << false;
    QTest::newRow("a link to a file") << "linked.ged.log" << true; // the open tells later
    QTest::newRow("absent") << "jones.ged.log" << false;
    QTest::newRow("other letter case") << "SMITH.ged.log" << false;
    QTest::newRow("a prefix of a name") << "smith.ged.lo" << false;
    QTest::newRow("a pipe") << "pipe.ged.log" << false;
}

void TestFolderEntries::mayHoldFile() {
    QFETCH(QString, wanted);
    QFETCH(bool, expected);
    FixtureTree tree;
    tree.write("smith.ged.log", "Torvex version");
    tree.mkdir("folder.ged.log");
    QVERIFY(QFile::link(tree.path("smith.ged.log"), tree.path("linked.ged.log")));
    QCOMPARE(::mkfifo(QFile::encodeName(tree.path("pipe.ged.log")).constData(), 0600), 0);
    for (int i = 0; i < 50; ++i)
        tree.write(QStringLiteral("n%1.ged").arg(i), "x");
    DirectoryListing listing(tree.root());
    const FolderEntries entries(listing);
    QCOMPARE(entries.mayHoldFile(wanted.toStdString()), expected);
}

// The folder does not exist, so the listing yields nothing: size is 0 and no name is held.
void TestFolderEntries::unopenedFolderHasNoEntries() {
    FixtureTree tree;
    DirectoryListing listing(tree.path("missing/"));
    const FolderEntries entries(listing);
    QCOMPARE(entries.size(), std::size_t(0));
    QVERIFY2(!entries.mayHoldFile("a.log"), "a name found in an empty listing");
}

void TestFolderEntries::companionLogKind_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("expected");            // an EntryKind, or -1 for none
    // 251 letters plus the four of .log make 255.
    const QString longest(251, QLatin1Char('n')); // with ".log", the longest name there may be
    QTest::newRow("log is a file") << "a.ged" << int(EntryKind::File);
    QTest::newRow("no log") << "b.ged" << -1;
    QTest::newRow("log is a folder") << "c.ged" << -1;
    QTest::newRow("log differs in case") << "d.ged" << -1;
    QTest::newRow("longest log name") << longest << int(EntryKind::File);
}

// The listing answers whether a file has a companion log beside it, without asking the system.
void TestFolderEntries::companionLogKind() {
    QFETCH(QString, name);
    QFETCH(int, expected);
    FixtureTree tree;
    for (const char* file : {"a.ged", "a.ged.log", "b.ged", "c.ged", "d.ged", "d.ged.LOG"})
        tree.write(QString::fromLatin1(file), "x");
    tree.mkdir("c.ged.log");
    tree.write(QString(251, QLatin1Char('n')), "x");
    tree.write(QString(251, QLatin1Char('n')) + QStringLiteral(".log"), "x");
    DirectoryListing listing(tree.root());
    const FolderEntries entries(listing);
    // size() stands for not found; the loop leaves index at the matching entry.
    std::size_t index = entries.size();
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries.nameText(i) == name)
            index = i;
    QVERIFY2(index < entries.size(), "the file is not in the listing");
    const std::optional<EntryKind> kind = entries.companionLogKind(index);
    // An empty optional is mapped to -1 to compare with the int column.
    QCOMPARE(kind ? int(*kind) : -1, expected);
}

void TestFolderEntries::everyNameFoundAndNoOther_data() {
    QTest::addColumn<int>("files");
    QTest::newRow("one") << 1;
    QTest::newRow("two") << 2;
    QTest::newRow("a large folder") << 700;
}

// Whatever the folder's size, the index finds every name the listing holds, with its kind, and
// none of the names next to them.
void TestFolderEntries::everyNameFoundAndNoOther() {
    QFETCH(int, files);
    FixtureTree tree;
    for (int i = 0; i < files; ++i)
        tree.write(QStringLiteral("Smith family %1.ged").arg(i), "x");
    // The folder carries the files' name without a number, a near miss for each of them, and must
    // be found with its own kind; it is the one added to files in the size check.
    tree.mkdir("Smith family.ged");
    DirectoryListing listing(tree.root());
    const FolderEntries entries(listing);
    // The index is built once, before any kindOf call.
    entries.indexNames();
    QCOMPARE(entries.size(), std::size_t(files + 1));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string name(entries.name(i));
        const std::optional<EntryKind> kind = entries.kindOf(name);
        QVERIFY2(kind.has_value(), name.c_str());
        QVERIFY2(*kind == entries.kind(i), name.c_str());
        // Each name with a letter appended or prepended, its last or first byte dropped, or .log
        // added must be absent from the index.
        for (const std::string& near : {name + "x", "x" + name, name.substr(0, name.size() - 1),
                                        name.substr(1), name + ".log"})
            QVERIFY2(!entries.kindOf(near), (near + " found beside " + name).c_str());
    }
}

QTEST_GUILESS_MAIN(TestFolderEntries)
#include "tst_folderentries.moc"
