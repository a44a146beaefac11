/*
 * Buffers bytes and writes them to the device once 16 KiB have gathered or on flush, latching the
 * first failure: after it, write drops everything and flush returns false. operator<< passes the
 * program's own text through raw, and QString data through terminal escaping or native path
 * encoding.
 */
#include "CliStream.h"

#include "platform/NativePath.h"
#include "rows/TextEscaping.h"

namespace {
// Enough to write rows in few system calls, small enough that a write error shows early.
constexpr qsizetype kBufferLimit = 16 * 1024;
} // namespace

void CliStream::write(const QByteArray& bytes) {
    if (m_failed)
        return;
    m_pending += bytes;
    if (m_pending.size() >= kBufferLimit)
        flush();
}

bool CliStream::flush() {
    qsizetype done = 0;
    while (!m_failed && done < m_pending.size()) {
        const qint64 written =
            m_device.write(m_pending.constData() + done, m_pending.size() - done);
        // A write of 0 or -1 bytes counts as a failure, which also ends the loop rather than
        // retrying forever.
        if (written <= 0) {
            m_failed = true;
            m_error = m_device.errorString();
            if (m_error.isEmpty())
                m_error = QStringLiteral("the output cannot be written");
            break;
        }
        done += written;
    }
    // Cleared even after a failure, so the unwritten rest is dropped.
    m_pending.clear();
    return !m_failed;
}

CliStream& CliStream::operator<<(const char* own) {
    write(QByteArray(own));
    return *this;
}

CliStream& CliStream::operator<<(char own) {
    write(QByteArray(1, own));
    return *this;
}

CliStream& CliStream::operator<<(const QString& data) {
    write(m_terminal ? EscapeForTerminal(data).toUtf8() : EncodeNativePath(data));
    return *this;
}
