#include "EncodingDetection.h"

#include <cstring>

QLatin1StringView detectedEncodingKey(DetectedEncoding encoding) {
    switch (encoding) {
    case DetectedEncoding::Utf8Bom:
        return QLatin1StringView("utf-8-bom");
    case DetectedEncoding::Utf16LeBom:
        return QLatin1StringView("utf-16le-bom");
    case DetectedEncoding::Utf16BeBom:
        return QLatin1StringView("utf-16be-bom");
    case DetectedEncoding::Utf16Le:
        return QLatin1StringView("utf-16le");
    case DetectedEncoding::Utf16Be:
        return QLatin1StringView("utf-16be");
    case DetectedEncoding::Ascii:
        return QLatin1StringView("ascii");
    case DetectedEncoding::Utf8:
        return QLatin1StringView("utf-8");
    case DetectedEncoding::Ansel:
        return QLatin1StringView("ansel");
    case DetectedEncoding::EightBit:
        return QLatin1StringView("8bit");
    }
    return QLatin1StringView("8bit");
}

bool isUtf16(DetectedEncoding encoding) {
    return encoding == DetectedEncoding::Utf16LeBom || encoding == DetectedEncoding::Utf16BeBom ||
           encoding == DetectedEncoding::Utf16Le || encoding == DetectedEncoding::Utf16Be;
}

bool isAnselGraphicByte(unsigned char byte) {
    // 0xAF and 0xBB are unassigned; 0xBE, 0xBF and 0xCD to 0xCF are GEDCOM's additions; 0xC7
    // and 0xC8 are the later additions (eszett, euro) seen in exported files.
    return (byte >= 0xA1 && byte <= 0xAE) || (byte >= 0xB0 && byte <= 0xBA) ||
           (byte >= 0xBC && byte <= 0xC8) || (byte >= 0xCD && byte <= 0xCF);
}

namespace {

// What a combining mark may sit on: an ASCII letter or one of ANSEL's own letters.
bool isAnselLetter(unsigned char byte) {
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z'))
        return true;
    switch (byte) {
    case 0xA1:
    case 0xA2:
    case 0xA3:
    case 0xA4:
    case 0xA5:
    case 0xA6:
    case 0xAC:
    case 0xAD:
    case 0xB1:
    case 0xB2:
    case 0xB3:
    case 0xB4:
    case 0xB5:
    case 0xB6:
    case 0xB8:
    case 0xBA:
    case 0xBC:
    case 0xBD:
    case 0xC7:
    case 0xCD:
    case 0xCE:
    case 0xCF:
        return true;
    default:
        return false;
    }
}

constexpr std::uint64_t kEveryHighBit = 0x8080808080808080ULL;
constexpr std::uint64_t kEveryLowBit = 0x0101010101010101ULL;

// True when any of the eight bytes is over 127 or zero: only such words need a closer look.
bool wordNeedsBytes(std::uint64_t word) {
    const std::uint64_t hasZero = (word - kEveryLowBit) & ~word & kEveryHighBit;
    return ((word & kEveryHighBit) | hasZero) != 0;
}

} // namespace

void EncodingDetector::feed(const char* data, qsizetype size) {
    if (size <= 0)
        return;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    for (qsizetype i = 0; i < size && total_ + i < 3; ++i)
        start_[total_ + i] = bytes[i];

    // Plain ASCII without NULs is the common case: skip it a word at a time, unless a UTF-8
    // sequence or an ANSEL mark is still waiting for its next byte.
    qsizetype done = 0;
    while (done < size) {
        if (utf8Pending_ == 0 && !anselMarkOpen_) {
            while (size - done >= 8) {
                std::uint64_t word;
                std::memcpy(&word, bytes + done, sizeof word);
                if (wordNeedsBytes(word))
                    break;
                done += 8;
                total_ += 8;
            }
        }
        const qsizetype step = qMin<qsizetype>(8, size - done);
        feedSlow(bytes + done, step);
        done += step;
    }
}

void EncodingDetector::feedSlow(const unsigned char* bytes, qsizetype size) {
    for (qsizetype i = 0; i < size; ++i) {
        const unsigned char byte = bytes[i];
        if (byte == 0) {
            if ((total_ & 1) != 0)
                ++zerosAtOdd_;
            else
                ++zerosAtEven_;
        }
        if (byte >= 0x80)
            ++highBytes_;
        if (!utf8Broken_ && (utf8Pending_ > 0 || byte >= 0x80))
            feedUtf8(byte);
        if (!anselBroken_ && (anselMarkOpen_ || byte >= 0x80))
            feedAnsel(byte);
        ++total_;
    }
}

void EncodingDetector::feedUtf8(unsigned char byte) {
    if (utf8Pending_ > 0) {
        if (byte < utf8Low_ || byte > utf8High_) {
            utf8Broken_ = true;
            return;
        }
        --utf8Pending_;
        utf8Low_ = 0x80;
        utf8High_ = 0xBF;
        return;
    }
    // A lead byte: how many continuation bytes follow and which first one keeps the sequence
    // shortest-form, below U+110000 and outside the surrogates.
    utf8Low_ = 0x80;
    utf8High_ = 0xBF;
    if (byte >= 0xC2 && byte <= 0xDF) {
        utf8Pending_ = 1;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        utf8Pending_ = 2;
        if (byte == 0xE0)
            utf8Low_ = 0xA0;
        else if (byte == 0xED)
            utf8High_ = 0x9F;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        utf8Pending_ = 3;
        if (byte == 0xF0)
            utf8Low_ = 0x90;
        else if (byte == 0xF4)
            utf8High_ = 0x8F;
    } else {
        utf8Broken_ = true;
    }
}

void EncodingDetector::feedAnsel(unsigned char byte) {
    if (anselMarkOpen_) {
        if (isAnselCombiningMark(byte))
            return;
        anselMarkOpen_ = false;
        if (!isAnselLetter(byte))
            anselBroken_ = true;
        return;
    }
    if (isAnselCombiningMark(byte))
        anselMarkOpen_ = true;
    else if (!isAnselGraphicByte(byte))
        anselBroken_ = true;
}

bool EncodingDetector::isValidUtf8() const {
    return !utf8Broken_ && utf8Pending_ == 0;
}

DetectedEncoding EncodingDetector::result(bool anselAllowed) const {
    if (total_ >= 3 && start_[0] == 0xEF && start_[1] == 0xBB && start_[2] == 0xBF)
        return DetectedEncoding::Utf8Bom;
    if (total_ >= 2 && start_[0] == 0xFF && start_[1] == 0xFE)
        return DetectedEncoding::Utf16LeBom;
    if (total_ >= 2 && start_[0] == 0xFE && start_[1] == 0xFF)
        return DetectedEncoding::Utf16BeBom;

    // Without a mark, UTF-16 shows as zero bytes on one side of most 16-bit units: GEDCOM's
    // levels, tags and line ends are ASCII. Text without NULs never looks like this.
    const std::uint64_t units = static_cast<std::uint64_t>(total_ + 1) / 2;
    if (zerosAtOdd_ * 4 >= units && zerosAtOdd_ > 4 * zerosAtEven_ && zerosAtOdd_ > 0)
        return DetectedEncoding::Utf16Le;
    if (zerosAtEven_ * 4 >= units && zerosAtEven_ > 4 * zerosAtOdd_ && zerosAtEven_ > 0)
        return DetectedEncoding::Utf16Be;

    if (highBytes_ == 0)
        return DetectedEncoding::Ascii;
    if (isValidUtf8())
        return DetectedEncoding::Utf8;
    if (anselAllowed && !anselBroken_ && !anselMarkOpen_)
        return DetectedEncoding::Ansel;
    return DetectedEncoding::EightBit;
}
