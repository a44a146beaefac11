#include "GedzipArchive.h"

#include "common/FileErrors.h"
#include "platform/NativeFile.h"
#include "platform/NativePath.h"

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <zip.h>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

GedzipDamagedError::GedzipDamagedError(const QString& archivePath)
    : FileAccessError(archivePath, QStringLiteral("the archive is damaged")) {}

QLatin1StringView GedzipGedcomName() {
    return QLatin1StringView("gedcom.ged");
}

bool IsGedzipName(QStringView name) {
    return name.endsWith(QLatin1StringView(".gdz"), Qt::CaseInsensitive);
}

void GedzipArchive::Discard::operator()(zip* archive) const {
    zip_discard(archive); // read-only: nothing is ever written back
}

namespace {
void CloseDescriptor(int fd) {
#ifdef Q_OS_WIN
    ::_close(fd);
#else
    ::close(fd);
#endif
}

bool IsEmptyFile(int fd) {
#ifdef Q_OS_WIN
    struct _stat64 st {};
    return ::_fstat64(fd, &st) == 0 && st.st_size == 0;
#else
    struct stat st {};
    return ::fstat(fd, &st) == 0 && st.st_size == 0;
#endif
}

bool MeansEncrypted(int zipError) {
    return zipError == ZIP_ER_NOPASSWD || zipError == ZIP_ER_WRONGPASSWD ||
           zipError == ZIP_ER_ENCRNOTSUPP;
}

// Reads one entry of an open archive front to back, at most limit bytes. Where the archive
// declares the entry's size, data that end before it or go on past it are damage: libzip checks
// the size only of stored data, and only once they are read to their end.
class GedzipEntrySource : public ByteSource {
public:
    GedzipEntrySource(zip_file_t* file, qint64 declaredSize, qint64 limit, QString displayPath)
        : m_file(file), m_limit(limit), m_declared(declaredSize),
          m_displayPath(std::move(displayPath)) {}
    ~GedzipEntrySource() override { zip_fclose(m_file); }
    GedzipEntrySource(const GedzipEntrySource&) = delete;
    GedzipEntrySource& operator=(const GedzipEntrySource&) = delete;

    qint64 read(char* buffer, qint64 capacity) override {
        if (m_read >= m_limit) {
            // A limit exactly at the declared end: one more byte tells whether the data go on.
            if (m_read == m_declared) {
                char extra;
                readChecked(&extra, 1);
            }
            return 0;
        }
        qint64 wanted = qMin(capacity, m_limit - m_read);
        if (m_declared >= 0) // never unpacked further than one byte past the declared end
            wanted = qMin(wanted, m_declared + 1 - m_read);
        return wanted > 0 ? readChecked(buffer, wanted) : 0;
    }
    qint64 expectedSize() const override {
        const qint64 toLimit = m_limit - m_read;
        return m_declared >= 0 ? qMax<qint64>(0, qMin(m_declared - m_read, toLimit)) : toLimit;
    }

private:
    qint64 readChecked(char* buffer, qint64 wanted) {
        const zip_int64_t got = zip_fread(m_file, buffer, zip_uint64_t(wanted));
        if (got < 0) {
            zip_error_t* error = zip_file_get_error(m_file);
            // Inconsistent: libzip's own check of the size, made at the end of stored data.
            if (zip_error_code_zip(error) == ZIP_ER_INCONS)
                throw GedzipDamagedError(m_displayPath);
            throw FileAccessError(m_displayPath,
                                  GedzipGedcomName() + QStringLiteral(": ") +
                                      QString::fromLocal8Bit(zip_error_strerror(error)));
        }
        m_read += got;
        if (m_declared >= 0 && (m_read > m_declared || (got == 0 && m_read < m_declared)))
            throw GedzipDamagedError(m_displayPath);
        return got;
    }

    zip_file_t* m_file;
    qint64 m_limit;
    qint64 m_read = 0;
    qint64 m_declared; // the size the archive gives; -1 when it gives none
    QString m_displayPath;
};
} // namespace

GedzipArchive::GedzipArchive(int fd, const QString& displayPath) : m_displayPath(displayPath) {
    // libzip takes an empty file for an empty archive; an empty file is no archive at all.
    if (IsEmptyFile(fd)) {
        CloseDescriptor(fd);
        m_state = GedzipState::Damaged;
        return;
    }
    int error = 0;
    zip* archive = zip_fdopen(fd, 0, &error);
    if (!archive) {
        CloseDescriptor(fd); // libzip leaves it open when it fails
        takeOpenFailure(error);
        return;
    }
    m_zip.reset(archive);
    m_gedcomIndex = zip_name_locate(archive, GedzipGedcomName().data(), 0);
    if (m_gedcomIndex < 0) {
        m_state = GedzipState::NoGedcom;
        return;
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, zip_uint64_t(m_gedcomIndex), 0, &stat) != 0) {
        m_state = GedzipState::Damaged;
        return;
    }
    const bool encrypted =
        (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE;
    m_state = encrypted ? GedzipState::Encrypted : GedzipState::Readable;
}

GedzipArchive::~GedzipArchive() = default;
GedzipArchive::GedzipArchive(GedzipArchive&&) noexcept = default;
GedzipArchive& GedzipArchive::operator=(GedzipArchive&&) noexcept = default;

void GedzipArchive::takeOpenFailure(int zipError) {
    m_state = MeansEncrypted(zipError) ? GedzipState::Encrypted : GedzipState::Damaged;
}

std::unique_ptr<ByteSource> GedzipArchive::openGedcom(qint64 limit) {
    if (m_state != GedzipState::Readable)
        return nullptr;
    zip_file_t* file = zip_fopen_index(m_zip.get(), zip_uint64_t(m_gedcomIndex), 0);
    if (!file) {
        takeOpenFailure(zip_error_code_zip(zip_get_error(m_zip.get())));
        return nullptr;
    }
    qint64 declared = -1;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(m_zip.get(), zip_uint64_t(m_gedcomIndex), 0, &stat) == 0 &&
        (stat.valid & ZIP_STAT_SIZE) &&
        stat.size < zip_uint64_t(std::numeric_limits<qint64>::max()))
        declared = qint64(stat.size);
    return std::make_unique<GedzipEntrySource>(file, declared, limit, m_displayPath);
}

QStringList GedzipArchive::mediaEntries() const {
    QStringList names;
    if (!m_zip)
        return names;
    const zip_int64_t count = zip_get_num_entries(m_zip.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        if (i == m_gedcomIndex)
            continue;
        // libzip gives UTF-8, converted from the archive's code page where it has to guess.
        const char* name = zip_get_name(m_zip.get(), zip_uint64_t(i), 0);
        const QString text = name ? QString::fromUtf8(name) : QString();
        if (!text.isEmpty() && !text.endsWith(QLatin1Char('/')))
            names << text;
    }
    return names;
}

QByteArray GedzipArchive::readStart(qint64 capacity) {
    std::unique_ptr<ByteSource> source = openGedcom(capacity);
    if (!source)
        return {};
    QByteArray bytes(capacity, Qt::Uninitialized);
    qint64 size = 0;
    try {
        while (size < capacity) {
            const qint64 got = source->read(bytes.data() + size, capacity - size);
            if (got == 0)
                break;
            size += got;
        }
    } catch (const FileAccessError&) {
        m_state = GedzipState::Damaged; // the row says so; the archive is not skipped
        return {};
    }
    bytes.truncate(size);
    return bytes;
}

namespace {
int OpenFlags() {
#ifdef Q_OS_WIN
    return _O_RDONLY | _O_BINARY;
#else
    // As every examined file: no terminal taken over, no wait on a special file.
    return O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
#endif
}

GedzipArchive OpenChecked(int fd, const QString& displayPath) {
    if (fd < 0)
        RaiseFileAccessError(displayPath, errno);
    return GedzipArchive(fd, displayPath);
}
} // namespace

GedzipArchive OpenGedzip(const DirectoryListing& folder, const QString& name) {
    const QString displayPath = folder.folder() + name;
#ifdef Q_OS_WIN
    return OpenChecked(::_wopen(reinterpret_cast<const wchar_t*>(displayPath.utf16()), OpenFlags()),
                       displayPath);
#else
    const int handle = folder.nativeHandle();
    if (handle < 0)
        RaiseFileAccessError(displayPath, folder.openError() ? folder.openError() : EBADF);
    return OpenChecked(::openat(handle, EncodeNativePath(name).constData(), OpenFlags()),
                       displayPath);
#endif
}

GedzipArchive OpenGedzip(const QString& path) {
#ifdef Q_OS_WIN
    return OpenChecked(::_wopen(reinterpret_cast<const wchar_t*>(path.utf16()), OpenFlags()), path);
#else
    return OpenChecked(::open(EncodeNativePath(path).constData(), OpenFlags()), path);
#endif
}
