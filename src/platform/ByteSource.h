#pragma once

#include <QByteArrayView>
#include <QtGlobal>
#include <cstring>

// Bytes read front to back in pieces of the reader's choosing.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to capacity bytes into buffer; 0 at the end. Raises FileAccessError when reading fails.
    virtual qint64 read(char* buffer, qint64 capacity) = 0;
    // The number of bytes still expected, to size buffers by; reading decides the real end.
    virtual qint64 expectedSize() const = 0;
};

// Bytes held in memory, handed out at most maxPerRead at a time (to try every split).
class MemoryByteSource : public ByteSource {
public:
    explicit MemoryByteSource(QByteArrayView bytes, qint64 maxPerRead = -1)
        : m_bytes(bytes), m_maxPerRead(maxPerRead) {}
    qint64 read(char* buffer, qint64 capacity) override {
        qint64 n = qMin(capacity, m_bytes.size() - m_offset);
        if (m_maxPerRead > 0)
            n = qMin(n, m_maxPerRead);
        if (n > 0)
            std::memcpy(buffer, m_bytes.data() + m_offset, size_t(n));
        m_offset += n;
        return n;
    }
    qint64 expectedSize() const override { return m_bytes.size() - m_offset; }
    // How many bytes have been handed out.
    qint64 consumed() const { return m_offset; }

private:
    QByteArrayView m_bytes;
    qint64 m_maxPerRead;
    qint64 m_offset = 0;
};
