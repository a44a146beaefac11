#pragma once

#include <QString>
#include <stdexcept>

// Raised when a file the engine must read cannot be opened or read; callers skip the file.
// path is the full path as the user knows it, reason the system's message for the failure.
class FileAccessError : public std::runtime_error {
public:
    FileAccessError(const QString& path, const QString& reason, int systemError = 0)
        : std::runtime_error((path + QStringLiteral(": ") + reason).toStdString()), m_path(path),
          m_reason(reason), m_systemError(systemError) {}
    const QString& path() const { return m_path; }
    const QString& reason() const { return m_reason; }
    // The errno value where the platform has one, else 0.
    int systemError() const { return m_systemError; }

private:
    QString m_path;
    QString m_reason;
    int m_systemError;
};

// Raised when a file's size or date changed between its open and the end of its read, or it
// ended short of the size it had: what was read is no one version of the file.
class FileChangedError : public FileAccessError {
public:
    explicit FileChangedError(const QString& path)
        : FileAccessError(path, QStringLiteral("file changed while being read")) {}
};
