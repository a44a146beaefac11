// Any bytes handed to libzip as a .gdz archive: a Type always comes out, the media entries and
// gedcom.ged read without a crash, and no read of gedcom.ged goes past the limit it was given
// nor past the size the archive claims for it (longer data is damage, not more text).
#include "common/FileErrors.h"
#include "gedzip/GedzipArchive.h"
#include "gedzip/GedzipHeader.h"

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int fd = ::memfd_create("fuzz.gdz", MFD_CLOEXEC);
    if (fd < 0 || ::write(fd, data, size) != ssize_t(size) || ::lseek(fd, 0, SEEK_SET) != 0)
        std::abort();
    GedzipArchive archive(fd, QStringLiteral("fuzz.gdz"));
    const HeaderInfo info = AnalyzeGedzipHeader(archive);
    if (!info.Type.startsWith(QLatin1String("GEDZIP")))
        std::abort();
    (void)archive.mediaEntries();
    constexpr qint64 kLimit = 1 << 20;
    if (const std::unique_ptr<ByteSource> gedcom = archive.openGedcom(kLimit)) {
        const qint64 claimed = gedcom->expectedSize(); // before any read: what is left to read
        char buffer[4096];
        qint64 total = 0;
        try {
            for (qint64 got; (got = gedcom->read(buffer, sizeof buffer)) > 0;)
                total += got;
        } catch (const FileAccessError& error) {
            // Damaged data ends the read with an error; one without a reason would be unusable
            // in a skipped-file notice.
            if (error.reason().isEmpty())
                std::abort();
        }
        if (total > kLimit)
            std::abort();
        if (claimed >= 0 && total > claimed)
            std::abort();
    }
    return 0;
}
