#include "FileActionLauncher.h"

FileActionLauncher::FileActionLauncher(DesktopShell& shell)
    : m_shell(shell), m_worker(std::make_unique<QObject>()) {
    m_thread.setObjectName(QStringLiteral("file actions"));
    m_worker->moveToThread(&m_thread);
    m_thread.start();
}

FileActionLauncher::~FileActionLauncher() {
    m_closing = true;
    m_thread.quit();
    m_thread.wait();
}

void FileActionLauncher::request(Job job, QObject* receiver, OnAnswer onAnswer) {
    // The receiver outlives every job that can still reach it: it owns this launcher, whose
    // destructor waits for the job under way.
    QMetaObject::invokeMethod(
        m_worker.get(),
        [this, job = std::move(job), receiver, onAnswer = std::move(onAnswer)] {
            if (m_closing)
                return;
            FileActionAnswer answer = job(m_shell);
            QMetaObject::invokeMethod(
                receiver, [onAnswer, answer = std::move(answer)] { onAnswer(answer); },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}
