#include "TThread1.h"

#include "TFindFileForm.h"

#include <QCoreApplication>

TThread1::TThread1(const SearchCriteria& criteria, TFindFileForm* form)
    : m_form(form), m_sink(form), m_run(criteria, m_sink) {}

void TThread1::run() {
    m_run.execute();
    // The last act; the window waits for this thread before it goes, so it is still there.
    QCoreApplication::postEvent(m_form, new CompletionNotice(QThread::currentThreadId()));
}

WindowSink::WindowSink(TFindFileForm* form) : m_form(form) {
    m_numberLocale.setNumberOptions(QLocale::OmitGroupSeparator);
}

void WindowSink::begin() {
    QMetaObject::invokeMethod(m_form, &TFindFileForm::searchBegun, Qt::QueuedConnection);
}

void WindowSink::found(std::vector<FoundFile>&& batch) {
    std::vector<FileNameListModel::Row> rows;
    rows.reserve(batch.size());
    for (const FoundFile& file : batch)
        rows.push_back(RowFromFoundFile(file, m_numberLocale));
    QMetaObject::invokeMethod(
        m_form,
        [form = m_form, rows = std::move(rows)]() mutable { form->rowsFound(std::move(rows)); },
        Qt::QueuedConnection);
}

void WindowSink::progress(const QString& line) {
    QMetaObject::invokeMethod(
        m_form, [form = m_form, line] { form->progressShown(line); }, Qt::QueuedConnection);
}

void WindowSink::finished(const QString& finalLine, const SearchCounts&) {
    QMetaObject::invokeMethod(
        m_form, [form = m_form, finalLine] { form->searchFinished(finalLine); },
        Qt::QueuedConnection);
}
