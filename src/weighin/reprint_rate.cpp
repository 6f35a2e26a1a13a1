#include "weighin/reprint_rate.h"

#include <algorithm>

namespace ws {

bool TReprintRate::Take(const std::string& weighIn, TClock::time_point now) {
    std::lock_guard lock(mutex_);
    auto it = last_.find(weighIn);
    if (it != last_.end() && now - it->second < interval_) return false;
    // Only a new key evicts another; a refused key is not recorded.
    if (it == last_.end() && last_.size() >= remembered_) ForgetOldest();
    last_[weighIn] = now;
    return true;
}

void TReprintRate::ForgetOldest() {
    auto oldest = std::min_element(last_.begin(), last_.end(), [](const auto& a, const auto& b) {
        return a.second < b.second;
    });
    if (oldest != last_.end()) last_.erase(oldest);
}

} // namespace ws
