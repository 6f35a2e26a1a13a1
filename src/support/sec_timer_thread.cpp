/*
 * Polls on its own jthread every TimerPollInterval and, while Enabled, calls the handler once
 * Interval seconds have passed since the last firing.
 */
#include "support/sec_timer_thread.h"

#include "support/event_log.h"
#include "support/limits.h"

#include <exception>

namespace ws {

TSecTimerThread::TSecTimerThread(int intervalSeconds, std::function<void()> onTimer)
    : Interval(intervalSeconds), onTimer_(std::move(onTimer)), lastFiring_(Clock::now()),
      thread_([this](std::stop_token stop) { Run(stop); }) {}

TSecTimerThread::~TSecTimerThread() {
    Stop();
}

void TSecTimerThread::Stop() {
    Enabled = false;
    thread_.request_stop();
    // When the handler calls Stop on the timer's own thread, the join is skipped because joining
    // itself would throw.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void TSecTimerThread::Run(std::stop_token stop) {
    while (!stop.stop_requested()) {
        if (Enabled) Tick();
        std::this_thread::sleep_for(support_limits::TimerPollInterval);
    }
}

void TSecTimerThread::Tick() {
    auto now = Clock::now();
    auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(now - lastFiring_).count();
    // lastFiring_ starts at construction, so enabling the timer after Interval has already passed
    // fires it at the next poll.
    if (elapsed < Interval) return;
    if (onTimer_) {
        try {
            onTimer_();
        } catch (const std::exception& e) {
            LogEvent(TEventLevel::Error, std::string("timer handler failed: ") + e.what());
        } catch (...) {
            LogEvent(TEventLevel::Error, "timer handler failed");
        }
    }
    // Taken after the handler returns, so the interval counts from its end, even when the handler
    // threw and the error was logged.
    lastFiring_ = Clock::now();
}

} // namespace ws
