/*
 * A shared byte counter guarded by one mutex: Take waits on a condition variable until the used
 * bytes plus the request fit, and both Give and SetCapacity wake the waiters to check again.
 */
#include "http/body_budget.h"

namespace ws::http {

void TBodyBudget::SetCapacity(std::int64_t capacity) {
    std::lock_guard guard(lock_);
    capacity_ = capacity;
    freed_.notify_all();
}

bool TBodyBudget::Take(std::int64_t bytes, std::chrono::milliseconds wait) {
    std::unique_lock guard(lock_);
    // Waiting cannot help a request larger than the whole budget.
    if (bytes > capacity_) return false;
    if (!freed_.wait_for(guard, wait, [&] { return used_ + bytes <= capacity_; })) return false;
    used_ += bytes;
    return true;
}

void TBodyBudget::Give(std::int64_t bytes) {
    if (bytes <= 0) return;
    std::lock_guard guard(lock_);
    used_ -= bytes;
    freed_.notify_all();
}

std::int64_t TBodyBudget::InUse() const {
    std::lock_guard guard(lock_);
    return used_;
}

} // namespace ws::http
