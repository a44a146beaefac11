// The header analysis on an arbitrary window of up to 4096 bytes, with each kind of extension;
// and a good header after the UTF-8 mark stays recognised whatever bytes follow it.
#include "gedcom/HeaderAnalyzer.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    static const QString extensions[] = {QStringLiteral(".ged"), QStringLiteral(".GED"),
                                         QStringLiteral(".tvx"), QStringLiteral(".txt"), QString()};
    const QString& extension = extensions[data[0] % 5];
    const QByteArrayView window(reinterpret_cast<const char*>(data + 1),
                                qMin<qsizetype>(qsizetype(size - 1), kHeaderWindowSize));
    const HeaderInfo info = AnalyzeGedcomHeaderWindow(window, extension);
    if (info.Type.isEmpty() || info.BOM.isEmpty())
        std::abort(); // both always hold a text

    QByteArray marked = QByteArrayLiteral("\xEF\xBB\xBF"
                                          "0 HEAD\r\n1 GEDC\r\n2 VERS 5.5.1\r\n");
    marked += QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size));
    marked.truncate(kHeaderWindowSize);
    if (AnalyzeGedcomHeaderWindow(marked, extension).Type == NothingFoundType())
        std::abort();
    return 0;
}
