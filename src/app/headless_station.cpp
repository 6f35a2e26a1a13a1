#include "app/headless_station.h"

#include "app/station_services.h"
#include "app/station_start.h"
#include "online/online_monitor.h"
#include "support/file_utils.h"
#include "support/instance_lock.h"
#include "support/station_paths.h"

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <pthread.h>

namespace ws {
namespace {

constexpr int ExitAnotherInstance = 1;
constexpr int ExitNoLockFile = 2;

void IgnoreWhileBlocked(int) {}

void PrintLines(const std::vector<std::string>& lines) {
    for (const auto& line : lines)
        std::cout << line << std::endl;
}

// Signals are taken by sigwait on the main thread only; every thread started later inherits
// the mask. A shell starts background programs with SIGINT ignored, and an ignored signal never
// reaches sigwait, so both get a handler of their own first.
sigset_t BlockEndSignals() {
    std::signal(SIGINT, IgnoreWhileBlocked);
    std::signal(SIGTERM, IgnoreWhileBlocked);
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    return signals;
}

} // namespace

int RunHeadlessStation() {
    sigset_t endSignals = BlockEndSignals();
    const TStationPaths paths = TStationPaths::At(AppDir());
    SetStationPaths(paths);

    TInstanceLock lock;
    TLockState state = lock.State();
    if (state == TLockState::HeldByOther) {
        std::cout << "Please Note: " << AnotherInstanceText << std::endl;
        return ExitAnotherInstance;
    }
    if (state == TLockState::Stale)
        std::cout << "Taking over the lock file " << lock.Path() << " of a station that ended"
                  << std::endl;
    if (!lock.Take()) return ExitNoLockFile;

    PrepareStation(paths);
    int exitCode = 0;
    {
        TStationServices services(paths);
        services.SetRestartListener(PrintLines);
        PrintLines(services.StartServices());
        // Without the window the online check runs on a thread of its own, never on the
        // start-up path.
        auto online = std::make_unique<TOnlineMonitor>();
        // New settings may name another service, or start the station's own: checked at once.
        services.SetRestartListener(
            [monitor = online.get()](const std::vector<std::string>& lines) {
                PrintLines(lines);
                monitor->CheckSoon();
            });
        int signal = 0;
        sigwait(&endSignals, &signal);
        std::cout << "Stopping the weigh station" << std::endl;
        services.SetRestartListener(PrintLines);
        online.reset();
        services.StopServices();
    }
    EndStation();
    lock.Release();
    return exitCode;
}

} // namespace ws
