#pragma once

// Reading back what a test's files hold, for comparisons in failure messages.

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QString>

inline QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<cannot open>");
}

// What identifies a file's contents, also for one too large to compare in a message.
inline QByteArray Fingerprint(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<cannot open>";
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return QByteArray::number(file.size()) + ' ' + hash.result().toHex();
}
