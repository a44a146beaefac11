#pragma once

#include "FileDetailsWorker.h"

#include <QPlainTextEdit>
#include <QString>
#include <QWidget>

// The details of the focused row's file, shown as text. The pane asks its worker and shows the
// answer when it comes; the UI thread never waits for it. An answer for a file no longer asked
// about is dropped.
class FileDetailsPane : public QWidget {
    Q_OBJECT
public:
    explicit FileDetailsPane(QWidget* parent = nullptr, FileDetailsWorker::Analyzer analyzer = {});

    // Asks for the file's details; until they come the pane says that it is reading them.
    void showDetailsFor(const QString& path);
    // No row is focused: nothing to show, and no pending answer is wanted.
    void showNothing();

    QString text() const;
    // The file whose details are asked for or shown; empty when none.
    QString path() const { return m_path; }

Q_SIGNALS:
    // The answer for path is now shown (details or why they could not be read).
    void answerShown(const QString& path);

private:
    void takeDetails(quint64 ticket, const FileDetails& details);
    void takeFailure(quint64 ticket, const QString& path, const QString& reason);

    FileDetailsWorker m_worker;
    QPlainTextEdit* m_text;
    QString m_path;
    quint64 m_ticket = 0; // 0: no answer is wanted
};
