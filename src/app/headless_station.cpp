#include "app/headless_station.h"

#include "app/station_services.h"
#include "db/engine.h"
#include "support/file_utils.h"
#include "support/instance_lock.h"
#include "support/program_state.h"
#include "support/station_paths.h"
#include "support/translate.h"

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <pthread.h>

namespace ws {
namespace {

constexpr int ExitAnotherInstance = 1;
constexpr int ExitNoLockFile = 2;

bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

void IgnoreWhileBlocked(int) {}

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

bool HaveDisplay() {
    return Set("DISPLAY") || Set("WAYLAND_DISPLAY");
}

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

    SetWeighInDate(Today());
    if (TResult made = CreateStationDirectories(paths); !made)
        std::cerr << made.Message << std::endl;
    CreateSharedTranslators(paths.Base);
    if (TResult engine = InitDatabaseEngine(paths.Base + "fblock"); !engine)
        std::cerr << engine.Message << std::endl;

    int exitCode = 0;
    {
        TStationServices services(paths);
        for (const auto& line : services.StartServices())
            std::cout << line << std::endl;
        int signal = 0;
        sigwait(&endSignals, &signal);
        std::cout << "Stopping the weigh station" << std::endl;
        services.StopServices();
    }
    FreeSharedTranslators();
    lock.Release();
    return exitCode;
}

} // namespace ws
