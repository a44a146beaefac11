#pragma once

#include <QtGlobal>
#include <array>

// How much of a file's start the walk reads in one go.
constexpr qint64 kStartReadCapacity = 4096;

// What opening one file of a folder and reading its start gave.
struct StartRead {
    int openError = 0;    // the errno value of a failed open; 0 when it opened
    bool regular = false; // a regular file: size, lastWriteMs and the bytes are valid
    bool folder = false;  // opened, but a folder (else some other kind of entry)
    qint64 size = 0;
    qint64 lastWriteMs = 0; // milliseconds since 1970-01-01 UTC
    qint64 got = 0;         // bytes read; a failed read counts as none
    // A file on one of the kernel's own file systems (OnPseudoFileSystem): never opened, its
    // start counts as empty, and nothing else of it is read either.
    bool onPseudoFileSystem = false;
    std::array<char, kStartReadCapacity> bytes;
};

#ifndef Q_OS_WIN
// Opens name relative to the folder descriptor (following a link), tells what it is and reads
// the start of a regular file, as DirectoryListing::openAndReadStart does. Only a regular file
// is read, as its open descriptor tells, and it is opened without blocking. Unless
// listedAsFile (the folder's listing called it a regular file, so it lies on the folder's own
// file system), where it lies is looked at first without opening it: a file on a pseudo file
// system is not opened (out.onPseudoFileSystem).
void ReadStartAt(int folderHandle, const char* name, StartRead& out, bool listedAsFile);
// The steps of ReadStartAt, for readers that order them otherwise. OpenForStartRead clears out
// and opens name (the descriptor, or -1 with openError set, or -1 for a file on a pseudo file
// system with its status filled in); ReadWindowOf reads the start into out.bytes (a failed read
// counts as none); TakeStatusOf fills the kind, size and date from fstat (left as cleared when
// fstat fails).
int OpenForStartRead(int folderHandle, const char* name, StartRead& out, bool listedAsFile);
// The steps of ReadStartAt after the open: status, then the start of a regular file; closes fd.
void ReadOpenedStart(int fd, StartRead& out);
void ReadWindowOf(int fd, StartRead& out);
void TakeStatusOf(int fd, StartRead& out);
// The flags every open of a file to examine uses.
int StartReadOpenFlags();
// Closes a file opened for its start.
void CloseStartFile(int fd);
// Fills out from a file's status and, for a regular file, marks it readable.
void TakeFileStatus(qint64 size, qint64 lastWriteMs, unsigned mode, StartRead& out);
#endif
