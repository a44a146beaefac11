// What a copy or a drag of table rows carries: file:// addresses byte-exact for any name, and
// the paths as text, for the rows the selection holds, in table order.

#include "platform/FileUri.h"
#include "platform/NativePath.h"
#include "results/FilePathsMimeData.h"
#include "results/ResultTable.h"

#include <QAbstractItemModelTester>
#include <QTest>
#include <QUrl>

namespace {
// Builds a result row from raw path bytes through DecodeNativePath, so names that are not valid
// UTF-8 can be used; size and type are fixed, since no test here sorts or checks them.
FoundFile Row(const QByteArray& folder, const QByteArray& name) {
    FoundFile f;
    f.Path = DecodeNativePath(folder);
    f.Name = DecodeNativePath(name);
    f.Size = QStringLiteral("1 KB");
    f.SizeRaw = 12;
    f.Type = QStringLiteral("GEDCOM 5.5");
    return f;
}
} // namespace

class TestFilePaths : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fileUri_data();
    void fileUri();
    void uriListEndsEachLineWithCrLf();
    void mimeDataCarriesTextAndUris();
    void modelGivesSelectedRowsInTableOrder();
    void modelStaysConsistent();
    void nameDecorationOnlyInNameColumn();
};

// Bytes outside the unreserved characters, the sub-delimiters, ":" , "@" and "/" are
// percent-encoded one byte at a time with upper-case hex. So 0xE9 becomes %E9, and a UTF-8
// sequence keeps its own bytes.
void TestFilePaths::fileUri_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("uri");
    QTest::newRow("plain") << QByteArray("/home/a/smith.ged")
                           << QByteArray("file:///home/a/smith.ged");
    QTest::newRow("blanks") << QByteArray("/my tree/a b.ged")
                            << QByteArray("file:///my%20tree/a%20b.ged");
    QTest::newRow("percent and hash")
        << QByteArray("/x/100%#1.ged") << QByteArray("file:///x/100%25%231.ged");
    QTest::newRow("query, brackets, quotes")
        << QByteArray("/x/a?b[c]\"d\\e.ged") << QByteArray("file:///x/a%3Fb%5Bc%5D%22d%5Ce.ged");
    QTest::newRow("not UTF-8") << QByteArray("/x/caf\xe9\xff.ged")
                               << QByteArray("file:///x/caf%E9%FF.ged");
    QTest::newRow("UTF-8 kept as its bytes")
        << QByteArray("/x/caf\xc3\xa9 \xf0\x9f\x8c\xb3.ged")
        << QByteArray("file:///x/caf%C3%A9%20%F0%9F%8C%B3.ged");
    QTest::newRow("sub-delimiters stay") << QByteArray("/x/a&b(c)+d,e;f=g:h@i!$'*~.ged")
                                         << QByteArray("file:///x/a&b(c)+d,e;f=g:h@i!$'*~.ged");
    QTest::newRow("control characters")
        << QByteArray("/x/a\tb\nc.ged") << QByteArray("file:///x/a%09b%0Ac.ged");
}

void TestFilePaths::fileUri() {
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, uri);
    const QByteArray got = FileUri(DecodeNativePath(path));
    QCOMPARE(got, uri);
    // The receiver decodes the address back to the very bytes.
    const QUrl url = QUrl::fromEncoded(got, QUrl::StrictMode);
    QVERIFY2(url.isValid(), qPrintable(url.errorString()));
    // toLatin1 is exact because the fully encoded path holds only ASCII, and fromPercentEncoding
    // then restores every original byte.
    QCOMPARE(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()), path);
}

// Every address ends with CR LF, the last one too, as text/uri-list requires; an empty list gives
// empty bytes.
void TestFilePaths::uriListEndsEachLineWithCrLf() {
    QCOMPARE(FileUriList({QStringLiteral("/a b"), QStringLiteral("/c")}),
             QByteArray("file:///a%20b\r\nfile:///c\r\n"));
    QCOMPARE(FileUriList({}), QByteArray());
}

// The text joins the paths with LF and no final line end, and it shows a byte that is not UTF-8 as
// U+FFFD. The uri-list keeps that byte as %E9. The formats must equal FilePathsMimeTypes, in any
// order.
void TestFilePaths::mimeDataCarriesTextAndUris() {
    const QStringList paths = {DecodeNativePath("/x/a b%#.ged"), DecodeNativePath("/x/caf\xe9.ged"),
                               QStringLiteral("/x/\U0001F333.ged")};
    const std::unique_ptr<QMimeData> data = FilePathsMimeData(paths);
    QCOMPARE(data->text(), QStringLiteral("/x/a b%#.ged\n/x/caf\uFFFD.ged\n/x/\U0001F333.ged"));
    QCOMPARE(data->data(QStringLiteral("text/uri-list")),
             QByteArray("file:///x/a%20b%25%23.ged\r\nfile:///x/caf%E9.ged\r\n"
                        "file:///x/%F0%9F%8C%B3.ged\r\n"));
    QStringList formats = data->formats();
    formats.sort();
    QStringList expected = FilePathsMimeTypes();
    expected.sort();
    QCOMPARE(formats, expected);
}

void TestFilePaths::modelGivesSelectedRowsInTableOrder() {
    ResultTable table;
    table.AddResultRow(Row("/f/", "b.ged"));
    table.AddResultRow(Row("/f/", "a b.ged"));
    table.AddResultRow(Row("/f/", "caf\xe9.ged"));
    FileNameListModel* model = table.model();
    QItemSelectionModel* selection = table.selectionModel();
    // Selected last row first, as a Ctrl+click does.
    selection->select(model->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection->select(model->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QModelIndexList indexes = selection->selectedIndexes();
    // selectedIndexes holds one index per column of each selected row, yet the mime data must list
    // each row once.
    QCOMPARE(indexes.size(), 2 * kResultColumnCount);
    std::unique_ptr<QMimeData> data(model->mimeData(indexes));
    QVERIFY2(data, "no data for a selection");
    // Rows come out in table order, b.ged before café, even though row 2 was selected first.
    QCOMPARE(data->data(QStringLiteral("text/uri-list")),
             QByteArray("file:///f/b.ged\r\nfile:///f/caf%E9.ged\r\n"));
    QCOMPARE(data->text(), QStringLiteral("/f/b.ged\n/f/caf\uFFFD.ged"));
    // An empty index list gives no mime data at all.
    QVERIFY2(!model->mimeData({}), "data for no rows");
    QVERIFY2(model->flags(indexes.first()).testFlag(Qt::ItemIsDragEnabled),
             "rows cannot be dragged");
    // A drag offers copying only.
    QCOMPARE(model->supportedDragActions(), Qt::DropActions(Qt::CopyAction));
    QCOMPARE(model->mimeTypes(), FilePathsMimeTypes());

    // After a sort the same selected rows come in their new order.
    table.headerClick(ColumnIndex(ResultColumn::Name));
    table.headerClick(ColumnIndex(ResultColumn::Name)); // descending: caf, b, a b
    // The selection follows its rows through the sort, so the current selected indexes point at
    // the rows' new places.
    data.reset(model->mimeData(selection->selectedIndexes()));
    QCOMPARE(data->data(QStringLiteral("text/uri-list")),
             QByteArray("file:///f/caf%E9.ged\r\nfile:///f/b.ged\r\n"));
}

// The tester checks the model's signals and state throughout, failing the test on any
// inconsistency. It watches a bulk add of 50 rows, a selection of rows 3 to 9 across all columns,
// a sort, a change of name decoration, and the clearing of all rows.
void TestFilePaths::modelStaysConsistent() {
    ResultTable table;
    QAbstractItemModelTester tester(table.model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    table.model()->setNameDecoration(
        [](const QString&) { return QVariant(QStringLiteral("icon")); });
    table.enterBulkUpdate();
    for (int i = 0; i < 50; ++i)
        table.AddResultRow(Row("/f/", QByteArray::number(i) + ".ged"));
    table.leaveBulkUpdate();
    table.selectionModel()->select(
        QItemSelection(table.model()->index(3, 0), table.model()->index(9, kResultColumnCount - 1)),
        QItemSelectionModel::Select);
    table.headerClick(ColumnIndex(ResultColumn::Name));
    table.model()->setNameDecoration({});
    // Rows 3 to 9 inclusive are 7 rows, and the sort and the decoration change must keep every one
    // of them selected.
    QCOMPARE(table.selectionModel()->selectedRows().size(), 7);
    table.clearRows();
}

void TestFilePaths::nameDecorationOnlyInNameColumn() {
    ResultTable table;
    table.AddResultRow(Row("/f/", "a.ged"));
    FileNameListModel* model = table.model();
    const QModelIndex name = model->index(0, ColumnIndex(ResultColumn::Name));
    const QModelIndex path = model->index(0, ColumnIndex(ResultColumn::Path));
    // With no decoration function set, the Name column has no decoration.
    QVERIFY2(!model->data(name, Qt::DecorationRole).isValid(), "a picture before one is given");
    QStringList asked;
    model->setNameDecoration([&](const QString& n) {
        asked << n;
        return QVariant(QStringLiteral("picture of ") + n);
    });
    QCOMPARE(model->data(name, Qt::DecorationRole).toString(), QStringLiteral("picture of a.ged"));
    QVERIFY2(!model->data(path, Qt::DecorationRole).isValid(), "a picture in the Path column");
    // The function is called with the file name for the Name column only, and just once for this
    // one row.
    QCOMPARE(asked, QStringList{QStringLiteral("a.ged")});
}

// Runs TestFilePaths with a QCoreApplication; the .moc include supplies its meta-object code.
QTEST_GUILESS_MAIN(TestFilePaths)
#include "tst_filepaths.moc"
