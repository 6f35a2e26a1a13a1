#pragma once
// SIGINT and SIGTERM end the station in an orderly way, with or without its window. They are
// blocked in every thread and taken by sigwait only, so no handler (the database engine installs
// one of its own when it loads) runs in the middle of whatever a thread is doing.
#include <csignal>
#include <functional>
#include <thread>

namespace ws {

// Blocks both signals in the calling thread; call it first in main, before any thread starts,
// so every later thread inherits the mask. The set to wait for.
sigset_t BlockEndSignals();

// A thread that takes the end signals and calls onSignal (on that thread) for each one.
class TEndSignalWatcher {
  public:
    TEndSignalWatcher(sigset_t signals, std::function<void()> onSignal);

  private:
    std::jthread thread_;
};

} // namespace ws
