// Any bytes decoded as ANSEL, and as every encoding the content search may detect: the text is
// already in normalization form C, and ANSEL gives at most one code unit per byte before it.
#include "common/AnselDecoding.h"
#include "search/DecodedContent.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString ansel = DecodeAnsel(bytes);
    if (ansel != ansel.normalized(QString::NormalizationForm_C))
        std::abort();
    const DetectedEncoding detected = DetectContentEncoding(bytes);
    const QString text = DecodeAsDetected(bytes, detected);
    if (text != text.normalized(QString::NormalizationForm_C))
        std::abort();
    return 0;
}
