#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

// One output stream of quendal-scan (stdout or stderr, or a buffer in tests). It knows whether a
// terminal reads it, keeps its own buffer and remembers the first write that failed, so that the
// caller can stop and say why instead of ending with status 0 on a full disk.
//
// operator<< tells the program's own text from data: C strings and characters are the program's
// own (line ends, the progress line's terminal codes) and go out as they are; a QString is data
// (a file name, a header value, a system message) and, on a terminal, goes through
// EscapeForTerminal, so no control character of a name ever reaches the terminal raw. Off a
// terminal a QString goes out as its exact bytes (EncodeNativePath), names not UTF-8 included.
// So write line ends as '\n', never inside a QString.
class CliStream {
public:
    CliStream(QIODevice& device, bool terminal) : m_device(device), m_terminal(terminal) {}
    ~CliStream() { flush(); }
    CliStream(const CliStream&) = delete;
    CliStream& operator=(const CliStream&) = delete;

    bool isTerminal() const { return m_terminal; }

    // Bytes as they are. Nothing is written any more after a failure.
    void write(const QByteArray& bytes);
    // Writes out the buffer; false when this or an earlier write failed.
    bool flush();

    bool failed() const { return m_failed; }
    // The system's reason for the failure, e.g. "No space left on device".
    QString errorString() const { return m_error; }

    CliStream& operator<<(const char* own);
    CliStream& operator<<(char own);
    CliStream& operator<<(const QString& data);

private:
    QIODevice& m_device;
    bool m_terminal;
    bool m_failed = false;
    QString m_error;
    QByteArray m_pending;
};
