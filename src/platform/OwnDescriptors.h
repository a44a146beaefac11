#pragma once

#include <vector>

// Descriptor tables of their own for the threads that read files' starts. Threads of one process
// share one table: every open takes its lock and every call on a descriptor counts a reference
// on it, so two threads opening files at once slow each other down in the kernel. A reader thread
// with a table of its own fetches the folders it reads in from the process's table instead.
// Linux only (pidfd_open, pidfd_getfd, unshare); elsewhere, or when the system refuses any of
// them (an old kernel, seccomp in a container), it is not usable and threads keep sharing.
class ProcessDescriptors {
public:
    // Made on the thread whose table holds the folders' descriptors, before any reader thread
    // takes a table of its own.
    ProcessDescriptors();
    ~ProcessDescriptors();
    ProcessDescriptors(const ProcessDescriptors&) = delete;
    ProcessDescriptors& operator=(const ProcessDescriptors&) = delete;

    bool usable() const { return m_process >= 0; }
    // Gives the calling thread a table of its own that holds only the descriptors in keep (and
    // what fetch needs): the copies of everything else open in the process are closed, so that
    // this thread keeps no file, pipe or socket open behind the process's back. False when the
    // system refuses; the thread then shares the process's table as before.
    bool takeOwnTable(const std::vector<int>& keep) const;
    // A descriptor in the calling thread's own table for the same open file as descriptor fd of
    // the table this was made on; -1 (errno set) when that fails.
    int fetch(int fd) const;

private:
    int m_process = -1; // a pidfd of this process
};
