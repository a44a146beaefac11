/*
 * Builds the details of a GEDZIP archive. It opens the archive by path, lists its media entries,
 * then streams gedcom.ged through the same AnalyzeFileDetails any file gets. A size mismatch found
 * mid-stream is folded into the Damaged state that an archive found damaged on opening gets. The
 * outer details carry the archive's path; the inner ArchiveDetails carry gedcom.ged's name.
 */
#include "GedzipDetails.h"

#include "GedzipArchive.h"

#include <limits>

namespace {
// Reports the end of data once superseded says so, which the analysis takes as an ordinary end of
// file; it holds references only.
class SupersedableSource : public ByteSource {
public:
    SupersedableSource(ByteSource& inner, const std::function<bool()>& superseded)
        : m_inner(inner), m_superseded(superseded) {}
    qint64 read(char* buffer, qint64 capacity) override {
        // An empty function is never called and never ends reading.
        return m_superseded && m_superseded() ? 0 : m_inner.read(buffer, capacity);
    }
    qint64 expectedSize() const override { return m_inner.expectedSize(); }

private:
    ByteSource& m_inner;
    const std::function<bool()>& m_superseded;
};

QString WhyUnreadable(GedzipState state) {
    switch (state) {
    case GedzipState::Readable:
        break;
    case GedzipState::Damaged:
        return QStringLiteral("the archive is damaged");
    case GedzipState::Encrypted:
        return QStringLiteral("gedcom.ged is encrypted");
    case GedzipState::NoGedcom:
        return QStringLiteral("the archive holds no gedcom.ged");
    }
    return {};
}
} // namespace

FileDetails AnalyzeGedzipDetails(const QString& path, const std::function<bool()>& superseded) {
    GedzipArchive archive = OpenGedzip(path);
    auto inner = std::make_shared<ArchiveDetails>();
    inner->mediaEntries = archive.mediaEntries();
    inner->ged.path = GedzipGedcomName();
    // The whole of gedcom.ged, however large it unpacks: streamed, in fixed memory.
    const std::unique_ptr<ByteSource> gedcom =
        archive.openGedcom(std::numeric_limits<qint64>::max());
    FileDetails details;
    GedzipState state = archive.state();
    if (gedcom) {
        try {
            SupersedableSource source(*gedcom, superseded);
            details = AnalyzeFileDetails(source, path);
            inner->ged = details;
            // AnalyzeFileDetails names the archive path, so the inner copy gets gedcom.ged's name
            // back.
            inner->ged.path = GedzipGedcomName();
        } catch (const GedzipDamagedError&) {
            // Found only on the way through: told as an archive found damaged on opening is,
            // with nothing of what was read before.
            details = FileDetails();
            state = GedzipState::Damaged;
        }
    }
    // Covers a gedcom.ged that never opened (details still empty) as well as one found damaged
    // while reading.
    if (state != GedzipState::Readable) {
        details.path = path;
        details.stopsAt = WhyUnreadable(state);
        inner->ged.stopsAt = details.stopsAt;
    }
    details.archive = std::move(inner);
    return details;
}
