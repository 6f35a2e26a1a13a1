#include "app/end_signals.h"

#include "app/limits.h"

#include <ctime>
#include <pthread.h>

namespace ws {
namespace {

void IgnoreWhileBlocked(int) {}

} // namespace

sigset_t BlockEndSignals() {
    // A shell starts background programs with SIGINT ignored, and an ignored signal never
    // reaches sigwait, so both get a handler of their own first.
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

TEndSignalWatcher::TEndSignalWatcher(sigset_t signals, std::function<void()> onSignal)
    : thread_([signals, onSignal = std::move(onSignal)](std::stop_token stop) {
          const auto poll = app_limits::EndSignalPoll;
          const timespec wait{0, std::chrono::nanoseconds(poll).count()};
          while (!stop.stop_requested())
              if (sigtimedwait(&signals, nullptr, &wait) > 0) onSignal();
      }) {}

} // namespace ws
