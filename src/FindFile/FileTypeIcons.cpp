#include "FileTypeIcons.h"

namespace {
// What the type of a name depends on: everything from its first dot (so "x.tar.gz" is told
// from "x.gz"), letter case kept ("*.C" is not "*.c"). A name without a suffix stands for
// itself ("Makefile"); the '/' no file name holds keeps it apart from any suffix.
QString SuffixKey(const QString& name) {
    const qsizetype dot = name.indexOf(QLatin1Char('.'), 1);
    return dot > 0 ? name.mid(dot) : QLatin1Char('/') + name;
}
} // namespace

QIcon FileTypeIcons::iconForName(const QString& name) {
    const QString key = SuffixKey(name);
    auto type = m_typeOfSuffix.constFind(key);
    if (type == m_typeOfSuffix.constEnd()) {
        ++m_typeLookups;
        type = m_typeOfSuffix.insert(
            key, m_types.mimeTypeForFile(name, QMimeDatabase::MatchExtension).name());
    }
    auto icon = m_iconOfType.constFind(*type);
    if (icon == m_iconOfType.constEnd()) {
        ++m_iconLookups;
        const QMimeType mime = m_types.mimeTypeForName(*type);
        icon = m_iconOfType.insert(
            *type, QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName())));
    }
    return *icon;
}
