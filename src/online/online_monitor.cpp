/*
 * Runs online checks on a std::jthread. The loop waits on wake_ for the check interval, a
 * CheckSoon request or a stop, then runs CheckOnline and hands the result to the listener.
 * checkRequested_ starts true, so the first check runs at once. thread_ is declared last, so the
 * other members exist before the thread starts.
 */
#include "online/online_monitor.h"

#include "online/limits.h"
#include "support/event_log.h"

#include <exception>

namespace ws {

TOnlineMonitor::TOnlineMonitor(TListener listener)
    : listener_(std::move(listener)), thread_([this](std::stop_token stop) { Run(stop); }) {}

TOnlineMonitor::~TOnlineMonitor() {
    Stop();
}

void TOnlineMonitor::CheckSoon() {
    {
        std::lock_guard guard(mutex_);
        checkRequested_ = true;
    }
    wake_.notify_all();
}

void TOnlineMonitor::Stop() {
    if (!thread_.joinable()) return;
    // CheckOnline is given cancel_, so setting it lets a request in progress end before the join
    // waits on it.
    cancel_ = true;
    thread_.request_stop();
    wake_.notify_all();
    thread_.join();
}

void TOnlineMonitor::Run(std::stop_token stop) {
    while (!stop.stop_requested()) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait_for(lock, stop, online_limits::OnlineCheckInterval,
                           [this] { return checkRequested_; });
            // A request made during the wait is consumed here, and several requests become one
            // check.
            checkRequested_ = false;
        }
        if (stop.stop_requested()) return;
        try {
            TOnlineCheck check = CheckOnline(&cancel_);
            // No result is delivered once a stop is asked for, even if the check finished.
            if (!stop.stop_requested() && listener_) listener_(check);
        } catch (const std::exception& e) {
            LogEvent(TEventLevel::Error, std::string("Online check: ") + e.what());
        } catch (...) {
            LogEvent(TEventLevel::Error, "Online check failed");
        }
    }
}

} // namespace ws
