/*
 * Picks the StartReader back end, ignoring the request on Windows.
 */
#include "StartReaderChoice.h"

#include "SequentialStartReader.h"

#ifndef Q_OS_WIN
#include "ReadAheadStartReader.h"
#endif

std::unique_ptr<StartReader> MakeStartReader(IoBackEnd wanted) {
#ifdef Q_OS_WIN
    Q_UNUSED(wanted);
    return std::make_unique<SequentialStartReader>();
#else
    if (wanted == IoBackEnd::Sequential)
        return std::make_unique<SequentialStartReader>();
    // Any value but Sequential, Auto and Threads alike, goes to MakeReadAheadStartReader.
    return MakeReadAheadStartReader();
#endif
}
