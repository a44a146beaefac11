#pragma once

#include "common/SearchCriteria.h"
#include "rows/RowFormat.h"
#include "search/StartReaders.h"

// What a folder search of the command line is asked to do.
struct ScanOptions {
    SearchCriteria criteria;
    RowFormat format = RowFormat::Tsv;
    IoBackEnd io = IoBackEnd::Auto; // a diagnostic choice; the window always takes Auto
};
