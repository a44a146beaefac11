// Any text normalized to form C in pieces, whatever the piece size, is the text Qt normalizes
// whole: the cuts fall only where no character can combine across them.
#include "common/Normalization.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    // The first byte picks the piece size, down to a single code unit.
    const qsizetype pieceUnits = 1 + data[0] % 64;
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if (NormalizedNfc(text, pieceUnits) != text.normalized(QString::NormalizationForm_C))
        std::abort();
    return 0;
}
