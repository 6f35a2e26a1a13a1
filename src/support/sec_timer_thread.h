#pragma once
// A thread that calls its handler every Interval whole seconds while enabled. The handler runs
// on this thread and calls never overlap.
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace ws {

class TSecTimerThread {
  public:
    using Clock = std::chrono::steady_clock;

    explicit TSecTimerThread(int intervalSeconds, std::function<void()> onTimer = {});
    ~TSecTimerThread();
    TSecTimerThread(const TSecTimerThread&) = delete;
    TSecTimerThread& operator=(const TSecTimerThread&) = delete;

    std::atomic<bool> Enabled{false};
    const int Interval;

    // Disables the timer and waits for the thread (and a handler call in progress) to end.
    void Stop();

    // Set before enabling; the thread reads it only while enabled.
    void SetOnTimer(std::function<void()> handler) { onTimer_ = std::move(handler); }

  private:
    void Run(std::stop_token stop);
    void Tick();

    std::function<void()> onTimer_;
    Clock::time_point lastFiring_;
    std::jthread thread_;
};

} // namespace ws
