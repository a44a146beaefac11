/*
 * Implements SearchReporter by writing down each callback: every call appends a short tag to calls
 * in the order it arrives, and rows, progress lines, the final line and skipped paths are also
 * kept in fields of their own. The optional onRow and onProgress hooks run inside the callback,
 * after recording, so a test can react partway through a run.
 */
#pragma once

// A reporter that writes down every hand-over of a search run, for tests.

#include "SearchReporter.h"

#include <QList>
#include <QStringList>
#include <functional>

class RecordingReporter : public SearchReporter {
public:
    QStringList calls; // "clear", "enter", "leave", "row NAME", "progress LINE", ...
    QList<FoundFile> rows;
    QStringList progressLines;
    QString finalLine;
    QStringList skippedPaths;                    // "PATH: REASON", in the order reported
    std::function<void(const FoundFile&)> onRow; // e.g. to request a stop mid-walk
    std::function<void(const QString&)> onProgress;

    void clearRows() override { calls << QStringLiteral("clear"); }
    void enterBulkUpdate() override { calls << QStringLiteral("enter"); }
    void leaveBulkUpdate() override { calls << QStringLiteral("leave"); }
    void addRow(const FoundFile& row) override {
        calls << QStringLiteral("row ") + row.Name;
        rows << row;
        // The row is already in rows and calls when the hook runs.
        if (onRow)
            onRow(row);
    }
    void showProgress(const QString& line) override {
        calls << QStringLiteral("progress");
        progressLines << line;
        if (onProgress)
            onProgress(line);
    }
    void showFinalStatus(const QString& line) override {
        calls << QStringLiteral("final");
        // Overwritten on each call, so only the last line reported is kept.
        finalLine = line;
    }
    void skipped(const QString& path, const QString& reason) override {
        calls << QStringLiteral("skipped");
        skippedPaths << path + QStringLiteral(": ") + reason;
    }
    void updateRecentLists() override { calls << QStringLiteral("recent"); }
    void focusFirstRow() override { calls << QStringLiteral("focus"); }

    // Names in the order addRow received them, duplicates included.
    QStringList names() const {
        QStringList list;
        for (const FoundFile& f : rows)
            list << f.Name;
        return list;
    }
};
