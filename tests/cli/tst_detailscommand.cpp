/*
 * Runs RunDetailsCommand and DetailsJsonLine, then parses and checks the JSON lines they write.
 * Each readable file gives one UTF-8 object per line on the out stream. Paths that cannot be
 * described go to err as one line each, and the status becomes 1. CapturedOutput collects both
 * streams, and FullDevice gives an out device whose writes fail. The last test hands in its own
 * analyze function: it wraps AnalyzeFileDetails with a superseded callback that edits the file
 * before a chosen read, and checks that the change is reported instead of described.
 */
#include "CliTestStreams.h"
#include "RawNames.h"
#include "cli/DetailsCommand.h"
#include "cli/ExitStatus.h"
#include "gedcom/FileDetails.h"
#include "platform/NativePath.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

class TestDetailsCommand : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keysAndValues();
    void unreadableFileReportedAndOthersDone();
    void nameNotUtf8();
    void controlCharactersEscaped();
    void archiveObject();
    void writeErrorFails();
    void fileChangedWhileRead_data();
    void fileChangedWhileRead();
};

namespace {

// Writes through QFile, so the name must be valid in the local encoding; nameNotUtf8 uses
// WriteRawFile instead. Returns true only when the open and the full write both succeed.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Leaves error untouched on success, and callers check it stays empty. On a parse error or a
// non-object, error gets the message and the line, and the result is an empty object.
QJsonObject parseLine(const QByteArray& line, QString& error) {
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(line, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        error = parseError.errorString() + QStringLiteral(" in ") + QString::fromUtf8(line);
    return doc.object();
}

// A CRLF file with nine header lines (HEAD to CHAR), one INDI, one FAM, one record of another tag,
// and no TRLR: 13 lines in all. It declares ANSEL, while its only non-ASCII bytes, in the INDI
// name, are what detection judges.
const QByteArray kFile = "0 HEAD\r\n"
                         "1 SOUR FTM\r\n"
                         "2 VERS 24.0\r\n"
                         "2 NAME Family Tree Maker\r\n"
                         "1 FILE tree.ged\r\n"
                         "1 DATE 3 MAR 2021\r\n"
                         "1 GEDC\r\n"
                         "2 VERS 5.5.1\r\n"
                         "1 CHAR ANSEL\r\n"
                         "0 @I1@ INDI\r\n"
                         "1 NAME M\xC3\xBCller\r\n"
                         "0 @F1@ FAM\r\n"
                         "0 @X1@ _EVDEF\r\n";

// None still opens the file read-write, but changes nothing.
enum class Change { None, Grow, Shrink, Rewrite };

// Changes the file in place, through its own inode as an editor saving over it would. A rewrite
// keeps the size and gives a date far from now, so that it shows whatever the clock's grain.
bool changeFile(const QString& path, Change change) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    switch (change) {
    case Change::None:
        return true;
    case Change::Grow:
        // 13 is the length of the appended line, CR and LF included.
        return file.seek(file.size()) && file.write("0 @I2@ INDI\r\n") == 13;
    case Change::Shrink:
        // Halves the size, cutting the file in the middle.
        return file.resize(file.size() / 2);
    case Change::Rewrite:
        // The position is 0, so this overwrites the first byte and keeps the size. The flush lands
        // the write before the time is set, so the write cannot bump the time again on close.
        return file.write("1") == 1 && file.flush() &&
               file.setFileTime(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC),
                                QFileDevice::FileModificationTime);
    }
    // Reached only for a value outside the four named ones.
    return false;
}

} // namespace

// Lets Change be a data column for fileChangedWhileRead.
Q_DECLARE_METATYPE(Change)

void TestDetailsCommand::keysAndValues() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tree.ged"));
    QVERIFY(writeFile(path, kFile));
    CapturedOutput out, err;
    QCOMPARE(RunDetailsCommand({path}, out.stream(), err.stream()), 0);
    QVERIFY2(err.text().isEmpty(), qPrintable(err.text()));
    const QByteArray bytes = out.bytes();
    // Exactly one line end: one file gives one object.
    QCOMPARE(bytes.count('\n'), 1);
    QString error;
    const QJsonObject o = parseLine(bytes, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    // QJsonObject keys come back sorted, so this list is alphabetical, not output order. Every key
    // is present, including archive as null.
    QCOMPARE(o.keys(), (QStringList{"archive", "declaredCharset", "detectedEncoding",
                                    "encodingMismatch", "endsWithTrailer", "gedcom7Notes",
                                    "gedcomVersion", "headDate", "headFile", "headerLines", "path",
                                    "records", "source", "stopsAt", "verdict"}));
    QCOMPARE(o["path"].toString(), path);
    QCOMPARE(o["declaredCharset"].toString(), QStringLiteral("ANSEL"));
    QCOMPARE(o["detectedEncoding"].toString(), QStringLiteral("utf-8"));
    // ANSEL declared but UTF-8 detected gives the mismatch flag and this verdict text.
    QCOMPARE(o["encodingMismatch"].toBool(), true);
    QCOMPARE(o["verdict"].toString(), QStringLiteral("Declared ANSEL, but the bytes are UTF-8."));
    QCOMPARE(o["gedcomVersion"].toString(), QStringLiteral("5.5.1"));
    QCOMPARE(o["gedcom7Notes"].toArray().size(), 0);
    QCOMPARE(o["endsWithTrailer"].toBool(), false);
    // Without TRLR, endsWithTrailer is false and stopsAt names the last line, 13 for kFile.
    QCOMPARE(o["stopsAt"].toString(), QStringLiteral("ends without a trailer after line 13"));
    const QJsonObject records = o["records"].toObject();
    QCOMPARE(records.keys(),
             (QStringList{"FAM", "INDI", "NOTE", "OBJE", "REPO", "SOUR", "SUBM", "others"}));
    QCOMPARE(records["INDI"].toInt(), 1);
    QCOMPARE(records["FAM"].toInt(), 1);
    QCOMPARE(records["SOUR"].toInt(), 0);
    QCOMPARE(records["others"].toInt(), 1);
    QCOMPARE(o["headFile"].toString(), QStringLiteral("tree.ged"));
    QCOMPARE(o["headDate"].toString(), QStringLiteral("3 MAR 2021"));
    const QJsonObject source = o["source"].toObject();
    QCOMPARE(source["name"].toString(), QStringLiteral("FTM"));
    QCOMPARE(source["version"].toString(), QStringLiteral("24.0"));
    QCOMPARE(source["productName"].toString(), QStringLiteral("Family Tree Maker"));
    // The nine header lines run from HEAD through CHAR, without their line ends.
    QCOMPARE(o["headerLines"].toArray().size(), 9);
    QCOMPARE(o["headerLines"].toArray().at(0).toString(), QStringLiteral("0 HEAD"));
    QVERIFY2(o["archive"].isNull(), "archive is null for a plain file");
    // pathBytes is written only for names that are not valid UTF-8, as nameNotUtf8 checks.
    QVERIFY2(!bytes.contains("pathBytes"), "no pathBytes for a UTF-8 name");
}

void TestDetailsCommand::unreadableFileReportedAndOthersDone() {
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("a.ged"));
    QVERIFY(writeFile(good, "0 HEAD\n0 TRLR\n"));
    const QString missing = dir.filePath(QStringLiteral("missing.ged"));
    CapturedOutput out, err;
    // The missing file and the folder each fail with a message on err, and the good file between
    // them is still described. Any failure makes the status 1.
    QCOMPARE(RunDetailsCommand({missing, good, dir.path()}, out.stream(), err.stream()), 1);
    const QList<QByteArray> lines = out.bytes().split('\n');
    QCOMPARE(lines.size(), 2); // one object and the empty piece after its line end
    QString error;
    const QJsonObject o = parseLine(lines.first(), error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(o["path"].toString(), good);
    // This file has no CHAR line and ends with TRLR, so declaredCharset, verdict and stopsAt are
    // JSON null, not empty strings.
    QCOMPARE(o["declaredCharset"].isNull(), true);
    QCOMPARE(o["verdict"].isNull(), true);
    QCOMPARE(o["stopsAt"].isNull(), true);
    QVERIFY2(err.text().contains(missing), qPrintable(err.text()));
    QVERIFY2(err.text().contains(dir.path() + QStringLiteral(": ")), qPrintable(err.text()));
    // One err line for each failed path.
    QCOMPARE(err.text().count(QLatin1Char('\n')), 2);
}

void TestDetailsCommand::nameNotUtf8() {
    QTemporaryDir dir;
    // \xff makes the name invalid UTF-8. The literal is split because otherwise b would be read as
    // part of the hex escape.
    const QByteArray path = QFile::encodeName(dir.path()) + "/a\xff"
                                                            "b.ged";
    QVERIFY2(WriteRawFile(path, "0 HEAD\n0 TRLR\n"), path.constData());
    CapturedOutput out, err;
    QCOMPARE(RunDetailsCommand({DecodeNativePath(path)}, out.stream(), err.stream()), 0);
    const QByteArray bytes = out.bytes();
    // A round trip through QString changes the bytes if the line holds any invalid UTF-8.
    QVERIFY2(QString::fromUtf8(bytes).toUtf8() == bytes, "the line is valid UTF-8");
    QString error;
    const QJsonObject o = parseLine(bytes, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // pathBytes holds the raw name as base64, while path shows the undecodable byte as U+FFFD.
    QCOMPARE(QByteArray::fromBase64(o["pathBytes"].toString().toLatin1()), path);
    QVERIFY2(o["path"].toString().contains(QChar(0xFFFD)), qPrintable(o["path"].toString()));
    ::unlink(path.constData()); // QTemporaryDir cannot name it
}

void TestDetailsCommand::controlCharactersEscaped() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("c.ged"));
    // The SOUR value holds an ESC sequence, a quote and a backslash. All must be escaped in the
    // JSON and come back unchanged when parsed.
    QVERIFY(writeFile(path, "0 HEAD\n1 SOUR \x1b[2J\"x\\\n0 TRLR\n"));
    CapturedOutput out, err;
    QCOMPARE(RunDetailsCommand({path}, out.stream(), err.stream()), 0);
    const QByteArray bytes = out.bytes();
    QVERIFY2(!bytes.contains('\x1b'), "a raw escape character reached the output");
    QString error;
    const QJsonObject o = parseLine(bytes, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(o["source"].toObject()["name"].toString(), QStringLiteral("\x1b[2J\"x\\"));
}

void TestDetailsCommand::archiveObject() {
    // DetailsJsonLine is called on hand-built details, so no file is read.
    FileDetails inner;
    inner.path = QStringLiteral("gedcom.ged");
    inner.endsWithTrailer = true;
    FileDetails outer;
    outer.path = QStringLiteral("family.gdz");
    // ArchiveDetails holds the inner GEDCOM's details and the names of the media entries, in
    // order.
    outer.archive = std::make_shared<ArchiveDetails>(
        ArchiveDetails{inner, {QStringLiteral("photos/a.jpg"), QStringLiteral("b.png")}});
    QString error;
    const QJsonObject o = parseLine(DetailsJsonLine(outer), error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QJsonObject archive = o["archive"].toObject();
    QCOMPARE(archive.keys(), (QStringList{"ged", "mediaEntries"}));
    QCOMPARE(archive["ged"].toObject()["path"].toString(), QStringLiteral("gedcom.ged"));
    QCOMPARE(archive["ged"].toObject()["endsWithTrailer"].toBool(), true);
    QCOMPARE(archive["mediaEntries"].toArray().size(), 2);
    QCOMPARE(archive["mediaEntries"].toArray().at(0).toString(), QStringLiteral("photos/a.jpg"));
}

void TestDetailsCommand::writeErrorFails() {
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("a.ged"));
    QVERIFY(writeFile(good, "0 HEAD\n0 TRLR\n"));
    // With no room the first write fails. The command must pass the device's error text to err and
    // return 1, even with a second file still to do.
    FullDevice full(0);
    CliStream out(full, false);
    CapturedOutput err;
    QCOMPARE(RunDetailsCommand({good, good}, out, err.stream()), 1);
    QVERIFY2(err.text().contains(QLatin1String("No space left on device")), qPrintable(err.text()));
}

void TestDetailsCommand::fileChangedWhileRead_data() {
    QTest::addColumn<Change>("change");
    QTest::addColumn<int>("beforeRead"); // the read the change comes before, from 1
    QTest::addColumn<bool>("reported");
    // beforeRead 2 means the change comes after the first read, which the row names treat as
    // having reached the last byte.
    QTest::newRow("grown before the first byte") << Change::Grow << 1 << true;
    QTest::newRow("grown after the last byte") << Change::Grow << 2 << true;
    QTest::newRow("shrunk before the first byte") << Change::Shrink << 1 << true;
    QTest::newRow("shrunk after the last byte") << Change::Shrink << 2 << true;
    // Rewrite keeps the size, so only the first byte and the modification time differ.
    QTest::newRow("rewritten at its size") << Change::Rewrite << 2 << true;
    // An untouched file must pass with one object and no error.
    QTest::newRow("left alone") << Change::None << 1 << false;
}

void TestDetailsCommand::fileChangedWhileRead() {
    QFETCH(Change, change);
    QFETCH(int, beforeRead);
    QFETCH(bool, reported);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tree.ged"));
    QVERIFY(writeFile(path, kFile));
    int reads = 0;
    bool changed = false;
    // The file is read as --details reads it. superseded is asked before every read: there the
    // file is changed, and the read goes on.
    const auto analyze = [&](const QString& file) {
        return AnalyzeFileDetails(file, [&] {
            if (++reads == beforeRead)
                changed = changeFile(file, change);
            return false;
        });
    };
    CapturedOutput out, err;
    const int status = RunDetailsCommand({path}, out.stream(), err.stream(), analyze);
    // Guards the row itself: if the read count never reached beforeRead, or changeFile failed, the
    // checks below would prove nothing.
    QVERIFY2(
        changed,
        qPrintable(
            QStringLiteral("read %1 times, changed before read %2").arg(reads).arg(beforeRead)));
    if (reported) {
        // A detected change must give exactly this one err line, no partial object on out, and the
        // Failed status.
        QCOMPARE(err.text(), QStringLiteral("quendal-scan: ") + path +
                                 QStringLiteral(": file changed while being read\n"));
        QCOMPARE(out.bytes(), QByteArray());
        QCOMPARE(status, ExitStatus::Failed);
    } else {
        QCOMPARE(err.text(), QString());
        QCOMPARE(out.bytes().count('\n'), 1);
        QCOMPARE(status, ExitStatus::Completed);
    }
}

// Runs the slots without creating an application object.
QTEST_APPLESS_MAIN(TestDetailsCommand)
#include "tst_detailscommand.moc"
