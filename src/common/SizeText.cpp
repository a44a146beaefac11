#include "SizeText.h"

#include <charconv>
#include <cstring>

namespace {
constexpr qsizetype kSizeTextRoom = 40;

// Writes the text into out (kSizeTextRoom units) and returns its length: made once per found
// file, and again to see whether a row's size text is the usual one, so no string is built.
qsizetype WriteSizeKBText(qint64 bytes, char16_t* out) {
    const qint64 kilobytes = bytes / 1024 + (bytes % 1024 > 0 ? 1 : 0);
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, kilobytes).ptr;
    qsizetype size = 0;
    for (const char* c = digits; c != end; ++c)
        out[size++] = char16_t(*c);
    for (const char c : {' ', 'K', 'B'})
        out[size++] = char16_t(c);
    auto insertComma = [&](qsizetype at) {
        std::memmove(out + at + 1, out + at, std::size_t(size - at) * sizeof(char16_t));
        out[at] = u',';
        ++size;
    };
    if (size > 6)
        insertComma(size - 6);
    if (size > 10)
        insertComma(size - 10);
    return size;
}
} // namespace

QString SizeKBText(qint64 bytes) {
    char16_t text[kSizeTextRoom];
    return QString(reinterpret_cast<const QChar*>(text), WriteSizeKBText(bytes, text));
}

bool IsSizeKBText(QStringView text, qint64 bytes) {
    char16_t made[kSizeTextRoom];
    const qsizetype size = WriteSizeKBText(bytes, made);
    return text == QStringView(made, size);
}
