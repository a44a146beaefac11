#pragma once

#include <QLatin1StringView>
#include <QtGlobal>

#include <cstdint>

// What a whole file's bytes are, told from the bytes alone.
enum class DetectedEncoding {
    Utf8Bom,
    Utf16LeBom,
    Utf16BeBom,
    Utf16Le,
    Utf16Be,
    Ascii,
    Utf8,
    Ansel,
    EightBit
};

// The stable key of each encoding ("utf-8-bom", "8bit", ...), as machine-readable output uses.
QLatin1StringView detectedEncodingKey(DetectedEncoding encoding);

// True for the encodings that are some form of UTF-16.
bool isUtf16(DetectedEncoding encoding);

// True when the byte is one of ANSEL's graphic characters above 127 (the ANSI/NISO Z39.47 set
// with the additions of GEDCOM's ANSEL table).
bool isAnselGraphicByte(unsigned char byte);

// True when the byte is one of ANSEL's combining marks (0xE0 to 0xFE); a mark comes before the
// character it sits on.
inline bool isAnselCombiningMark(unsigned char byte) {
    return byte >= 0xE0 && byte <= 0xFE;
}

// Watches a whole file's bytes, fed in order in chunks of any size (a chunk split never changes
// the answer), and says what they are. Plain byte loops: no decoding, fixed memory.
class EncodingDetector {
public:
    void feed(const char* data, qsizetype size);

    // anselAllowed: the file declares ANSEL or no character set, so ANSEL-shaped bytes may be
    // called ANSEL; otherwise such bytes are 8-bit.
    DetectedEncoding result(bool anselAllowed) const;

    // True while every byte fed so far (after a UTF-8 mark, if any) forms valid UTF-8 and no
    // sequence is left open at the end.
    bool isValidUtf8() const;

    // True when some byte fed so far is over 127.
    bool hasHighBytes() const { return highBytes_ > 0; }

private:
    void feedSlow(const unsigned char* bytes, qsizetype size);
    void feedUtf8(unsigned char byte);
    void feedAnsel(unsigned char byte);

    unsigned char start_[3] = {};
    qsizetype total_ = 0;
    std::uint64_t highBytes_ = 0;
    std::uint64_t zerosAtEven_ = 0;
    std::uint64_t zerosAtOdd_ = 0;

    // UTF-8: continuation bytes still expected and the range the next one must fall in.
    int utf8Pending_ = 0;
    unsigned char utf8Low_ = 0x80;
    unsigned char utf8High_ = 0xBF;
    bool utf8Broken_ = false;

    // ANSEL: a combining mark waits for the character it sits on.
    bool anselMarkOpen_ = false;
    bool anselBroken_ = false;
};
