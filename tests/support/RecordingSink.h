#pragma once

// A sink that writes down everything a search run hands over, for tests.

#include "search/SearchSink.h"

#include <QList>
#include <QStringList>
#include <functional>

class RecordingSink : public SearchSink {
public:
    QStringList calls; // "begin", "row NAME" (one per row of each batch), "progress", ...
    QList<FoundFile> rows;
    QList<int> batchSizes;
    QStringList progressLines;
    QString finalLine;
    SearchCounts counts;
    int finishedCalls = 0;
    QStringList skippedPaths;                    // "PATH: REASON", in the order reported
    std::function<void(const FoundFile&)> onRow; // e.g. to request a stop mid-walk
    std::function<void(const QString&)> onProgress;

    void begin() override { calls << QStringLiteral("begin"); }
    void found(std::vector<FoundFile>&& batch) override {
        batchSizes << int(batch.size());
        for (const FoundFile& row : batch) {
            calls << QStringLiteral("row ") + row.Name;
            rows << row;
            if (onRow)
                onRow(row);
        }
    }
    void progress(const QString& line) override {
        calls << QStringLiteral("progress");
        progressLines << line;
        if (onProgress)
            onProgress(line);
    }
    void skipped(const QString& path, const QString& reason) override {
        calls << QStringLiteral("skipped");
        skippedPaths << path + QStringLiteral(": ") + reason;
    }
    void finished(const QString& line, const SearchCounts& runCounts) override {
        calls << QStringLiteral("finished");
        finalLine = line;
        counts = runCounts;
        ++finishedCalls;
    }

    QStringList names() const {
        QStringList list;
        for (const FoundFile& f : rows)
            list << f.Name;
        return list;
    }
};
