#include "FileUri.h"

#include "NativePath.h"

namespace {
// What a URI path may hold unescaped, as GLib's g_filename_to_uri leaves it: the unreserved
// characters, the sub-delimiters, ':', '@' and the '/' between names.
bool StaysUnescaped(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return QByteArrayView("-._~!$&'()*+,;=:@/").contains(char(c));
}
} // namespace

QByteArray FileUri(const QString& absolutePath) {
    static const char kHex[] = "0123456789ABCDEF";
    QByteArray bytes = EncodeNativePath(absolutePath);
#ifdef Q_OS_WIN
    bytes.replace('\\', '/'); // elsewhere a backslash is part of a name
#endif
    QByteArray uri("file://");
    if (!bytes.startsWith('/'))
        uri += '/'; // a drive letter: file:///C:/...
    uri.reserve(uri.size() + bytes.size() * 3);
    for (const char b : std::as_const(bytes)) {
        const auto c = static_cast<unsigned char>(b);
        if (StaysUnescaped(c)) {
            uri += b;
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 0x0F];
        }
    }
    return uri;
}

QByteArray FileUriList(const QStringList& absolutePaths) {
    QByteArray list;
    for (const QString& path : absolutePaths)
        list += FileUri(path) + "\r\n";
    return list;
}
