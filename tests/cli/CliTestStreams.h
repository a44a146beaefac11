#pragma once

// Output streams for tests of the command line: a captured buffer, and a device that fails.

#include "cli/CliStream.h"

#include <QBuffer>
#include <QByteArray>
#include <QIODevice>
#include <QString>

class CapturedOutput {
public:
    explicit CapturedOutput(bool terminal = false)
        : m_buffer(&m_bytes), m_stream(m_buffer, terminal) {
        m_buffer.open(QIODevice::WriteOnly);
    }
    CliStream& stream() { return m_stream; }
    QByteArray bytes() {
        m_stream.flush();
        return m_bytes;
    }
    QString text() { return QString::fromUtf8(bytes()); }

private:
    QByteArray m_bytes;
    QBuffer m_buffer;
    CliStream m_stream;
};

// Takes room bytes, then fails every write, as a full disk does.
class FullDevice : public QIODevice {
public:
    explicit FullDevice(qint64 room) : m_room(room) { open(QIODevice::WriteOnly); }
    qint64 accepted() const { return m_accepted; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 size) override {
        const qint64 take = qMin(size, m_room - m_accepted);
        if (take <= 0) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        m_accepted += take;
        return take;
    }

private:
    qint64 m_room;
    qint64 m_accepted = 0;
};
