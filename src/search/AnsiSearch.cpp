/*
 * Runs the stream search over the bytes in memory, with no byte-order mark.
 */
#include "AnsiSearch.h"

#include "StreamTextSearch.h"

bool AnsiBytesContain(QByteArrayView bytes, QStringView needle, TextSearchOptions options) {
    MemoryByteSource source(bytes);
    return StreamContainsAfterMark(source, {}, ByteOrderMark::None, needle, options);
}
