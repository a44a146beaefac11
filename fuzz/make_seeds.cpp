// Writes the fuzzers' first inputs from the test fixtures.
#include "HeaderFixtures.h"
#include "ZipFixtures.h"

#include <QDir>
#include <QFile>

namespace {
// The folder is made first, so a fuzzer's seed directory need not exist beforehand. The file is
// named seedN after the counter, and a failed open writes nothing and reports nothing.
void Write(const QString& dir, int n, const QByteArray& bytes) {
    QDir().mkpath(dir);
    QFile file(QStringLiteral("%1/seed%2").arg(dir).arg(n));
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// Widens each byte to one UTF-16 code unit in the machine's byte order, so three bytes become six.
QByteArray AsUtf16(const QByteArray& latin1) {
    const QString text = QString::fromLatin1(latin1);
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}
} // namespace

int main(int argc, char** argv) {
    // Exactly one argument, the corpus root, is accepted; anything else exits with 2.
    if (argc != 2)
        return 2;
    const QString root = QString::fromLocal8Bit(argv[1]);
    int n = 0;
    for (const HeaderFixture& f : HeaderFixtures()) {
        ++n;
        // The header-window fuzzer reads its first byte as the extension choice, taken modulo 5.
        // Counting n % 5 therefore cycles the seeds through all five extensions, ahead of the
        // fixture's first 4096 bytes.
        Write(root + "/fuzz_header_window", n, QByteArray(1, char(n % 5)) + f.bytes.left(4096));
        Write(root + "/fuzz_gedcom_line", n, AsUtf16(f.bytes.left(2048)));
        Write(root + "/fuzz_whole_text_decoding", n, f.bytes);
        Write(root + "/fuzz_ansel_decoding", n, f.bytes.left(2048));
        Write(root + "/fuzz_content_search", n,
              QByteArray("\x12\x05\x83", 3) + "SMITH" + f.bytes.left(512));
    }
    Write(root + "/fuzz_settings_parser", 1,
          "[FindFiles]\nLookIn1=\"/home/anna/Family/\"\nContainingText1=\"a \\\"b\\\" "
          "\\u0001\"\n[Location]\nPath=\"/opt/q/\"\n");
    // GEDZIP archives, made with libzip as the tests make them.
    const QString zip = root + QStringLiteral("/fuzz_gedzip_archive");
    QDir().mkpath(zip);
    int z = 0;
    // z keeps counting into the misclaimed archives that follow, so their seed names never collide
    // with these.
    for (ZipKind kind : {ZipKind::Stored, ZipKind::Deflated, ZipKind::Encrypted, ZipKind::NoGedcom,
                         ZipKind::Truncated, ZipKind::CorruptData})
        WriteGedzip(QStringLiteral("%1/seed%2").arg(zip).arg(++z), kind,
                    "0 HEAD\r\n1 GEDC\r\n2 VERS 7.0\r\n0 TRLR\r\n");
    // Entries whose data are longer or shorter than their headers claim.
    for (const bool deflate : {false, true})
        for (const quint32 claimed : {10u, 1000u})
            WriteMisclaimedGedzip(QStringLiteral("%1/seed%2").arg(zip).arg(++z),
                                  "0 HEAD\r\n1 GEDC\r\n2 VERS 7.0\r\n1 NOTE " +
                                      QByteArray(200, 'x') + "\r\n0 TRLR\r\n",
                                  deflate, claimed);
    // Texts mixing composed and decomposed letters, Hangul and marks, for normalizing.
    Write(root + "/fuzz_normalization", 1, "\x07Jose\xCC\x81 M\xC3\xBCller Mu\xCC\x88ller");
    // As in the first seed, the leading byte sets the normalization fuzzer's piece size. Here 0x01
    // gives 1 + 1 % 64 = 2 code units, while the first seed's 0x07 gives 8.
    Write(root + "/fuzz_normalization", 2,
          "\x01\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8 a\xCC\xA3\xCC\x87");
    // A second settings seed with an unclosed section header, two comment styles and an empty key.
    Write(root + "/fuzz_settings_parser", 2, "[FindFiles\nLookIn1=plain\n; comment\n# other\n=x\n");
    return 0;
}
