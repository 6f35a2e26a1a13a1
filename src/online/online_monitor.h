#pragma once
// The background online check: at once after starting, then every five minutes, the station
// asks the service for its newest version and publishes whether it is connected. The checks run
// on the monitor's own thread, so a station without internet starts and serves pages at once.
#include "online/online_service.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace ws {

class TOnlineMonitor {
  public:
    // Called on the monitor's thread after every check (the window moves it to its own thread).
    using TListener = std::function<void(const TOnlineCheck&)>;

    explicit TOnlineMonitor(TListener listener = {});
    ~TOnlineMonitor();
    TOnlineMonitor(const TOnlineMonitor&) = delete;
    TOnlineMonitor& operator=(const TOnlineMonitor&) = delete;

    // Asks for a check now (a double-click on the window's online panel); returns at once.
    void CheckSoon();
    // Abandons a running request and joins the thread.
    void Stop();

  private:
    void Run(std::stop_token stop);

    TListener listener_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    bool checkRequested_ = true;
    std::atomic<bool> cancel_{false};
    std::jthread thread_;
};

} // namespace ws
