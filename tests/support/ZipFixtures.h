#pragma once

// GEDZIP fixtures made with libzip itself: a sound archive stored or deflated, one whose
// gedcom.ged is encrypted, and archives spoilt afterwards.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <zip.h>

struct ZipMember {
    QByteArray name;
    QByteArray bytes;
    bool deflate = true;
    QByteArray password; // not empty: encrypted with AES-256
};

// Writes an archive of the members to path; fails the whole test program when libzip refuses.
inline void WriteZip(const QString& path, const QList<ZipMember>& members) {
    int error = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        qFatal("libzip cannot create %s (error %d)", qPrintable(path), error);
    for (const ZipMember& m : members) {
        // The bytes stay alive in members until zip_close has written them.
        zip_source_t* source =
            zip_source_buffer(archive, m.bytes.constData(), zip_uint64_t(m.bytes.size()), 0);
        const zip_int64_t index =
            source ? zip_file_add(archive, m.name.constData(), source, ZIP_FL_OVERWRITE) : -1;
        if (index < 0)
            qFatal("libzip cannot add %s: %s", m.name.constData(), zip_strerror(archive));
        zip_set_file_compression(archive, zip_uint64_t(index),
                                 m.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
        if (!m.password.isEmpty() &&
            zip_file_set_encryption(archive, zip_uint64_t(index), ZIP_EM_AES_256,
                                    m.password.constData()) != 0)
            qFatal("libzip cannot encrypt %s: %s", m.name.constData(), zip_strerror(archive));
    }
    if (zip_close(archive) != 0)
        qFatal("libzip cannot write %s: %s", qPrintable(path), zip_strerror(archive));
}

inline QByteArray ReadAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

inline void Overwrite(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(bytes);
}

// The kinds of archive the tests build.
enum class ZipKind {
    Stored,
    Deflated,
    Encrypted,
    NoGedcom,
    Truncated,
    Garbage,
    Empty,
    CorruptData
};

// Writes an archive of the kind holding gedcom (as gedcom.ged where the kind has one).
inline void WriteGedzip(const QString& path, ZipKind kind, const QByteArray& gedcom) {
    const ZipMember media{"media/photo.jpg", QByteArray(300, '\xFF'), false, {}};
    switch (kind) {
    case ZipKind::Stored:
        WriteZip(path, {{"gedcom.ged", gedcom, false, {}}, media});
        return;
    case ZipKind::Deflated:
        WriteZip(path, {media, {"gedcom.ged", gedcom, true, {}}});
        return;
    case ZipKind::Encrypted:
        WriteZip(path, {{"gedcom.ged", gedcom, true, "secret"}});
        return;
    case ZipKind::NoGedcom:
        WriteZip(path,
                 {{"family/gedcom.ged", gedcom, true, {}}, {"GEDCOM.GED.txt", gedcom, true, {}}});
        return;
    case ZipKind::Truncated: {
        WriteZip(path, {{"gedcom.ged", gedcom, true, {}}});
        Overwrite(path, ReadAll(path).chopped(30)); // the end of the central directory is gone
        return;
    }
    case ZipKind::Garbage:
        Overwrite(path, QByteArray("PK\x03\x04 this is not what it claims to be", 38));
        return;
    case ZipKind::Empty:
        Overwrite(path, QByteArray());
        return;
    case ZipKind::CorruptData: {
        // Stored, so the bytes lie open: the header reads, the checksum at the end fails.
        WriteZip(path, {{"gedcom.ged", gedcom, false, {}}});
        QByteArray bytes = ReadAll(path);
        const qsizetype at = bytes.indexOf("0 TRLR");
        if (at < 0)
            qFatal("the corrupt-data fixture needs a trailer line");
        bytes[at] = 'X';
        Overwrite(path, bytes);
        return;
    }
    }
}
