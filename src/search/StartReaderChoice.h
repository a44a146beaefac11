#pragma once

#include "StartReaders.h"

#include <memory>

// The reader for wanted: Auto is the read-ahead thread pool where there is one (not on Windows
// yet, which reads sequentially).
std::unique_ptr<StartReader> MakeStartReader(IoBackEnd wanted);
