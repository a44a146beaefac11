/*
 * Reads at most the first kWholeTextReadLimit bytes of a file, by path or from an open folder, and
 * decodes them through DecodeByMark.
 */
#include "WholeText.h"

#include "common/TextDecoding.h"
#include "platform/NativeFile.h"

QString ReadWholeText(const QString& path) {
    return DecodeByMark(ReadFileUpTo(path, kWholeTextReadLimit));
}

QString ReadWholeText(const DirectoryListing& folder, const QString& name) {
    return DecodeByMark(folder.readFile(name, kWholeTextReadLimit));
}
