#include "app/headless_station.h"

#include "app/end_signals.h"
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

void PrintLines(const std::vector<std::string>& lines) {
    for (const auto& line : lines)
        std::cout << line << std::endl;
}

} // namespace

int RunHeadlessStation(const std::string& baseDir) {
    // Signals are taken by sigwait on this thread only.
    sigset_t endSignals = BlockEndSignals();
    const TStationPaths paths = TStationPaths::At(baseDir);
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
