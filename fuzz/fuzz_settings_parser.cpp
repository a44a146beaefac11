// The settings file parser on arbitrary bytes: a file is written back exactly as it was read,
// and a value written into it, whatever it holds, reads back the same.
#include "platform/IniDocument.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    IniDocument doc = IniDocument::parse(bytes);
    if (doc.serialize() != bytes)
        std::abort(); // nothing read may be lost or changed
    QString value = QString::fromUtf8(bytes);
    if (size >= 2)
        value += QChar(char16_t(data[0] | (data[1] << 8))); // lone surrogates and controls too
    for (const QString& name : {QStringLiteral("LookIn1"), QStringLiteral("LookIn2")}) {
        doc.write(QStringLiteral("FindFiles"), name, value);
        const QByteArray written = doc.serialize();
        const IniDocument again = IniDocument::parse(written);
        QString back;
        if (!again.read(QStringLiteral("FindFiles"), name, back) || back != value)
            std::abort();
        if (again.serialize() != written)
            std::abort();
    }
    return 0;
}
