#include "StartReaderKinds.h"

#include "gedcom/HeaderAnalyzer.h"

#if !defined(Q_OS_WIN) && defined(QUENDAL_HAVE_URING)
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <liburing.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Reads the starts of a run of up to kBatch files in two rounds through its own ring: all opens,
// then (after a status query of each open file) every read with its close hard-linked behind it
// (a plain link would cancel the close after every short read, that is after every file smaller
// than the window). Two ring calls and one status call per file instead of four calls per file,
// and the device sees the whole run at once. The ring's own statx is not used: the kernel hands
// every ring statx to a worker thread, which costs more than the call.
class UringRunReader : public StartRunReader {
public:
    static constexpr unsigned kBatch = 32;

    UringRunReader() = default;
    UringRunReader(const UringRunReader&) = delete;
    UringRunReader& operator=(const UringRunReader&) = delete;
    ~UringRunReader() override {
        if (m_ready)
            io_uring_queue_exit(&m_ring);
    }
    std::vector<int> descriptorsToKeep() const override { return {m_ring.ring_fd}; }

    // False when the system refuses a ring: ENOSYS, EPERM (seccomp), ENOMEM.
    bool open() {
        m_ready = io_uring_queue_init(2 * kBatch, &m_ring, 0) >= 0;
        return m_ready;
    }

    void read(int folder, const FolderEntries& entries, const StartFile* files, std::size_t count,
              FileStart* out, bool) override {
        m_folder = folder;
        m_entries = &entries;
        m_files = files;
        m_slots = out;
        readBatch(unsigned(count));
    }

private:
    enum Op : std::uint64_t { Open = 1, Read = 3, Close = 4 };
    static std::uint64_t Tag(Op op, unsigned j) { return (std::uint64_t(op) << 32) | j; }

    // Hands in what was queued and takes every completion; each goes to onDone(op, j, res).
    // False when the ring failed before every completion came; it is then given up for good.
    template <typename OnDone> bool submitAndReap(unsigned expected, OnDone onDone) {
        unsigned reaped = 0;
        int submitted;
        do {
            submitted = io_uring_submit_and_wait(&m_ring, expected);
        } while (submitted == -EINTR);
        while (reaped < expected) {
            io_uring_cqe* cqe = nullptr;
            int rc;
            do {
                rc = io_uring_wait_cqe(&m_ring, &cqe);
            } while (rc == -EINTR);
            if (rc < 0) {
                m_broken = true;
                return false;
            }
            const std::uint64_t tag = io_uring_cqe_get_data64(cqe);
            onDone(Op(tag >> 32), unsigned(tag & 0xffffffffu), cqe->res);
            io_uring_cqe_seen(&m_ring, cqe);
            ++reaped;
        }
        return true;
    }

    // The whole batch read one file after the other, when the ring has failed.
    void readOneByOne(unsigned n, const std::array<int, kBatch>& fds) {
        for (unsigned j = 0; j < n; ++j) {
            if (fds[j] >= 0)
                ::close(fds[j]);
            ReadStartOf(m_folder, *m_entries, m_files[j], m_slots[j].read);
        }
    }

    static void TakeStatus(int fd, StartRead& r) {
        struct stat st {};
        if (::fstat(fd, &st) == 0)
            TakeFileStatus(qint64(st.st_size),
                           qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000,
                           st.st_mode, r);
    }

    void readBatch(unsigned n) {
        std::array<int, kBatch> fds;
        fds.fill(-1);
        if (m_broken)
            return readOneByOne(n, fds);
        for (unsigned j = 0; j < n; ++j) {
            StartRead& r = m_slots[j].read;
            r.openError = 0;
            r.regular = r.folder = r.statusSkipped = false;
            r.size = r.lastWriteMs = r.got = 0;
            io_uring_sqe* sqe = io_uring_get_sqe(&m_ring);
            io_uring_prep_openat(sqe, m_folder, m_entries->nativeName(m_files[j].entry),
                                 StartReadOpenFlags(), 0);
            io_uring_sqe_set_data64(sqe, Tag(Open, j));
        }
        bool fallback[kBatch] = {};
        const bool opened = submitAndReap(n, [&](Op, unsigned j, int res) {
            if (res >= 0)
                fds[j] = res;
            else if (res == -EINVAL || res == -EOPNOTSUPP)
                fallback[j] = true; // a kernel without this operation
            else
                m_slots[j].read.openError = -res;
        });
        if (!opened)
            return readOneByOne(n, fds);

        // The status straight from the descriptor: the ring hands every statx to a kernel
        // worker thread, which costs more than the call itself.
        for (unsigned j = 0; j < n; ++j)
            if (fds[j] >= 0 && !m_files[j].statusIfHeader)
                TakeStatus(fds[j], m_slots[j].read);

        // Every read; the close of a file whose status is known hard-linked behind it. A file
        // whose status waits for its window stays open until its window has been looked at.
        unsigned queued = 0;
        for (unsigned j = 0; j < n; ++j) {
            if (fds[j] < 0)
                continue;
            const bool later = m_files[j].statusIfHeader;
            StartRead& r = m_slots[j].read;
            if (later || r.regular) {
                io_uring_sqe* read = io_uring_get_sqe(&m_ring);
                io_uring_prep_read(read, fds[j], r.bytes.data(), unsigned(r.bytes.size()), 0);
                io_uring_sqe_set_data64(read, Tag(Read, j));
                if (!later)
                    read->flags |= IOSQE_IO_HARDLINK;
                ++queued;
            }
            if (!later) {
                queueClose(fds[j], j);
                ++queued;
            }
        }
        std::array<bool, kBatch> closed{};
        const auto onDone = [&](Op op, unsigned j, int res) {
            if (op == Read)
                m_slots[j].read.got = res < 0 ? 0 : res;
            else if (op == Close)
                closed[j] = res >= 0;
        };
        bool ok = submitAndReap(queued, onDone);

        if (ok) {
            unsigned closes = 0;
            for (unsigned j = 0; j < n; ++j) {
                if (fds[j] < 0 || !m_files[j].statusIfHeader)
                    continue;
                StartRead& r = m_slots[j].read;
                if (WindowHoldsNoHeader(QByteArrayView(r.bytes.data(), r.got), false)) {
                    r.statusSkipped = true;
                } else {
                    TakeStatus(fds[j], r);
                    if (!r.regular)
                        r.got = 0;
                }
                queueClose(fds[j], j);
                ++closes;
            }
            if (closes > 0)
                ok = submitAndReap(closes, onDone);
        }
        if (!ok) {
            for (unsigned j = 0; j < n; ++j)
                if (closed[j])
                    fds[j] = -1;
            return readOneByOne(n, fds);
        }
        for (unsigned j = 0; j < n; ++j) {
            if (fds[j] >= 0 && !closed[j])
                ::close(fds[j]); // the ring did not close it
            if (fallback[j])
                ReadStartOf(m_folder, *m_entries, m_files[j], m_slots[j].read);
        }
    }

    void queueClose(int fd, unsigned j) {
        io_uring_sqe* close = io_uring_get_sqe(&m_ring);
        io_uring_prep_close(close, fd);
        io_uring_sqe_set_data64(close, Tag(Close, j));
    }

    io_uring m_ring{};
    bool m_ready = false;
    bool m_broken = false; // a ring call failed: the rest is read one by one
    int m_folder = -1;
    const FolderEntries* m_entries = nullptr;
    const StartFile* m_files = nullptr;
    FileStart* m_slots = nullptr;
};

} // namespace

std::unique_ptr<StartReader> MakeUringStartReader() {
    // Warm, the walk and one worker share the runs, each through its own ring, the kernel doing
    // the cached opens and reads inline; cold, the walk waits and the other rings join, up to 64
    // files in flight. A run of 16 is short enough that the walk soon has a folder's first
    // files, and long enough that each ring call carries many files.
    constexpr std::size_t kWorkers = 4, kEager = 1, kFirstRun = 4, kRun = 16, kAhead = 8;
    std::vector<std::unique_ptr<StartRunReader>> readers;
    for (std::size_t w = 0; w < kWorkers; ++w) {
        auto reader = std::make_unique<UringRunReader>();
        if (!reader->open())
            return nullptr; // the thread pool takes over
        readers.push_back(std::move(reader));
    }
    auto walkReader = std::make_unique<UringRunReader>();
    if (!walkReader->open())
        return nullptr;
    return std::make_unique<PipelinedStartReader>(std::move(readers), std::move(walkReader), kEager,
                                                  kFirstRun, kRun, kRun, kAhead, IoBackEnd::Uring);
}
#elif !defined(Q_OS_WIN)
std::unique_ptr<StartReader> MakeUringStartReader() {
    return nullptr; // built without liburing
}
#endif
