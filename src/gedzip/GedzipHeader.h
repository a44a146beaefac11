#pragma once

#include "GedzipArchive.h"
#include "common/HeaderInfo.h"

// The row texts of a GEDZIP archive: those of its gedcom.ged, analysed from its first bytes as
// any file named .ged is, with "GEDZIP " before the Type; or, when gedcom.ged cannot be read,
// the Type "GEDZIP (damaged)", "GEDZIP (encrypted)" or "GEDZIP (no gedcom.ged)" and "---" for
// the rest. Never fails: whatever the archive holds, it gets a Type.
HeaderInfo AnalyzeGedzipHeader(GedzipArchive& archive);

// The Type texts of an archive whose gedcom.ged cannot be read.
QString GedzipStateType(GedzipState state);
