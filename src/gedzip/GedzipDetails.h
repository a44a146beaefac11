#pragma once

#include "gedcom/FileDetails.h"

#include <functional>

// The details of a GEDZIP archive at path: those of its gedcom.ged, read whole and streamed as
// any file's are, with the archive's path; archive holds them again (as gedcom.ged) with the
// media entries. When gedcom.ged cannot be read, or turns out to unpack to more or fewer bytes
// than the archive declares, stopsAt says why and archive still lists what entries there are.
// Reading ends early, as at the end of the file, once superseded says so. Raises
// FileAccessError when the archive cannot be opened, or gedcom.ged breaks off otherwise damaged
// (a checksum that fails, data that do not decompress).
FileDetails AnalyzeGedzipDetails(const QString& path, const std::function<bool()>& superseded = {});
