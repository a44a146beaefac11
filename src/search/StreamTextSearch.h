#pragma once

#include "TextMatch.h"
#include "common/TextDecoding.h"
#include "platform/ByteSource.h"

#include <QStringView>

// Bytes asked for per read while searching a file: large enough that system calls cost little,
// small enough to stay in the processor's cache.
constexpr qint64 kContentPieceBytes = 256 * 1024;

struct StreamSearchSettings {
    qint64 pieceBytes = kContentPieceBytes;
    // When not empty, the text must begin with it (ASCII) or nothing matches.
    QStringView requiredPrefix;
};

// Whether the text of source's bytes, decoded by their byte-order mark as ReadWholeText decodes
// them, holds needle as TextContains finds it. Reads piece by piece into buffers reused for the
// whole text and stops at the first match or the text-ending NUL.
bool StreamContains(ByteSource& source, QStringView needle, TextSearchOptions options,
                    const StreamSearchSettings& settings = {});

// The same for bytes that follow a mark already read: head (bytes already read after the mark)
// then the rest of source, in the mark's encoding (Windows-1252 for none).
bool StreamContainsAfterMark(ByteSource& source, QByteArrayView head, ByteOrderMark mark,
                             QStringView needle, TextSearchOptions options,
                             const StreamSearchSettings& settings = {});
