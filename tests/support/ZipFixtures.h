#pragma once

// GEDZIP fixtures made with libzip itself: a sound archive stored or deflated, one whose
// gedcom.ged is encrypted, and archives spoilt afterwards (cut short, a byte changed, sizes in
// the headers rewritten).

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

namespace ZipBytes {
inline quint32 At(const QByteArray& bytes, qsizetype at, int width) {
    if (at < 0 || at + width > bytes.size())
        qFatal("the archive ends inside a header field at %lld", qlonglong(at));
    quint32 value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes[at + i]);
    return value;
}

inline void Put32(QByteArray& bytes, qsizetype at, quint32 value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xFF);
}
} // namespace ZipBytes

// Rewrites the uncompressed size that both headers of the entry named name give (the central
// directory's and the local one), leaving its data as they are: they then unpack to more or
// fewer bytes than the headers claim. Walks the central directory, so any entry can be named.
inline void ClaimUncompressedSize(QByteArray& bytes, const QByteArray& name, quint32 size) {
    using namespace ZipBytes;
    const qsizetype end = bytes.lastIndexOf("PK\x05\x06");
    if (end < 0)
        qFatal("no end of central directory in the archive");
    const int count = int(At(bytes, end + 10, 2));
    qsizetype at = qsizetype(At(bytes, end + 16, 4));
    for (int i = 0; i < count; ++i) {
        if (At(bytes, at, 4) != 0x02014b50)
            qFatal("no central directory header at %lld", qlonglong(at));
        const qsizetype nameLength = At(bytes, at + 28, 2);
        const qsizetype extraLength = At(bytes, at + 30, 2);
        const qsizetype commentLength = At(bytes, at + 32, 2);
        if (bytes.mid(at + 46, nameLength) == name) {
            const qsizetype local = qsizetype(At(bytes, at + 42, 4));
            if (At(bytes, local, 4) != 0x04034b50)
                qFatal("no local header at %lld", qlonglong(local));
            Put32(bytes, at + 24, size);
            Put32(bytes, local + 22, size);
            return;
        }
        at += 46 + nameLength + extraLength + commentLength;
    }
    qFatal("no entry %s in the archive", name.constData());
}

// An archive of gedcom.ged and a media entry whose headers both claim claimedSize as the
// unpacked size of gedcom.ged, whatever its data unpack to. libzip itself notices stored data
// that disagree with the claim, once they are read to their end; deflated ones it lets through.
inline void WriteMisclaimedGedzip(const QString& path, const QByteArray& gedcom, bool deflate,
                                  quint32 claimedSize) {
    WriteZip(path, {{"gedcom.ged", gedcom, deflate, {}},
                    {"media/photo.jpg", QByteArray(300, '\xFF'), false, {}}});
    QByteArray bytes = ReadAll(path);
    ClaimUncompressedSize(bytes, "gedcom.ged", claimedSize);
    Overwrite(path, bytes);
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
