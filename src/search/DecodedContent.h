#pragma once

#include "TextMatch.h"
#include "gedcom/EncodingDetection.h"
#include "platform/ByteSource.h"

#include <QByteArrayView>
#include <QString>

// The content search that reads a file as what its bytes are rather than by its mark alone:
// the bytes are detected as a whole (mark; UTF-16 without a mark; valid UTF-8; ANSEL where the
// header allows it; else Windows-1252), decoded so, and compared in Unicode normalization form
// C, so a name written composed, decomposed or with ANSEL's leading marks is the same name.

// What the bytes are, with ANSEL allowed only when their header declares ANSEL or nothing.
DetectedEncoding DetectContentEncoding(QByteArrayView bytes);

// The bytes decoded as encoding says (a mark skipped), in normalization form C.
QString DecodeAsDetected(QByteArrayView bytes, DetectedEncoding encoding);

// Whether the text of source's bytes, at most limit of them, decoded as detected, holds needle
// (both in form C) as TextContains finds it; when requiredPrefix is not empty the text must
// begin with it. Raises FileAccessError when reading fails.
bool DecodedContains(ByteSource& source, qint64 limit, QStringView needle,
                     TextSearchOptions options, QStringView requiredPrefix = {});
