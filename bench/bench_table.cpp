// Appends realistic rows to the result table in bulk mode and sorts them by every clickable
// column, printing times against their targets and the heap the table holds per row; then
// checks a header click and scrolling with a million rows in a real (offscreen) view.
#include "FindFile/FileNameListView.h"
#include "common/SizeText.h"
#include "results/ResultTable.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

#if !defined(__GLIBC__)
long RssKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}
#endif

// Bytes the heap has handed out and not taken back; unlike the resident size it does not keep
// what freed blocks once held.
double HeapInUse() {
#if defined(__GLIBC__)
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd);
#else
    return RssKb() * 1024.0;
#endif
}

constexpr double kAppendTarget = 0.25; // seconds for 200,000 rows
constexpr double kSortTarget = 0.3;    // seconds for one header click on 200,000 rows

const char* Verdict(double seconds, double target) {
    return seconds < target ? "met" : "MISSED";
}

FoundFile RealisticRow(int i) {
    static const char* types[] = {"GEDCOM 5.5.1",  "GEDCOM 5.5.1 (Not 5.5)", "GEDCOM 5.5",
                                  "Nothing found", "Embedded GEDCOM 5.5",    "GEDCOM 2.1"};
    static const char* programs[] = {"PAF 5.2.18.0", "Legacy 7", "---", "FTM 2012", "RootsMagic 8"};
    FoundFile f;
    f.Name = QStringLiteral("tree%1.ged").arg((i * 7919) % 200003);
    f.Path = QStringLiteral("/home/anna/Family/branch%1/sub%2/").arg(i % 97).arg(i % 13);
    f.SizeRaw = (i * 104729LL) % 5000000;
    f.Size = SizeKBText(f.SizeRaw);
    f.DateModifiedRaw = 40000 + (i * 37 % 8000) + (i % 86400) / 86400.0;
    f.DateModified = QStringLiteral("1/2/2020 1:04:05 PM");
    f.LogFileDateRaw = i % 5 == 0 ? 41000 + i % 3000 + 0.25 : 0;
    f.LogFileDate = f.LogFileDateRaw ? QStringLiteral("3/4/2021 6:00:00 AM") : QString();
    f.Type = QString::fromLatin1(types[i % 6]);
    f.Program = QString::fromLatin1(programs[i % 5]);
    f.Dest = i % 3 ? QStringLiteral("ANSTFILE") : QStringLiteral("---");
    f.Char = i % 4 ? QStringLiteral("ANSEL") : QStringLiteral("UTF-8");
    f.BOM = i % 4 ? QStringLiteral("---") : QStringLiteral("EF BB BF (UTF-8)");
    return f;
}

std::vector<FoundFile> RealisticRows(int rows) {
    std::vector<FoundFile> files;
    files.reserve(size_t(rows));
    for (int i = 0; i < rows; ++i)
        files.push_back(RealisticRow(i));
    return files;
}

// Wall time and this thread's processor time: on a shared, loaded machine the second shows
// what the work itself costs.
struct Clocks {
    double wall;
    double cpu;
    Clocks operator-(const Clocks& o) const { return {wall - o.wall, cpu - o.cpu}; }
};

Clocks Now() {
    timespec wall{}, cpu{};
    clock_gettime(CLOCK_MONOTONIC, &wall);
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
    return {double(wall.tv_sec) + wall.tv_nsec / 1e9, double(cpu.tv_sec) + cpu.tv_nsec / 1e9};
}

std::string LoadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return "unknown";
    return file.readAll().trimmed().toStdString();
}

// Times the appending only: the rows exist before, as the search has them.
Clocks Fill(ResultTable& list, const std::vector<FoundFile>& files) {
    const Clocks start = Now();
    list.enterBulkUpdate();
    for (const FoundFile& f : files)
        list.AddResultRow(f);
    list.leaveBulkUpdate();
    return Now() - start;
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication app(argc, argv);
    const int rows = 200000;
    {
        // The table's whole heap, texts included: the rows it was given are gone afterwards.
        const double before = HeapInUse();
        std::vector<FoundFile> files = RealisticRows(rows);
        ResultTable list;
        const Clocks append = Fill(list, files);
        files = {};
        const double after = HeapInUse();
        std::printf("append %d rows in bulk mode: %.3f s (cpu %.3f s); table heap %.0f bytes/row\n",
                    rows, append.wall, append.cpu, (after - before) / rows);
        double slowest = 0, slowestCpu = 0;
        const char* slowestCaption = "";
        for (int c = 0; c < kResultColumnCount; ++c) {
            if (ResultColumnLayouts()[size_t(c)].raw)
                continue;
            for (int click = 0; click < 2; ++click) { // ascending, then descending
                list.focusRow(rows / 2);
                const Clocks start = Now();
                list.headerClick(c);
                const Clocks took = Now() - start;
                std::printf("sort %d rows by %-14s %-10s %.3f s (cpu %.3f s)\n", rows,
                            ResultColumnLayouts()[size_t(c)].caption,
                            list.sortMark(c) == SortMark::Ascend ? "ascending" : "descending",
                            took.wall, took.cpu);
                if (took.wall > slowest) {
                    slowest = took.wall;
                    slowestCaption = ResultColumnLayouts()[size_t(c)].caption;
                }
                slowestCpu = std::max(slowestCpu, took.cpu);
            }
        }
        std::printf("target: append %d rows < %.2f s: %.3f s (cpu %.3f s), %s\n", rows,
                    kAppendTarget, append.wall, append.cpu, Verdict(append.wall, kAppendTarget));
        std::printf("target: sort %d rows by any column < %.2f s: slowest %.3f s (%s; slowest "
                    "cpu %.3f s), %s\n",
                    rows, kSortTarget, slowest, slowestCaption, slowestCpu,
                    Verdict(slowest, kSortTarget));
        std::printf("(the machine's load average when done: %s)\n", LoadAverage().c_str());
    }
    {
        const int million = 1000000;
        ResultTable list;
        FileNameListView view(&list);
        view.setLogFileDateShown(true);
        view.resize(1000, 600);
        view.show();
        const double append = Fill(list, RealisticRows(million)).wall;
        QElapsedTimer timer;
        timer.start();
        list.headerClick(int(ResultColumn::Size));
        view.repaint();
        const double click = timer.nsecsElapsed() / 1e9;
        timer.restart();
        for (int step = 0; step < 200; ++step) {
            view.verticalScrollBar()->setValue(step * (million / 200));
            (void)view.grab(); // paints the whole table as it now stands, synchronously
        }
        const double scroll = timer.nsecsElapsed() / 1e9 / 200;
        std::printf(
            "1,000,000 rows: append %.2f s; header click (sort by Size and repaint) %.2f s; "
            "scroll and repaint %.2f ms per step\n",
            append, click, scroll * 1000);
    }
    return 0;
}
