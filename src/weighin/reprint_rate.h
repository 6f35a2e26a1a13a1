#pragma once
// How often one weigh-in's receipt may be printed again: a burst of reprint requests (a phone
// pipelining hundreds) starts one print job, not hundreds.
#include "weighin/limits.h"

#include <chrono>
#include <map>
#include <mutex>
#include <string>

namespace ws {

class TReprintRate {
  public:
    using TClock = std::chrono::steady_clock;
    explicit TReprintRate(TClock::duration interval = weighin_limits::ReprintInterval,
                          std::size_t remembered = weighin_limits::ReprintsRemembered)
        : interval_(interval), remembered_(remembered) {}

    // True (and remembered) when the weigh-in's last reprint is at least the interval ago.
    bool Take(const std::string& weighIn, TClock::time_point now);

  private:
    void ForgetOldest();

    TClock::duration interval_;
    std::size_t remembered_;
    std::mutex mutex_;
    std::map<std::string, TClock::time_point> last_;
};

} // namespace ws
