/*
 * Shows a file's details in a read-only, unwrapped text box, filled from the answers of its own
 * FileDetailsWorker. showDetailsFor keeps the ticket the worker returns. takeDetails and
 * takeFailure show an answer only when its ticket matches the one kept, so a late answer for an
 * earlier file is dropped. showNothing zeroes the kept ticket and cancels the worker, so nothing
 * still pending gets shown.
 */
#include "FileDetailsPane.h"

#include "FileDetailsText.h"

#include <QVBoxLayout>

FileDetailsPane::FileDetailsPane(QWidget* parent, FileDetailsWorker::Analyzer analyzer)
    : QWidget(parent), m_worker(std::move(analyzer)), m_text(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("FileDetailsPane"));
    m_text->setObjectName(QStringLiteral("FileDetailsText"));
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text);
    connect(&m_worker, &FileDetailsWorker::detailsReady, this, &FileDetailsPane::takeDetails);
    connect(&m_worker, &FileDetailsWorker::detailsFailed, this, &FileDetailsPane::takeFailure);
}

void FileDetailsPane::showDetailsFor(const QString& path) {
    m_path = path;
    // The reading message is set after the request. It cannot be overwritten early, because the
    // worker's answer reaches this thread as a queued signal.
    m_ticket = m_worker.request(path);
    m_text->setPlainText(QStringLiteral("Reading the details of %1 ...").arg(path));
}

void FileDetailsPane::showNothing() {
    m_path.clear();
    m_ticket = 0;
    m_worker.cancel();
    m_text->clear();
}

QString FileDetailsPane::text() const {
    return m_text->toPlainText();
}

void FileDetailsPane::takeDetails(quint64 ticket, const FileDetails& details) {
    if (ticket != m_ticket)
        return;
    m_text->setPlainText(FileDetailsText(details));
    Q_EMIT answerShown(m_path);
}

void FileDetailsPane::takeFailure(quint64 ticket, const QString& path, const QString& reason) {
    if (ticket != m_ticket)
        return;
    m_text->setPlainText(QStringLiteral("Cannot read %1: %2").arg(path, reason));
    // Like takeDetails, this reports the stored path rather than the path argument from the
    // worker.
    Q_EMIT answerShown(m_path);
}
