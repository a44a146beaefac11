#pragma once

#include "common/DateTimeValue.h"
#include "platform/DesktopShell.h"

#include <QObject>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// What the desktop answered to one file action.
struct FileActionAnswer {
    bool started = false;
    QString programName; // the program a failure warning names (View, Log File)
    // Open: the date of the file's companion log when one exists after the start (0 when the
    // date cannot be read).
    std::optional<DateTimeValue> logDate;
};

// Runs the desktop's side of the file actions on a thread of its own, one request after the
// other, so that a desktop slow to start a program never stops the window. Each answer comes
// back to the receiver's thread as a queued call; an answer to a receiver that is gone is
// dropped.
class FileActionLauncher {
public:
    using Job = std::function<FileActionAnswer(DesktopShell&)>;
    using OnAnswer = std::function<void(const FileActionAnswer&)>;

    explicit FileActionLauncher(DesktopShell& shell);
    // Waits for the request under way, which returns once the desktop has started (or failed
    // to start) its program, never for the program itself. Requests still queued may be
    // dropped.
    ~FileActionLauncher();

    void request(Job job, QObject* receiver, OnAnswer onAnswer);

private:
    DesktopShell& m_shell;
    QThread m_thread;
    std::unique_ptr<QObject> m_worker; // lives on m_thread
    std::atomic<bool> m_closing{false};
};
