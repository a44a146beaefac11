#pragma once

// A tiny FUSE file system, served by a thread of the test process itself that speaks the
// kernel's protocol on /dev/fuse, to see what happens on a hung share: its files list and stat
// as usual, but a read of one never returns (or opening one is refused) until the connection is
// aborted. Mounting needs root; without it `mounted()` is false and `skipReason()` says why.
//
// A reader blocked here cannot be killed while the connection lives: a killed reader waits
// uninterruptibly for its answer, and since the serving thread belongs to the same process, the
// descriptor that could end the connection is only closed once every thread has gone, so the
// process would never finish dying. Hence:
//  - declare every thread that reads from the mount (a std::jthread) before the fixture, so that
//    the fixture has aborted the connection by the time the thread is joined;
//  - the fixture aborts its live connections (and detaches its mounts) when the process gets
//    SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTERM, SIGINT, SIGHUP or SIGQUIT, then passes the
//    signal on to the handler that was there before;
//  - when a thread of this process is stuck in a read here with SIGTERM, SIGINT, SIGHUP,
//    SIGQUIT, SIGABRT, SIGSTOP or SIGTSTP pending (a debugger attaching sends SIGSTOP, and
//    QtTest attaches gdb on a crash or a timeout), the fixture aborts the connection itself;
//  - SIGKILL cannot be seen coming: echo 1 > /sys/fs/fuse/connections/N/abort, with the fuse
//    control file system mounted there, frees a process killed that way;
//  - a child made with fork() and no exec must close its copy of the /dev/fuse descriptor
//    (close_range), or aborting without that control file system does not end the connection.

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#ifdef Q_OS_LINUX

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <initializer_list>
#include <linux/fuse.h>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace stuck_file_system_detail {

// What a signal handler needs to end one live connection: plain data and atomics only.
struct Lifeline {
    std::atomic<bool> taken{false};
    std::atomic<bool> armed{false};
    std::atomic<int> fuseFd{-1};
    std::atomic<int> wakeFd{-1};
    char abortPath[96] = {};
    char mountPath[1024] = {}; // empty when too long to keep here
};

inline Lifeline lifelines[16];
inline struct sigaction previousActions[NSIG];
inline std::once_flag handlersInstalled;
inline constexpr int fatalSignals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL,
                                       SIGTERM, SIGINT,  SIGHUP, SIGQUIT};

// Async-signal-safe. Writing the control file ends the connection at once; without it, the
// connection ends when the last reference to its descriptor goes, which closing ours and waking
// the serving thread out of its poll brings about. The mount is detached too, so that a dying
// test leaves no dead mount behind.
inline void abortLiveConnections() {
    for (Lifeline& line : lifelines) {
        if (!line.armed.load(std::memory_order_acquire))
            continue;
        if (line.abortPath[0] != '\0') {
            const int control = ::open(line.abortPath, O_WRONLY | O_CLOEXEC);
            if (control >= 0) {
                [[maybe_unused]] const ssize_t written = ::write(control, "1", 1);
                ::close(control);
            }
        }
        const int fuseFd = line.fuseFd.exchange(-1);
        if (fuseFd >= 0)
            ::close(fuseFd);
        const int wakeFd = line.wakeFd.load();
        if (wakeFd >= 0) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const ssize_t written = ::write(wakeFd, &one, sizeof one);
        }
        if (line.mountPath[0] != '\0')
            ::umount2(line.mountPath, MNT_DETACH);
    }
}

// Hands the signal on as if this handler had never been there: the previous action is put back
// first (or the default, when it asked to be reset once run), since a handler that raises its
// signal again expects to be gone by then.
inline void onFatalSignal(int signal, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    abortLiveConnections();
    const struct sigaction previous = previousActions[signal];
    struct sigaction restored = previous;
    if ((previous.sa_flags & SA_RESETHAND) != 0) {
        restored = {};
        restored.sa_handler = SIG_DFL;
        sigemptyset(&restored.sa_mask);
    }
    ::sigaction(signal, &restored, nullptr);
    errno = savedErrno;
    if ((previous.sa_flags & SA_SIGINFO) != 0) {
        if (previous.sa_sigaction != nullptr)
            previous.sa_sigaction(signal, info, context);
    } else if (previous.sa_handler == SIG_DFL) {
        ::raise(signal); // blocked while in here: delivered, with its default action, on return
    } else if (previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signal);
    }
}

inline void installFatalSignalHandlers() {
    std::call_once(handlersInstalled, [] {
        for (const int signal : fatalSignals) {
            struct sigaction current {};
            if (::sigaction(signal, nullptr, &current) != 0)
                continue;
            if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_IGN)
                continue; // an ignored signal ends nothing, so nothing needs freeing
            previousActions[signal] = current;
            struct sigaction mine {};
            mine.sa_sigaction = &onFatalSignal;
            mine.sa_flags = SA_SIGINFO | SA_ONSTACK;
            sigemptyset(&mine.sa_mask);
            ::sigaction(signal, &mine, nullptr);
        }
    });
}

} // namespace stuck_file_system_detail

class StuckFileSystem {
public:
    enum class Behaviour {
        ReadsNeverAnswer, // opens succeed; every read is taken and never answered
        OpenRefused       // every open of a file fails with EACCES
    };

    static constexpr qint64 modifiedSecsSinceEpoch = 1700000000; // every entry's mtime

    // Mounts at `mountPoint` (an existing empty folder) a root folder holding regular files with
    // these names, each claiming `size` bytes, mode 0644. Names that the kernel would reject in
    // a listing (empty, ".", "..", holding '/') are left out.
    StuckFileSystem(const QString& mountPoint, const QStringList& fileNames, Behaviour behaviour,
                    qint64 size = 4096)
        : m_mountPoint(QFileInfo(mountPoint).absoluteFilePath()), m_behaviour(behaviour),
          m_size(std::max<qint64>(size, 0)) {
        for (const QString& name : fileNames) {
            const QByteArray encoded = QFile::encodeName(name);
            if (encoded.isEmpty() || encoded == "." || encoded == ".." || encoded.contains('/') ||
                encoded.size() > 255)
                continue;
            m_names.push_back(encoded.toStdString());
        }
        mount();
    }

    // Aborts the connection, so that every blocked reader returns with an error, unmounts and
    // ends the serving thread.
    ~StuckFileSystem() {
        abort();
        unmount();
        if (m_ownsSharedLifeline) {
            m_lifeline->wakeFd.store(-1);
            m_lifeline->taken.store(false, std::memory_order_release);
        }
        const int wakeFd = std::exchange(m_wakeFd, -1);
        if (wakeFd >= 0)
            ::close(wakeFd);
    }

    StuckFileSystem(const StuckFileSystem&) = delete;
    StuckFileSystem& operator=(const StuckFileSystem&) = delete;

    // False when mounting failed: then skipReason() says why.
    bool mounted() const { return m_mounted; }
    QString skipReason() const { return m_skipReason; }
    QString mountPoint() const { return m_mountPoint; }

    // READ requests taken and never answered so far; aborting does not lower it.
    int readsWaiting() const { return m_readsWaiting.load(); }
    // Requests to interrupt a read, which the kernel sends when the reader gets a signal; left
    // unanswered, so the reader goes on waiting.
    int interruptsIgnored() const { return m_interruptsIgnored.load(); }

    // Aborts the connection now, as the destructor does: every blocked reader returns, and
    // everything later tried on the mount fails with ENOTCONN until it is unmounted.
    void abort() {
        const std::lock_guard<std::mutex> guard(m_abortMutex);
        if (m_aborted)
            return;
        m_aborted = true;
        writeAbortFile();
        // After a successful write the thread has already seen the connection end; otherwise
        // it stops on this, and closing the descriptor then ends the connection.
        wakeServingThread();
        if (m_thread.joinable())
            m_thread.join();
        m_lifeline->armed.store(false, std::memory_order_release);
        const int fuseFd = m_lifeline->fuseFd.exchange(-1);
        if (fuseFd >= 0)
            ::close(fuseFd);
    }

private:
    using Lifeline = stuck_file_system_detail::Lifeline;
    enum class InitState { Pending, Answered, Failed };
    static constexpr std::uint64_t firstFileNode = FUSE_ROOT_ID + 1;
    static constexpr std::uint32_t blockSize = 4096;
    static constexpr std::size_t requestBufferSize = 128 * 1024; // >= max_write + headers

    void mount() {
        if (::geteuid() != 0) {
            m_skipReason = QStringLiteral("not root: mounting a FUSE file system needs it");
            return;
        }
        m_fuseFd = ::open("/dev/fuse", O_RDWR | O_CLOEXEC | O_NONBLOCK);
        if (m_fuseFd < 0) {
            m_skipReason = errno == ENOENT ? QStringLiteral("/dev/fuse is missing")
                                           : QStringLiteral("/dev/fuse: ") + errorText(errno);
            return;
        }
        m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (m_wakeFd < 0) {
            m_skipReason = QStringLiteral("eventfd: ") + errorText(errno);
            ::close(std::exchange(m_fuseFd, -1));
            return;
        }
        const QByteArray options = "fd=" + QByteArray::number(m_fuseFd) +
                                   ",rootmode=40000,user_id=" + QByteArray::number(::getuid()) +
                                   ",group_id=" + QByteArray::number(::getgid()) + ",allow_other";
        const QByteArray where = QFile::encodeName(m_mountPoint);
        if (::mount("quendal-stuck", where.constData(), "fuse.quendal-stuck", MS_NOSUID | MS_NODEV,
                    options.constData()) != 0) {
            m_skipReason = QStringLiteral("mount: ") + errorText(errno);
            ::close(std::exchange(m_fuseFd, -1));
            return;
        }
        m_mountedHere = true;
        findAbortPath(where);
        claimLifeline();
        stuck_file_system_detail::installFatalSignalHandlers();
        m_thread = std::thread([this] { serve(); });

        // The kernel sent INIT when mounting; nothing on the mount works before it is answered.
        InitState state = InitState::Pending;
        {
            std::unique_lock<std::mutex> lock(m_initMutex);
            m_initChanged.wait_for(lock, std::chrono::seconds(30),
                                   [this] { return m_initState != InitState::Pending; });
            state = m_initState;
        }
        if (state != InitState::Answered) {
            m_skipReason = m_initFailure.isEmpty()
                               ? QStringLiteral("the kernel never sent INIT on the new mount")
                               : m_initFailure;
            abort();
            unmount();
            return;
        }
        m_mounted = true;
    }

    void unmount() {
        if (!m_mountedHere)
            return;
        m_mountedHere = false;
        ::umount2(QFile::encodeName(m_mountPoint).constData(), MNT_DETACH);
    }

    // The control folder of a connection is named after the mount's device number. Asking for
    // no attribute at all leaves the file system out of it, so this works before INIT.
    void findAbortPath(const QByteArray& where) {
        struct statx about {};
        if (::statx(AT_FDCWD, where.constData(), AT_STATX_DONT_SYNC, 0, &about) != 0)
            return;
        const unsigned connection = (about.stx_dev_major << 20) | about.stx_dev_minor;
        char path[sizeof(Lifeline::abortPath)];
        std::snprintf(path, sizeof path, "/sys/fs/fuse/connections/%u/abort", connection);
        if (::access(path, W_OK) != 0)
            return; // the fuse control file system is not mounted: closing /dev/fuse does it
        m_abortPath = path;
    }

    void claimLifeline() {
        for (Lifeline& line : stuck_file_system_detail::lifelines) {
            bool expected = false;
            if (line.taken.compare_exchange_strong(expected, true)) {
                m_lifeline = &line;
                m_ownsSharedLifeline = true;
                break;
            }
        }
        std::snprintf(m_lifeline->abortPath, sizeof m_lifeline->abortPath, "%s",
                      m_abortPath.c_str());
        const QByteArray where = QFile::encodeName(m_mountPoint);
        const bool fits = where.size() < qsizetype(sizeof m_lifeline->mountPath);
        std::snprintf(m_lifeline->mountPath, sizeof m_lifeline->mountPath, "%s",
                      fits ? where.constData() : "");
        m_lifeline->fuseFd.store(m_fuseFd);
        m_lifeline->wakeFd.store(m_wakeFd);
        m_lifeline->armed.store(true, std::memory_order_release);
    }

    // True when the control file took the abort.
    bool writeAbortFile() const {
        if (m_abortPath.empty())
            return false;
        const int control = ::open(m_abortPath.c_str(), O_WRONLY | O_CLOEXEC);
        if (control < 0)
            return false;
        const bool written = ::write(control, "1", 1) == 1;
        ::close(control);
        return written;
    }

    void wakeServingThread() {
        if (m_wakeFd < 0)
            return;
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof one);
    }

    void finishInit(InitState state, const QString& failure = QString()) {
        {
            const std::lock_guard<std::mutex> lock(m_initMutex);
            if (m_initState != InitState::Pending)
                return;
            m_initState = state;
            m_initFailure = failure;
        }
        m_initChanged.notify_all();
    }

    // Runs until the connection ends (reading /dev/fuse then fails with ENODEV) or until woken.
    void serve() {
        std::vector<char> buffer(requestBufferSize);
        for (;;) {
            pollfd watched[2] = {{m_fuseFd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
            const int patience = m_ownReaders.empty() ? -1 : 200; // ms
            if (::poll(watched, 2, patience) < 0 && errno != EINTR)
                break;
            if (!m_ownReaders.empty() && anOwnReaderMustGo() && letGo())
                break;
            if (watched[0].revents != 0) {
                const ssize_t got = ::read(m_fuseFd, buffer.data(), buffer.size());
                if (got > 0)
                    handle(buffer.data(), static_cast<std::size_t>(got));
                else if (got == 0)
                    break;
                // EAGAIN: taken back before we read it; ENOENT: interrupted before we read it
                else if (errno != EINTR && errno != EAGAIN && errno != ENOENT)
                    break; // ENODEV (or ECONNABORTED): the connection was aborted or unmounted
            }
            if (watched[1].revents != 0)
                break;
        }
        finishInit(InitState::Failed, QStringLiteral("the connection ended before INIT"));
    }

    // A thread of this very process stuck in a read here can neither stop nor exit: a pending
    // SIGTERM waits behind the read for ever, and so does a debugger attaching to dump stacks,
    // as QtTest does on a crash or a timeout. Seeing such a signal pending for one of them, the
    // connection is let go.
    static constexpr std::uint64_t endingSignals() {
        std::uint64_t mask = 0;
        for (const int signal :
             {SIGHUP, SIGINT, SIGQUIT, SIGABRT, SIGKILL, SIGTERM, SIGSTOP, SIGTSTP})
            mask |= std::uint64_t(1) << (signal - 1);
        return mask;
    }

    static std::uint64_t pendingSignals(const char* statusPath, const char* field) {
        const int fd = ::open(statusPath, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return 0;
        char text[8192];
        const ssize_t got = ::read(fd, text, sizeof text - 1);
        ::close(fd);
        if (got <= 0)
            return 0;
        text[got] = '\0';
        const char* at = std::strstr(text, field);
        return at == nullptr ? 0 : std::strtoull(at + std::strlen(field), nullptr, 16);
    }

    bool anOwnReaderMustGo() const {
        std::uint64_t pending = pendingSignals("/proc/self/status", "\nShdPnd:");
        for (const std::uint32_t thread : m_ownReaders) {
            char path[64];
            std::snprintf(path, sizeof path, "/proc/self/task/%u/status", thread);
            pending |= pendingSignals(path, "\nSigPnd:");
        }
        return (pending & endingSignals()) != 0;
    }

    static bool isThreadOfThisProcess(std::uint32_t thread) {
        char path[64];
        std::snprintf(path, sizeof path, "/proc/self/task/%u", thread);
        return thread != 0 && ::access(path, F_OK) == 0;
    }

    // Aborts from the serving thread itself. True when the descriptor had to be closed for it,
    // which ends the serving too.
    bool letGo() {
        m_ownReaders.clear();
        if (writeAbortFile())
            return false; // the next read fails with ENODEV
        const int fuseFd = m_lifeline->fuseFd.exchange(-1);
        if (fuseFd >= 0)
            ::close(fuseFd); // not in use by any call now, so this was the last reference
        return true;
    }

    void handle(const char* data, std::size_t size) {
        fuse_in_header in{};
        if (size < sizeof in)
            return;
        std::memcpy(&in, data, sizeof in);
        if (in.len < sizeof in)
            return;
        const char* argument = data + sizeof in;
        const std::size_t argumentSize = std::min<std::size_t>(size, in.len) - sizeof in;
        switch (in.opcode) {
        case FUSE_INIT:
            return init(in, argument, argumentSize);
        case FUSE_LOOKUP:
            return lookup(in, argument, argumentSize);
        case FUSE_GETATTR:
            return getattr(in);
        case FUSE_OPENDIR:
            return openDirectory(in);
        case FUSE_READDIR:
            return readDirectory(in, argument, argumentSize);
        case FUSE_OPEN:
            return open(in, argument, argumentSize);
        case FUSE_READ:
            if (m_behaviour == Behaviour::ReadsNeverAnswer) {
                ++m_readsWaiting; // the reader waits until the connection is aborted
                if (isThreadOfThisProcess(in.pid))
                    m_ownReaders.push_back(in.pid);
                return;
            }
            reply(in.unique, -EIO); // no file is ever open then
            return;
        case FUSE_STATFS:
            return statfs(in);
        case FUSE_ACCESS:
            reply(in.unique, knownNode(in.nodeid) ? 0 : -ENOENT);
            return;
        case FUSE_RELEASEDIR:
        case FUSE_FLUSH:
        case FUSE_RELEASE:
        case FUSE_DESTROY:
            reply(in.unique, 0);
            return;
        case FUSE_INTERRUPT:
            ++m_interruptsIgnored; // answering would let the interrupted read return
            return;
        case FUSE_FORGET:
        case FUSE_BATCH_FORGET:
            return; // never answered; nothing is kept per lookup
        case FUSE_GETXATTR:
        case FUSE_LISTXATTR:
        default:
            reply(in.unique, -ENOSYS); // the kernel stops asking for what it learns is missing
            return;
        }
    }

    void init(const fuse_in_header& in, const char* argument, std::size_t argumentSize) {
        fuse_init_in request{};
        std::memcpy(&request, argument, std::min(argumentSize, sizeof request));
        if (request.major != FUSE_KERNEL_VERSION) {
            reply(in.unique, -EPROTO);
            finishInit(InitState::Failed, QStringLiteral("the kernel speaks FUSE %1.%2, not %3")
                                              .arg(request.major)
                                              .arg(request.minor)
                                              .arg(FUSE_KERNEL_VERSION));
            return;
        }
        fuse_init_out out{};
        out.major = FUSE_KERNEL_VERSION;
        out.minor = std::min<std::uint32_t>(request.minor, FUSE_KERNEL_MINOR_VERSION);
        out.max_readahead = request.max_readahead;
        out.flags = 0; // nothing asked for: no readdirplus, nothing asynchronous, no locks
        out.max_background = 16;
        out.congestion_threshold = 12;
        out.max_write = 4096;
        out.time_gran = 1;
        const std::size_t outSize = out.minor < 5    ? FUSE_COMPAT_INIT_OUT_SIZE
                                    : out.minor < 23 ? FUSE_COMPAT_22_INIT_OUT_SIZE
                                                     : sizeof out;
        if (reply(in.unique, 0, &out, outSize))
            finishInit(InitState::Answered);
        else
            finishInit(InitState::Failed, QStringLiteral("answering INIT: ") + errorText(errno));
    }

    void lookup(const fuse_in_header& in, const char* argument, std::size_t argumentSize) {
        const std::string name(argument, ::strnlen(argument, argumentSize));
        if (in.nodeid == FUSE_ROOT_ID) {
            for (std::size_t index = 0; index < m_names.size(); ++index) {
                if (m_names[index] != name)
                    continue;
                fuse_entry_out out{};
                out.nodeid = firstFileNode + index;
                out.generation = 1;
                out.attr = attributes(out.nodeid); // no timeouts: every look asks again
                replyWith(in.unique, out);
                return;
            }
        }
        reply(in.unique, -ENOENT);
    }

    void getattr(const fuse_in_header& in) {
        if (!knownNode(in.nodeid)) {
            reply(in.unique, -ENOENT);
            return;
        }
        fuse_attr_out out{};
        out.attr = attributes(in.nodeid);
        replyWith(in.unique, out);
    }

    void openDirectory(const fuse_in_header& in) {
        if (in.nodeid != FUSE_ROOT_ID) {
            reply(in.unique, knownNode(in.nodeid) ? -ENOTDIR : -ENOENT);
            return;
        }
        fuse_open_out out{};
        out.fh = m_nextHandle++;
        replyWith(in.unique, out);
    }

    // Entry i of the listing is ".", "..", then the files; each record's offset names the next.
    void readDirectory(const fuse_in_header& in, const char* argument, std::size_t argumentSize) {
        if (in.nodeid != FUSE_ROOT_ID) {
            reply(in.unique, -ENOTDIR);
            return;
        }
        fuse_read_in request{};
        std::memcpy(&request, argument, std::min(argumentSize, sizeof request));
        std::string out;
        const std::uint64_t entries = 2 + m_names.size();
        for (std::uint64_t index = request.offset; index < entries; ++index) {
            const std::string& name = index == 0   ? dot()
                                      : index == 1 ? dotDot()
                                                   : m_names[static_cast<std::size_t>(index - 2)];
            const std::size_t recordSize = FUSE_DIRENT_ALIGN(FUSE_NAME_OFFSET + name.size());
            if (out.size() + recordSize > request.size)
                break;
            fuse_dirent entry{};
            entry.ino = index < 2 ? FUSE_ROOT_ID : firstFileNode + index - 2;
            entry.off = index + 1;
            entry.namelen = static_cast<std::uint32_t>(name.size());
            entry.type = index < 2 ? DT_DIR : DT_REG;
            const std::size_t at = out.size();
            out.resize(at + recordSize, '\0');
            std::memcpy(&out[at], &entry, FUSE_NAME_OFFSET);
            std::memcpy(&out[at + FUSE_NAME_OFFSET], name.data(), name.size());
        }
        reply(in.unique, 0, out.data(), out.size());
    }

    void open(const fuse_in_header& in, const char* argument, std::size_t argumentSize) {
        if (!isFile(in.nodeid)) {
            reply(in.unique, in.nodeid == FUSE_ROOT_ID ? -EISDIR : -ENOENT);
            return;
        }
        if (m_behaviour == Behaviour::OpenRefused) {
            reply(in.unique, -EACCES);
            return;
        }
        fuse_open_in request{};
        std::memcpy(&request, argument, std::min(argumentSize, sizeof request));
        if ((request.flags & O_ACCMODE) != O_RDONLY) {
            reply(in.unique, -EROFS);
            return;
        }
        fuse_open_out out{};
        out.fh = m_nextHandle++;
        // Past the page cache, each read() of a caller is one READ request of its own, and
        // a blocked reader holds no page lock that would hold up others.
        out.open_flags = FOPEN_DIRECT_IO;
        replyWith(in.unique, out);
    }

    void statfs(const fuse_in_header& in) {
        fuse_statfs_out out{};
        const std::uint64_t bytes = static_cast<std::uint64_t>(m_size) * m_names.size();
        out.st.blocks = std::max<std::uint64_t>(1, (bytes + blockSize - 1) / blockSize);
        out.st.bfree = 0;
        out.st.bavail = 0;
        out.st.files = 1 + m_names.size();
        out.st.ffree = 0;
        out.st.bsize = blockSize;
        out.st.frsize = blockSize;
        out.st.namelen = 255;
        replyWith(in.unique, out);
    }

    fuse_attr attributes(std::uint64_t node) const {
        fuse_attr attr{};
        attr.ino = node;
        attr.atime = attr.mtime = attr.ctime = modifiedSecsSinceEpoch;
        attr.uid = ::getuid();
        attr.gid = ::getgid();
        attr.blksize = blockSize;
        if (node == FUSE_ROOT_ID) {
            attr.mode = S_IFDIR | 0755;
            attr.nlink = 2;
            attr.size = blockSize;
            attr.blocks = blockSize / 512;
        } else {
            attr.mode = S_IFREG | 0644;
            attr.nlink = 1;
            attr.size = static_cast<std::uint64_t>(m_size);
            attr.blocks = (attr.size + 511) / 512;
        }
        return attr;
    }

    bool isFile(std::uint64_t node) const {
        return node >= firstFileNode && node - firstFileNode < m_names.size();
    }
    bool knownNode(std::uint64_t node) const { return node == FUSE_ROOT_ID || isFile(node); }

    // One write per answer: the kernel takes a reply whole or not at all. An error carries no
    // data. Fails with ENOENT when the request was dropped meanwhile, which is harmless.
    bool reply(std::uint64_t unique, int error, const void* data = nullptr, std::size_t size = 0) {
        fuse_out_header header{};
        header.len = static_cast<std::uint32_t>(sizeof header + size);
        header.error = error;
        header.unique = unique;
        iovec parts[2] = {{&header, sizeof header}, {const_cast<void*>(data), size}};
        const ssize_t written = ::writev(m_fuseFd, parts, size > 0 ? 2 : 1);
        return written == static_cast<ssize_t>(header.len);
    }
    template <typename T> bool replyWith(std::uint64_t unique, const T& value) {
        return reply(unique, 0, &value, sizeof value);
    }

    static const std::string& dot() {
        static const std::string name(".");
        return name;
    }
    static const std::string& dotDot() {
        static const std::string name("..");
        return name;
    }
    static QString errorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

    const QString m_mountPoint;
    const Behaviour m_behaviour;
    const qint64 m_size;
    std::vector<std::string> m_names;
    QString m_skipReason;
    bool m_mounted = false;
    bool m_mountedHere = false;
    int m_fuseFd = -1;
    int m_wakeFd = -1;
    std::string m_abortPath;

    Lifeline m_privateLifeline; // used when every shared slot is taken: no rescue on a signal
    Lifeline* m_lifeline = &m_privateLifeline;
    bool m_ownsSharedLifeline = false;

    std::mutex m_initMutex;
    std::condition_variable m_initChanged;
    InitState m_initState = InitState::Pending;
    QString m_initFailure;

    std::atomic<int> m_readsWaiting{0};
    std::atomic<int> m_interruptsIgnored{0};
    std::uint64_t m_nextHandle = 1;          // the serving thread's alone
    std::vector<std::uint32_t> m_ownReaders; // the serving thread's alone

    std::mutex m_abortMutex;
    bool m_aborted = false;
    std::thread m_thread; // last: started once everything it uses is in place
};

#endif // Q_OS_LINUX
