/*
 * Reads the start of gedcom.ged, then either analyses it as a .ged file with "GEDZIP " put before
 * its Type, or, when it cannot be read, gives a Type naming the archive's state.
 */
#include "GedzipHeader.h"

#include "gedcom/HeaderAnalyzer.h"

QString GedzipStateType(GedzipState state) {
    switch (state) {
    case GedzipState::Readable:
        break;
    case GedzipState::Damaged:
        return QStringLiteral("GEDZIP (damaged)");
    case GedzipState::Encrypted:
        return QStringLiteral("GEDZIP (encrypted)");
    case GedzipState::NoGedcom:
        return QStringLiteral("GEDZIP (no gedcom.ged)");
    }
    return QStringLiteral("GEDZIP");
}

HeaderInfo AnalyzeGedzipHeader(GedzipArchive& archive) {
    // The state is checked only after this read, since reading is what can turn it to Damaged or
    // Encrypted.
    const QByteArray start = archive.readStart(kHeaderWindowSize);
    HeaderInfo info;
    if (archive.state() != GedzipState::Readable) {
        info.Type = GedzipStateType(archive.state());
        return info;
    }
    info = AnalyzeGedcomHeaderWindow(start, QStringLiteral(".ged"));
    info.Type = QStringLiteral("GEDZIP ") + info.Type;
    return info;
}
