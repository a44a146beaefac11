#include "OwnDescriptors.h"

#include <QtGlobal>
#include <algorithm>
#include <cerrno>

#ifdef __linux__
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#if defined(__linux__) && defined(SYS_pidfd_open) && defined(SYS_pidfd_getfd)
ProcessDescriptors::ProcessDescriptors() {
    const int process = int(::syscall(SYS_pidfd_open, ::getpid(), 0));
    if (process < 0)
        return;
    // Fetching may be refused even when the handle is not (seccomp): tried once here.
    const int probe = int(::syscall(SYS_pidfd_getfd, process, process, 0));
    if (probe < 0) {
        ::close(process);
        return;
    }
    ::close(probe);
    m_process = process;
}

ProcessDescriptors::~ProcessDescriptors() {
    if (m_process >= 0)
        ::close(m_process);
}

bool ProcessDescriptors::takeOwnTable(const std::vector<int>& keep) const {
    if (m_process < 0 || ::unshare(CLONE_FILES) != 0)
        return false;
    std::vector<int> kept = keep;
    kept.push_back(m_process);
    std::sort(kept.begin(), kept.end());
#ifdef SYS_close_range
    // Standard input, output and error stay, as anything else on this thread may still use them.
    unsigned from = 3;
    for (const int fd : kept) {
        if (fd < 0 || unsigned(fd) < from)
            continue;
        if (unsigned(fd) > from)
            ::syscall(SYS_close_range, from, unsigned(fd) - 1, 0u);
        from = unsigned(fd) + 1;
    }
    // Without close_range (before Linux 5.9) the copies stay open until the thread ends.
    ::syscall(SYS_close_range, from, ~0u, 0u);
#endif
    return true;
}

int ProcessDescriptors::fetch(int fd) const {
    if (m_process < 0) {
        errno = EBADF;
        return -1;
    }
    return int(::syscall(SYS_pidfd_getfd, m_process, fd, 0));
}
#else
ProcessDescriptors::ProcessDescriptors() = default;
ProcessDescriptors::~ProcessDescriptors() = default;

bool ProcessDescriptors::takeOwnTable(const std::vector<int>& keep) const {
    Q_UNUSED(keep);
    return false;
}

int ProcessDescriptors::fetch(int fd) const {
    Q_UNUSED(fd);
    errno = EBADF;
    return -1;
}
#endif
