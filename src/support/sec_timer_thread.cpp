#include "support/sec_timer_thread.h"

#include "support/event_log.h"
#include "support/limits.h"

#include <exception>

namespace ws {

TSecTimerThread::TSecTimerThread(int intervalSeconds, std::function<void()> onTimer)
    : Interval(intervalSeconds), OnTimer(std::move(onTimer)), LastFiring(Clock::now()),
      Thread([this](std::stop_token stop) { Run(stop); }) {}

TSecTimerThread::~TSecTimerThread() {
    Stop();
}

void TSecTimerThread::Stop() {
    Enabled = false;
    Thread.request_stop();
    if (Thread.joinable() && Thread.get_id() != std::this_thread::get_id()) Thread.join();
}

void TSecTimerThread::Run(std::stop_token stop) {
    while (!stop.stop_requested()) {
        if (Enabled) Tick();
        std::this_thread::sleep_for(support_limits::TimerPollInterval);
    }
}

void TSecTimerThread::Tick() {
    auto now = Clock::now();
    auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(now - LastFiring).count();
    if (elapsed < Interval) return;
    if (OnTimer) {
        try {
            OnTimer();
        } catch (const std::exception& e) {
            LogEvent(TEventLevel::Error, std::string("timer handler failed: ") + e.what());
        } catch (...) {
            LogEvent(TEventLevel::Error, "timer handler failed");
        }
    }
    LastFiring = Clock::now();
}

} // namespace ws
