// A search through the real window (offscreen) over a benchmark tree, timed from Find to the
// moment the window is idle again, against quendal-scan running the same search; and the
// longest stall of the UI thread meanwhile, seen by a 1 ms heartbeat timer.
// Prints one line: "WINDOW_SECONDS CLI_SECONDS LONGEST_STALL_MS same|DIFFERENT WINDOW_STATUS".
#include "FindFile/TFindFileForm.h"
#include "TFindFileFormProbe.h"
#include "platform/LocalTimeZone.h"
#include "platform/SettingsMedium.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <functional>

namespace {
class SilentWarnings : public WarningBox {
public:
    void showWarning(QWidget*, const QString&) override {}
};
class NoFolderPicker : public FolderPicker {
public:
    std::optional<QString> pickFolder(QWidget*, const QString&) override { return std::nullopt; }
};

// The longest time the event loop went without serving a timer due every millisecond. Each
// tick also runs onTick, so that the bench adds no second timer of its own to the UI thread.
class Heartbeat {
public:
    explicit Heartbeat(std::function<void()> onTick) : m_onTick(std::move(onTick)) {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longestNs = qMax(m_longestNs, m_sinceLast.nsecsElapsed());
            m_sinceLast.restart();
            m_onTick();
        });
    }
    void start() {
        m_sinceLast.start();
        m_timer.start();
    }
    void stop() { m_timer.stop(); }
    double longestMs() const { return m_longestNs / 1e6; }

private:
    std::function<void()> m_onTick;
    QTimer m_timer;
    QElapsedTimer m_sinceLast;
    qint64 m_longestNs = 0;
};

void RunEventsFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    PinLocalTimeZone(); // as the program's entry does
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_window TREE QUENDAL_SCAN\n");
        return 2;
    }
    const QString tree = QString::fromLocal8Bit(argv[1]);
    const QString scan = QString::fromLocal8Bit(argv[2]);
    const QString type = QStringLiteral("All Files (*.*)");

    // A fresh settings folder: no recent lists or saved options from a person's own use.
    QTemporaryDir config;
    const auto medium = CreateIniSettingsMedium(config.path());
    SilentWarnings warnings;
    NoFolderPicker picker;
    FormServices services;
    services.settings = medium.get();
    services.warnings = &warnings;
    services.folderPicker = &picker;
    services.programFolder = QStringLiteral("/tmp");
    TFindFileForm form(services);
    form.resize(900, 500);
    form.show();
    Controls(form).TypeDropdown->setEditText(type);
    Controls(form).LookInEdit->setEditText(tree);
    Controls(form).IncludeSubfoldersCheck->setChecked(true); // as quendal-scan searches by default
    RunEventsFor(100); // the first paint is not part of the search

    QEventLoop loop;
    bool searching = false;
    Heartbeat heartbeat([&] {
        if (searching && !form.searchRunning() && Controls(form).FindButton->isEnabled())
            loop.quit();
    });

    QElapsedTimer timer;
    heartbeat.start();
    timer.start();
    Controls(form).FindButton->click();
    searching = true;
    loop.exec();
    const double windowSeconds = timer.nsecsElapsed() / 1e9;
    searching = false;
    RunEventsFor(200); // a stall in the work after the end shows as a late heartbeat
    heartbeat.stop();
    const QString windowStatus = Controls(form).StatusBar1->text();

    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    timer.restart();
    process.start(scan, {QStringLiteral("--type"), type, tree});
    process.waitForFinished(-1);
    const double cliSeconds = timer.nsecsElapsed() / 1e9;
    // Both must have run the same search for the times to compare.
    const QString cliStatus = QString::fromUtf8(process.readAllStandardError()).trimmed();
    const bool same = cliStatus.endsWith(windowStatus.trimmed()) && !windowStatus.isEmpty();
    if (!same)
        std::fprintf(stderr,
                     "bench_window: the window ended with \"%s\", quendal-scan with \"%s\"\n",
                     qPrintable(windowStatus), qPrintable(cliStatus));

    std::printf("%.4f %.4f %.1f %s %s\n", windowSeconds, cliSeconds, heartbeat.longestMs(),
                same ? "same" : "DIFFERENT", qPrintable(windowStatus));
    return 0;
}
