/*
 * Keeps the stop target and the last signal number in process-wide atomics, which the handler
 * writes and the rest of the program reads. SIGHUP is hooked only outside Windows.
 */
#include "StopSignals.h"

#include <QtGlobal>
#include <csignal>

namespace {
std::atomic<std::atomic<bool>*> g_target{nullptr};
std::atomic<int> g_caught{0};

extern "C" void OnStopSignal(int signalNumber) {
    g_caught.store(signalNumber);
    // With a null target, between runs, only the signal number is kept.
    if (std::atomic<bool>* stop = g_target.load())
        stop->store(true);
}
} // namespace

void InstallStopSignals() {
#ifdef Q_OS_WIN
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
#else
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signalNumber, &action, nullptr);
#endif
}

std::atomic<std::atomic<bool>*>& StopSignalTarget() {
    return g_target;
}

int CaughtStopSignal() {
    return g_caught.load();
}
