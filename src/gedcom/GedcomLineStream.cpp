/*
 * Turns a file's bytes, fed in chunks of any size, into lines and watches their level-0 records,
 * with memory bounded by the caps on kept lines. The first two bytes fix the unit layout: single
 * bytes, or UTF-16 units built in either byte order, with an odd byte held across chunks. A line
 * split across chunks is gathered in a partial buffer. endLine keeps header lines, counts records
 * by tag and tracks whether the last content line is a trailer. finish() must follow the last
 * feed.
 */
#include "GedcomLineStream.h"

#include <cstring>
#include <utility>

namespace {

template <typename Unit> bool isSpaceOrTab(Unit unit) {
    return unit == ' ' || unit == '\t';
}

// What may follow the last line's content without making it another line: blanks and the DOS
// end-of-file byte.
template <typename Unit> bool isTrailingFiller(Unit unit) {
    return unit == ' ' || unit == '\t' || unit == 0x1A;
}

// The match is exact, length included, so "HEADER" does not match "HEAD".
template <typename Unit> bool unitsAre(const Unit* units, qsizetype size, const char* ascii) {
    const auto length = qsizetype(std::strlen(ascii));
    if (size != length)
        return false;
    for (qsizetype i = 0; i < size; ++i)
        if (units[i] != Unit(ascii[i]))
            return false;
    return true;
}

template <typename Unit> qsizetype recordSlot(const Unit* tag, qsizetype size) {
    for (qsizetype slot = 0; slot < qsizetype(kCountedRecordTags.size()); ++slot)
        if (unitsAre(tag, size, kCountedRecordTags[size_t(slot)]))
            return slot;
    return kRecordCountSlots - 1;
}

// Picks the byte buffer or the 16-bit partial buffer by unit type, so the templates share one
// path.
template <typename Unit> std::basic_string<Unit>& partialOf(std::string& p8, std::u16string& p16);
template <> std::string& partialOf<char>(std::string& p8, std::u16string&) {
    return p8;
}
template <> std::u16string& partialOf<char16_t>(std::string&, std::u16string& p16) {
    return p16;
}

} // namespace

// Without a mark, a nonzero byte next to a zero byte shows an ASCII character in UTF-16: "0" is 30
// 00 in little-endian and 00 30 in big-endian. Two zero bytes, two nonzero bytes or fewer than two
// bytes mean single bytes.
void GedcomLineStream::decideLayout(const unsigned char* start, qsizetype size) {
    layoutKnown_ = true;
    layout_ = UnitLayout::Bytes;
    if (size < 2)
        return;
    if (start[0] == 0xFF && start[1] == 0xFE)
        layout_ = UnitLayout::Utf16Le;
    else if (start[0] == 0xFE && start[1] == 0xFF)
        layout_ = UnitLayout::Utf16Be;
    else if (start[0] != 0 && start[1] == 0)
        layout_ = UnitLayout::Utf16Le;
    else if (start[0] == 0 && start[1] != 0)
        layout_ = UnitLayout::Utf16Be;
}

void GedcomLineStream::feed(const char* data, qsizetype size) {
    if (size <= 0)
        return;
    if (!layoutKnown_) {
        if (pendingStart_.size() + size < 2) {
            pendingStart_.append(data, size);
            return;
        }
        // Only the bytes needed to make two are borrowed for the decision; the held bytes are then
        // fed first and the whole current chunk after them, which keeps the order.
        QByteArray start = pendingStart_;
        start.append(data, 2 - pendingStart_.size());
        decideLayout(reinterpret_cast<const unsigned char*>(start.constData()), start.size());
        const QByteArray held = std::exchange(pendingStart_, {});
        if (!held.isEmpty())
            feed(held.constData(), held.size());
    }
    if (layout_ == UnitLayout::Bytes)
        feedUnits(data, size);
    else
        feedBytes16(reinterpret_cast<const unsigned char*>(data), size);
}

void GedcomLineStream::feedBytes16(const unsigned char* bytes, qsizetype size) {
    const bool little = layout_ == UnitLayout::Utf16Le;
    units16_.clear();
    units16_.reserve(size_t(size / 2 + 1));
    qsizetype i = 0;
    // A byte left over from the previous chunk pairs with this chunk's first byte; feed never
    // passes an empty chunk, so bytes[0] exists.
    if (oddByteHeld_) {
        const unsigned char first = oddByte_;
        const unsigned char second = bytes[0];
        units16_.push_back(little ? char16_t(first | (second << 8))
                                  : char16_t((first << 8) | second));
        oddByteHeld_ = false;
        i = 1;
    }
    for (; i + 1 < size; i += 2)
        units16_.push_back(little ? char16_t(bytes[i] | (bytes[i + 1] << 8))
                                  : char16_t((bytes[i] << 8) | bytes[i + 1]));
    if (i < size) {
        oddByte_ = bytes[i];
        oddByteHeld_ = true;
    }
    feedUnits(units16_.data(), qsizetype(units16_.size()));
}

template <typename Unit> void GedcomLineStream::keepPartial(const Unit* units, qsizetype size) {
    if (size <= 0)
        return;
    auto& partial = partialOf<Unit>(partial8_, partial16_);
    // Units past kMaxKeptLineUnits are dropped, but the line stays open, so an over-long line
    // still ends as one line, cut short.
    const qsizetype room = kMaxKeptLineUnits - qsizetype(partial.size());
    if (room > 0)
        partial.append(units, size_t(qMin(room, size)));
    partialOpen_ = true;
}

template <typename Unit> void GedcomLineStream::feedUnits(const Unit* units, qsizetype size) {
    qsizetype i = 0;
    // A CR that ended the previous chunk and an LF that starts this one are one line end.
    if (lastWasCr_ && size > 0) {
        lastWasCr_ = false;
        if (units[0] == '\n')
            i = 1;
    }
    while (i < size) {
        const qsizetype start = i;
        while (i < size && units[i] != '\n' && units[i] != '\r')
            ++i;
        // When the rest of the chunk has no line end, it waits in the partial buffer; nothing is
        // kept when the chunk ended right after a line end.
        if (i == size) {
            keepPartial(units + start, size - start);
            return;
        }
        // A line begun in an earlier chunk is finished from the partial buffer, with this chunk's
        // part appended to it.
        if (partialOpen_) {
            keepPartial(units + start, i - start);
            auto& partial = partialOf<Unit>(partial8_, partial16_);
            endLine(partial.data(), qsizetype(partial.size()));
            partial.clear();
            partialOpen_ = false;
        } else {
            endLine(units + start, i - start);
        }
        // A CR at the chunk's end is remembered, CR LF inside the chunk is skipped as one end, and
        // a lone CR ends a line by itself.
        if (units[i] == '\r') {
            if (i + 1 == size)
                lastWasCr_ = true;
            else if (units[i + 1] == '\n')
                ++i;
        }
        ++i;
    }
}

void GedcomLineStream::finish() {
    // With fewer than two bytes in all, the layout becomes single bytes and the held bytes are
    // read as one line.
    if (!layoutKnown_) {
        decideLayout(reinterpret_cast<const unsigned char*>(pendingStart_.constData()),
                     pendingStart_.size());
        const QByteArray held = std::exchange(pendingStart_, {});
        if (!held.isEmpty())
            feedUnits(held.constData(), held.size());
    }
    // An odd last byte of a UTF-16 file is no unit; a line without a line end still counts.
    oddByteHeld_ = false;
    if (partialOpen_) {
        if (layout_ == UnitLayout::Bytes)
            endLine(partial8_.data(), qsizetype(partial8_.size()));
        else
            endLine(partial16_.data(), qsizetype(partial16_.size()));
        partial8_.clear();
        partial16_.clear();
        partialOpen_ = false;
    }
}

void GedcomLineStream::keepHeaderLine(const char* units, qsizetype size) {
    size = qMin(size, kMaxKeptLineUnits);
    // Each line is first cut to kMaxKeptLineUnits; a line that would pass the line count or the
    // total unit cap is refused, and headerCut_ records it.
    if (headerBytes_.size() >= kMaxHeaderLines || headerUnits_ + size > kMaxHeaderUnits) {
        headerCut_ = true;
        return;
    }
    headerUnits_ += size;
    headerBytes_ << QByteArray(units, size);
}

void GedcomLineStream::keepHeaderLine(const char16_t* units, qsizetype size) {
    size = qMin(size, kMaxKeptLineUnits);
    if (headerTexts_.size() >= kMaxHeaderLines || headerUnits_ + size > kMaxHeaderUnits) {
        headerCut_ = true;
        return;
    }
    headerUnits_ += size;
    headerTexts_ << QString(reinterpret_cast<const QChar*>(units), size);
}

template <typename Unit> void GedcomLineStream::endLine(const Unit* units, qsizetype size) {
    ++lineNumber_;
    if (atFileStart_) {
        atFileStart_ = false;
        // The mark is stripped only from the first line: a UTF-8 mark in single bytes, or U+FEFF
        // in UTF-16 units.
        if constexpr (sizeof(Unit) == 1) {
            if (size >= 3 && units[0] == char(0xEF) && units[1] == char(0xBB) &&
                units[2] == char(0xBF)) {
                units += 3;
                size -= 3;
            }
        } else if (size >= 1 && units[0] == 0xFEFF) {
            ++units;
            --size;
        }
    }
    qsizetype begin = 0;
    qsizetype end = size;
    while (begin < end && isSpaceOrTab(units[begin]))
        ++begin;
    while (end > begin && isTrailingFiller(units[end - 1]))
        --end;
    if (begin == end)
        return; // a blank line changes nothing

    lastContentLine_ = lineNumber_;
    // Level zero is a "0" that stands alone or is followed by a blank: "0 HEAD" is level zero,
    // while "01 HEAD" and "00 HEAD" are not.
    const bool levelZero =
        units[begin] == '0' && (begin + 1 == end || isSpaceOrTab(units[begin + 1]));
    if (!levelZero) {
        lastLineIsTrailer_ = false;
        // Header lines are kept as they arrived, blanks included, with only the first line's mark
        // removed.
        if (inHeader_)
            keepHeaderLine(units, size);
        return;
    }
    qsizetype at = begin + 1;
    while (at < end && isSpaceOrTab(units[at]))
        ++at;
    const bool hasXref = at < end && units[at] == '@';
    if (hasXref) {
        while (at < end && !isSpaceOrTab(units[at]))
            ++at;
        while (at < end && isSpaceOrTab(units[at]))
            ++at;
    }
    const qsizetype tagStart = at;
    while (at < end && !isSpaceOrTab(units[at]))
        ++at;
    const Unit* tag = units + tagStart;
    const qsizetype tagSize = at - tagStart;
    const bool isTrailer = unitsAre(tag, tagSize, "TRLR");
    // The file ends with a trailer only when its last content line is a TRLR line with no xref and
    // nothing after the tag; "0 TRLR x", or any later content line, clears it.
    lastLineIsTrailer_ = isTrailer && !hasXref && at == end;

    const bool isHeader =
        !hasXref && (unitsAre(tag, tagSize, "HEAD") || unitsAre(tag, tagSize, "HEADER"));
    // Only the first HEAD starts the header; a later one is neither kept nor counted.
    if (isHeader && !sawHeader_) {
        sawHeader_ = true;
        inHeader_ = true;
        keepHeaderLine(units, size);
        return;
    }
    // Any other level-0 line ends the header, and a TRLR line is never counted, with or without an
    // xref.
    inHeader_ = false;
    if (isHeader || isTrailer)
        return;
    // Lines are counted by tag whether or not they have an xref, so "0 @I1@ INDI" counts under its
    // tag's slot, and any tag not matched goes to the last slot.
    ++counts_[size_t(recordSlot(tag, tagSize))];
}
