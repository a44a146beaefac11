#include "StreamTextSearch.h"

#include "UnitStreamSearch.h"
#include "common/TextDecoding.h"
#include "common/Utf8ChunkDecoder.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
// Room for a piece: the configured size, or less for a short text.
size_t PieceBytes(const ByteSource& source, const StreamSearchSettings& settings) {
    const qint64 expected = std::max<qint64>(source.expectedSize(), 64);
    return size_t(std::max<qint64>(1, std::min(settings.pieceBytes, expected)));
}

// An empty view may have no data pointer at all, which memcpy must not see.
void CopyHead(void* to, QByteArrayView head) {
    if (!head.isEmpty())
        std::memcpy(to, head.data(), size_t(head.size()));
}

bool Concluded(SearchStep step, bool& found) {
    if (step == SearchStep::NeedMore)
        return false;
    found = step == SearchStep::Found;
    return true;
}

// Windows-1252: each byte is one unit, read straight into the search's buffer.
bool SearchBytes(ByteSource& source, QByteArrayView head, const UnitNeedle<uint8_t>& needle,
                 const StreamSearchSettings& settings) {
    const size_t piece = std::max(PieceBytes(source, settings), size_t(head.size()));
    UnitStreamSearch<uint8_t> search(needle, piece, settings.requiredPrefix);
    bool found = false;
    CopyHead(search.space(), head);
    if (Concluded(search.commit(size_t(head.size())), found))
        return found;
    for (;;) {
        const qint64 got = source.read(reinterpret_cast<char*>(search.space()),
                                       qint64(std::min(piece, search.spaceUnits())));
        if (got == 0)
            break;
        if (Concluded(search.commit(size_t(got)), found))
            return found;
    }
    Concluded(search.finish(), found);
    return found;
}

// UTF-16: bytes read straight into the search's buffer of code units (swapped for big-endian);
// an odd byte waits for its partner, and a last odd byte is dropped.
bool SearchUtf16(ByteSource& source, QByteArrayView head, bool swapBytes,
                 const UnitNeedle<char16_t>& needle, const StreamSearchSettings& settings) {
    const size_t piece = std::max(PieceBytes(source, settings), size_t(head.size()));
    UnitStreamSearch<char16_t> search(needle, piece / 2 + 1, settings.requiredPrefix);
    bool found = false;
    bool hasOdd = false;
    char odd = 0;
    auto commitBytes = [&](char* bytes, size_t count) {
        const size_t units = count / 2;
        hasOdd = count % 2 != 0;
        if (hasOdd)
            odd = bytes[count - 1];
        char16_t* u = search.space();
        if (swapBytes)
            for (size_t i = 0; i < units; ++i)
                u[i] = char16_t((u[i] << 8) | (u[i] >> 8));
        return search.commit(units);
    };
    {
        char* bytes = reinterpret_cast<char*>(search.space());
        CopyHead(bytes, head);
        if (Concluded(commitBytes(bytes, size_t(head.size())), found))
            return found;
    }
    for (;;) {
        char* bytes = reinterpret_cast<char*>(search.space());
        size_t count = 0;
        if (hasOdd)
            bytes[count++] = odd;
        const qint64 got = source.read(bytes + count, qint64(piece));
        if (got == 0)
            break;
        count += size_t(got);
        if (Concluded(commitBytes(bytes, count), found))
            return found;
    }
    Concluded(search.finish(), found);
    return found;
}

// UTF-8: read into a byte buffer, decoded piece by piece into the search's buffer; a character
// cut by a piece's end is carried over to the next.
bool SearchUtf8(ByteSource& source, QByteArrayView head, const UnitNeedle<char16_t>& needle,
                const StreamSearchSettings& settings) {
    const size_t piece = std::max(PieceBytes(source, settings), size_t(head.size()));
    constexpr size_t kLongestCarry = 3;
    std::vector<unsigned char> bytes(piece + kLongestCarry);
    UnitStreamSearch<char16_t> search(needle, piece + kLongestCarry, settings.requiredPrefix);
    bool found = false;
    size_t carried = size_t(head.size());
    CopyHead(bytes.data(), head);
    bool headWaiting = carried > 0; // decoded before anything more is read
    bool final = false;
    while (!final) {
        size_t count = carried;
        if (!headWaiting) {
            const qint64 got = source.read(reinterpret_cast<char*>(bytes.data()) + carried,
                                           qint64(std::min(piece, bytes.size() - carried)));
            final = got == 0;
            count += size_t(got);
        }
        headWaiting = false;
        size_t consumed = 0;
        const size_t units = DecodeUtf8Piece(bytes.data(), count, final, search.space(), consumed);
        carried = count - consumed;
        std::memmove(bytes.data(), bytes.data() + consumed, carried);
        if (Concluded(search.commit(units), found))
            return found;
    }
    Concluded(search.finish(), found);
    return found;
}
} // namespace

bool StreamContainsAfterMark(ByteSource& source, QByteArrayView head, ByteOrderMark mark,
                             QStringView needle, TextSearchOptions options,
                             const StreamSearchSettings& settings) {
    constexpr bool littleEndianHost = Q_BYTE_ORDER == Q_LITTLE_ENDIAN;
    switch (mark) {
    case ByteOrderMark::None:
        break;
    case ByteOrderMark::Utf16LE:
        return SearchUtf16(source, head, !littleEndianHost, UnitNeedle<char16_t>(needle, options),
                           settings);
    case ByteOrderMark::Utf16BE:
        return SearchUtf16(source, head, littleEndianHost, UnitNeedle<char16_t>(needle, options),
                           settings);
    case ByteOrderMark::Utf8:
        return SearchUtf8(source, head, UnitNeedle<char16_t>(needle, options), settings);
    }
    return SearchBytes(source, head, UnitNeedle<uint8_t>(needle, options), settings);
}

bool StreamContains(ByteSource& source, QStringView needle, TextSearchOptions options,
                    const StreamSearchSettings& settings) {
    // The mark needs up to three bytes, whatever the reads hand out; a small text is read whole
    // with them, in one read.
    constexpr qint64 kHeadBytes = 4096;
    char head[kHeadBytes];
    const qint64 wanted = std::clamp<qint64>(source.expectedSize(), 3, kHeadBytes);
    const qint64 capacity = std::min(wanted, std::max<qint64>(settings.pieceBytes, 3));
    qint64 headSize = 0;
    while (headSize < 3) {
        const qint64 got = source.read(head + headSize, capacity - headSize);
        if (got == 0)
            break;
        headSize += got;
    }
    const QByteArrayView start(head, headSize);
    const ByteOrderMark mark = DetectByteOrderMark(start);
    return StreamContainsAfterMark(source, start.sliced(ByteOrderMarkLength(mark)), mark, needle,
                                   options, settings);
}
