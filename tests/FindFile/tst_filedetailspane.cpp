/*
 * Tests FileDetailsPane, which analyzes a file away from the UI thread, shows the result as text
 * and emits answerShown with the path. Real analysis is checked on a small GEDCOM file written to
 * disk and on a missing file. HeldAnalyzer is passed to the pane's constructor to hold one
 * request, so the tests can check two things: a newer request or showNothing makes the held
 * analysis see superseded() as true, and its answer is dropped. FileDetailsText is also checked on
 * its own for the text it builds from archive details.
 */
#include "FindFile/FileDetailsPane.h"
#include "FindFile/FileDetailsText.h"
#include "common/FileErrors.h"

#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

class TestFileDetailsPane : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showsTheFactsOfAFile();
    void unreadableFileSaysWhy();
    void newerRequestSupersedesOlder();
    void answerDroppedWhenNoRowIsFocused();
    void archiveText();
};

namespace {

// An analyzer that holds the file named "slow" until the test lets it go, and tells whether
// it was superseded meanwhile.
struct HeldAnalyzer {
    // started is released when the "slow" analysis begins. release is what the analyzer waits on.
    // done is released after superseded() has been read.
    QSemaphore started;
    QSemaphore release;
    QSemaphore done;
    // Atomic because the analyzer writes it on the worker thread and the test reads it on its own
    // thread.
    std::atomic<bool> sawSuperseded{false};

    FileDetailsWorker::Analyzer analyzer() {
        // Any path other than "slow" is answered at once. Each answer's headFile reads "answer for
        // <path>", so the tests can tell whose answer is shown.
        return [this](const QString& path, const std::function<bool()>& superseded) {
            if (path == QLatin1String("slow")) {
                started.release();
                release.acquire();
                sawSuperseded = superseded();
                done.release();
            }
            FileDetails details;
            details.path = path;
            details.headFile = QStringLiteral("answer for ") + path;
            return details;
        };
    }
};

} // namespace

void TestFileDetailsPane::showsTheFactsOfAFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tree.ged"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The header declares ANSEL while the NAME line holds non-ASCII UTF-8 bytes, which produces
    // the mismatch line. The lines end in CRLF, but the expected header lines use "\n".
    file.write("0 HEAD\r\n1 SOUR PAF\r\n2 VERS 5.2\r\n1 FILE old.ged\r\n1 CHAR ANSEL\r\n"
               "0 @I1@ INDI\r\n1 NAME M\xC3\xBCller\r\n0 TRLR\r\n");
    file.close();

    FileDetailsPane pane;
    QSignalSpy shown(&pane, &FileDetailsPane::answerShown);
    pane.showDetailsFor(path);
    // path() is set as soon as the request is made, before any answer arrives.
    QCOMPARE(pane.path(), path);
    QTRY_COMPARE(shown.count(), 1);
    const QString text = pane.text();
    for (const char* fact :
         {"Declared character set: ANSEL", "Detected encoding: UTF-8",
          "Mismatch: Declared ANSEL, but the bytes are UTF-8.", "Ends with 0 TRLR.",
          "Records: INDI 1, FAM 0", "HEAD.FILE: old.ged (the file's own name: tree.ged)",
          "HEAD.SOUR: PAF, version 5.2", "Header lines:\n0 HEAD\n1 SOUR PAF"})
        QVERIFY2(text.contains(QString::fromUtf8(fact)), qPrintable(fact + ("\nin:\n" + text)));
}

void TestFileDetailsPane::unreadableFileSaysWhy() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("none.ged"));
    FileDetailsPane pane;
    QSignalSpy shown(&pane, &FileDetailsPane::answerShown);
    pane.showDetailsFor(path);
    QTRY_COMPARE(shown.count(), 1);
    // No file is written, so the answer starts with "Cannot read " followed by the path.
    QVERIFY2(pane.text().startsWith(QStringLiteral("Cannot read ") + path),
             qPrintable(pane.text()));
}

void TestFileDetailsPane::newerRequestSupersedesOlder() {
    HeldAnalyzer held;
    FileDetailsPane pane(nullptr, held.analyzer());
    QSignalSpy shown(&pane, &FileDetailsPane::answerShown);
    pane.showDetailsFor(QStringLiteral("slow"));
    QVERIFY2(held.started.tryAcquire(1, 10000), "the slow analysis did not start");
    // The UI thread goes on while the worker is busy: the request returned already.
    QVERIFY2(pane.text().startsWith(QStringLiteral("Reading the details of slow")),
             qPrintable(pane.text()));

    // "fast" is requested while "slow" is held. superseded() is read only after the release, so it
    // sees this newer request.
    pane.showDetailsFor(QStringLiteral("fast"));
    held.release.release();
    QVERIFY2(held.done.tryAcquire(1, 10000), "the slow analysis did not end");
    QVERIFY2(held.sawSuperseded, "the slow analysis was not told that it was superseded");
    QTRY_COMPARE(shown.count(), 1);
    // The signal's first argument is the path whose answer was shown.
    QCOMPARE(shown.first().first().toString(), QStringLiteral("fast"));
    QVERIFY2(pane.text().contains(QStringLiteral("answer for fast")), qPrintable(pane.text()));
    // Gives any late "slow" answer the chance to arrive before checking that it was not shown and
    // that no second signal came.
    QCoreApplication::processEvents();
    QVERIFY2(!pane.text().contains(QStringLiteral("answer for slow")), qPrintable(pane.text()));
    QCOMPARE(shown.count(), 1);
}

void TestFileDetailsPane::answerDroppedWhenNoRowIsFocused() {
    HeldAnalyzer held;
    FileDetailsPane pane(nullptr, held.analyzer());
    QSignalSpy shown(&pane, &FileDetailsPane::answerShown);
    pane.showDetailsFor(QStringLiteral("slow"));
    QVERIFY2(held.started.tryAcquire(1, 10000), "the slow analysis did not start");
    // showNothing leaves no file wanted, so the held analysis must see itself as superseded.
    pane.showNothing();
    held.release.release();
    QVERIFY2(held.done.tryAcquire(1, 10000), "the slow analysis did not end");
    QVERIFY2(held.sawSuperseded, "the analysis was not told that no answer is wanted");
    // A later request proves that everything queued before it has been handled.
    pane.showDetailsFor(QStringLiteral("after"));
    QTRY_COMPARE(shown.count(), 1);
    QCOMPARE(shown.first().first().toString(), QStringLiteral("after"));
    QVERIFY2(!pane.text().contains(QStringLiteral("answer for slow")), qPrintable(pane.text()));
}

void TestFileDetailsPane::archiveText() {
    FileDetails inner;
    inner.path = QStringLiteral("gedcom.ged");
    inner.headerLines = {QStringLiteral("0 HEAD"), QStringLiteral("1 GEDC")};
    FileDetails outer;
    outer.path = QStringLiteral("/trees/family.gdz");
    // The archive holds the inner GEDCOM details and the list of media entry names, which the text
    // lists after their count.
    outer.archive = std::make_shared<ArchiveDetails>(
        ArchiveDetails{inner, {QStringLiteral("photos/a.jpg"), QStringLiteral("b.png")}});
    const QString text = FileDetailsText(outer);
    for (const char* part :
         {"In the archive, gedcom.ged:", "Media entries: 2\n  photos/a.jpg\n  b.png",
          "Header lines:\n0 HEAD\n1 GEDC"})
        QVERIFY2(text.contains(QString::fromUtf8(part)), qPrintable(part + ("\nin:\n" + text)));
}

QTEST_MAIN(TestFileDetailsPane)
#include "tst_filedetailspane.moc"
