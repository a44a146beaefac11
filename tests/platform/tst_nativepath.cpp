/*
 * Checks that DecodeNativePath and EncodeNativePath give back any byte sequence unchanged,
 * including ones that are not valid UTF-8. It also checks that a byte which is not valid UTF-8
 * decodes to a lone surrogate, and that valid UTF-8 decodes exactly as QString::fromUtf8 does.
 */
#include "platform/NativeFile.h"
#include "platform/NativePath.h"

#include <QTemporaryDir>
#include <QTest>

class TestNativePath : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void invalidBytesBecomeLoneSurrogates();
    void validUtf8DecodesAsQtDoes_data();
    void validUtf8DecodesAsQtDoes();
};

void TestNativePath::roundTrip_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ascii") << QByteArray("/tmp/smith.ged");
    QTest::newRow("utf8") << QByteArray("/tmp/M\xC3\xBCller.ged");
    QTest::newRow("latin1 byte") << QByteArray("/tmp/M\xFCller.ged");
    // A multi-byte sequence cut off at the end of the string.
    QTest::newRow("cut sequence") << QByteArray("/tmp/a\xE2\x82");
    QTest::newRow("encoded surrogate bytes") << QByteArray("/tmp/\xED\xB2\x80");
    QTest::newRow("astral") << QByteArray("/tmp/\xF0\x9F\x98\x80");
}

void TestNativePath::roundTrip() {
    QFETCH(QByteArray, bytes);
    QCOMPARE(EncodeNativePath(DecodeNativePath(bytes)), bytes);
}

void TestNativePath::invalidBytesBecomeLoneSurrogates() {
    const QString text = DecodeNativePath(QByteArrayView("a\xFC"));
    QCOMPARE(text.size(), 2);
    // The byte 0xFC comes back as 0xDC00 plus its value, 0xDCFC, while the ASCII letter before it
    // stays one unit.
    QCOMPARE(text.at(1).unicode(), char16_t(0xDCFC));
}

void TestNativePath::validUtf8DecodesAsQtDoes_data() {
    QTest::addColumn<QByteArray>("bytes");
    // An empty array must decode to the same string that fromUtf8 gives.
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("ascii") << QByteArray("smith.ged");
    QTest::newRow("two-byte") << QByteArray("M\xC3\xBCller.ged");
    QTest::newRow("three-byte last") << QByteArray("a\xE2\x82\xAC");
    QTest::newRow("astral between ascii") << QByteArray("x\xF0\x9F\x98\x80y");
    QTest::newRow("only astral") << QByteArray("\xF0\x9F\x98\x80\xF0\x9F\x98\x81");
}

void TestNativePath::validUtf8DecodesAsQtDoes() {
    QFETCH(QByteArray, bytes);
    QCOMPARE(DecodeNativePath(bytes), QString::fromUtf8(bytes));
}

QTEST_GUILESS_MAIN(TestNativePath)
#include "tst_nativepath.moc"
