#include "FilePathsMimeData.h"

#include "platform/FileUri.h"

namespace {
const QString kUriList = QStringLiteral("text/uri-list");

// A lone surrogate stands for a byte that is not UTF-8; text for people gets U+FFFD instead.
QString ReadableText(const QString& path) {
    QString text = path;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i; // a character beyond the first 65,536
        else if (text[i].isSurrogate())
            text[i] = QChar(QChar::ReplacementCharacter);
    }
    return text;
}
} // namespace

std::unique_ptr<QMimeData> FilePathsMimeData(const QStringList& absolutePaths) {
    auto data = std::make_unique<QMimeData>();
    QStringList lines;
    lines.reserve(absolutePaths.size());
    for (const QString& path : absolutePaths)
        lines << ReadableText(path);
    data->setText(lines.join(QLatin1Char('\n')));
    data->setData(kUriList, FileUriList(absolutePaths));
    return data;
}

QStringList FilePathsMimeTypes() {
    return {kUriList, QStringLiteral("text/plain")};
}
