#pragma once

#include "common/FileErrors.h"
#include "platform/ByteSource.h"
#include "platform/DirectoryListing.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <memory>

struct zip;

// What a GEDZIP archive offers of the GEDCOM file at its root.
enum class GedzipState {
    Readable,  // gedcom.ged is there and, so far, reads
    Damaged,   // not a zip archive, cut short, inconsistent, or gedcom.ged does not decompress
    Encrypted, // gedcom.ged needs a password
    NoGedcom,  // a sound archive without gedcom.ged
};

// What reading gedcom.ged raises when its data unpack to more or fewer bytes than the archive's
// headers claim. A FileAccessError, so that whoever skips an unreadable file skips this one too,
// with the reason "the archive is damaged".
class GedzipDamagedError : public FileAccessError {
public:
    explicit GedzipDamagedError(const QString& archivePath);
};

// The GEDCOM file of a GEDZIP archive, at its root, named exactly so.
QLatin1StringView GedzipGedcomName();

// Whether name ends with ".gdz" in any letter case.
bool IsGedzipName(QStringView name);

// A GEDZIP archive read through libzip from a file already open, never reopened by name. Nothing
// of the archive is trusted: declared sizes only cap what is read, and no read goes beyond the
// limit it is given, so a small archive that unpacks to gigabytes costs no more than the limit.
// Data that unpack to more than the declared size are read one byte past it and no further.
class GedzipArchive {
public:
    // Takes the descriptor (open for reading) in every case: it is closed with the archive.
    // displayPath names the archive in errors.
    GedzipArchive(int fd, const QString& displayPath);
    ~GedzipArchive();
    GedzipArchive(GedzipArchive&&) noexcept;
    GedzipArchive& operator=(GedzipArchive&&) noexcept;
    GedzipArchive(const GedzipArchive&) = delete;
    GedzipArchive& operator=(const GedzipArchive&) = delete;

    GedzipState state() const { return m_state; }
    // The names of the archive's entries other than gedcom.ged and folders, in archive order;
    // empty when the archive could not be opened.
    QStringList mediaEntries() const;
    // The first capacity bytes of gedcom.ged at most. When they cannot be read the state tells
    // why (Damaged or Encrypted) and the result is empty.
    QByteArray readStart(qint64 capacity);
    // gedcom.ged from its start, at most limit bytes; nullptr when it cannot be opened (the state
    // then tells why). Its reads raise FileAccessError, naming the archive, when the data turn
    // out damaged: GedzipDamagedError when they unpack to more or fewer bytes than declared
    // (found where the reads get to). The source must not outlive the archive.
    std::unique_ptr<ByteSource> openGedcom(qint64 limit);

private:
    struct Discard {
        void operator()(zip* archive) const;
    };
    void takeOpenFailure(int zipError);

    std::unique_ptr<zip, Discard> m_zip;
    QString m_displayPath;
    GedzipState m_state = GedzipState::Damaged;
    qint64 m_gedcomIndex = -1;
};

// name in the open folder, opened relative to it as every examined file is. Raises
// FileAccessError when the file itself cannot be opened; a file that is no sound archive is no
// error (its state says Damaged).
GedzipArchive OpenGedzip(const DirectoryListing& folder, const QString& name);
// The same for a path as the user gave it.
GedzipArchive OpenGedzip(const QString& path);
