#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <string>

// How the file's lines are laid out in bytes: one byte per unit, or 16-bit units.
enum class UnitLayout { Bytes, Utf16Le, Utf16Be };

// The level-0 record tags counted one by one; every other record (HEAD and TRLR aside) is
// counted under "others".
inline constexpr std::array<const char*, 7> kCountedRecordTags = {"INDI", "FAM",  "SOUR", "REPO",
                                                                  "OBJE", "NOTE", "SUBM"};
inline constexpr qsizetype kRecordCountSlots = kCountedRecordTags.size() + 1;

// A header record longer than this keeps only its first lines: the facts a person reads are at
// its start, and memory stays fixed however a file is made.
inline constexpr qsizetype kMaxHeaderLines = 1000;
inline constexpr qsizetype kMaxHeaderUnits = 64 * 1024;
// Longer lines are cut to this many units when kept; their level and tag are at the start.
inline constexpr qsizetype kMaxKeptLineUnits = 4096;

// Walks a whole file's lines as the bytes stream past, in chunks of any size, with fixed
// memory: keeps the header record's lines, counts the level-0 records and remembers how the
// file ends. Lines end at CR LF, CR or LF; the layout is told from the first bytes (a UTF-16
// mark, or a zero byte in the first 16-bit unit) and fixed from then on.
class GedcomLineStream {
public:
    void feed(const char* data, qsizetype size);
    // Call once after the last feed.
    void finish();

    UnitLayout layout() const { return layout_; }

    // The header record (from its "0 HEAD" line to the next level-0 line), a line each,
    // without line ends or a byte-order mark: raw bytes for the Bytes layout, text otherwise.
    const QList<QByteArray>& headerLineBytes() const { return headerBytes_; }
    const QStringList& headerLineTexts() const { return headerTexts_; }
    bool headerCut() const { return headerCut_; }

    bool sawHeader() const { return sawHeader_; }
    // The file ends while the header record is still open.
    bool endsInsideHeader() const { return inHeader_; }
    // The last line holding anything but spaces, tabs and 0x1A is "0 TRLR".
    bool endsWithTrailer() const { return lastLineIsTrailer_; }
    // The number (from 1) of the last line holding anything; 0 for a file without one.
    qint64 lastContentLine() const { return lastContentLine_; }

    // Counts in the order of kCountedRecordTags, then the others.
    const std::array<qint64, kRecordCountSlots>& recordCounts() const { return counts_; }

private:
    template <typename Unit> void feedUnits(const Unit* units, qsizetype size);
    template <typename Unit> void endLine(const Unit* units, qsizetype size);
    template <typename Unit> void keepPartial(const Unit* units, qsizetype size);
    void decideLayout(const unsigned char* start, qsizetype size);
    void feedBytes16(const unsigned char* bytes, qsizetype size);
    void keepHeaderLine(const char* units, qsizetype size);
    void keepHeaderLine(const char16_t* units, qsizetype size);

    bool layoutKnown_ = false;
    UnitLayout layout_ = UnitLayout::Bytes;
    QByteArray pendingStart_; // the first byte, while the layout still waits for a second
    bool oddByteHeld_ = false;
    unsigned char oddByte_ = 0;
    std::u16string units16_; // a chunk turned into 16-bit units, reused

    // The start of the line that a chunk's end cut, at most kMaxKeptLineUnits units of it.
    std::string partial8_;
    std::u16string partial16_;
    bool partialOpen_ = false;
    bool lastWasCr_ = false;
    bool atFileStart_ = true;

    qint64 lineNumber_ = 0;
    qint64 lastContentLine_ = 0;
    bool lastLineIsTrailer_ = false;
    bool sawHeader_ = false;
    bool inHeader_ = false;
    bool headerCut_ = false;
    qsizetype headerUnits_ = 0;
    QList<QByteArray> headerBytes_;
    QStringList headerTexts_;
    std::array<qint64, kRecordCountSlots> counts_{};
};
