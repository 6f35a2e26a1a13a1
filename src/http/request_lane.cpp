#include "http/request_lane.h"

namespace ws::http {

TRequestLane::TPass& TRequestLane::TPass::operator=(TPass&& other) noexcept {
    if (this != &other) {
        if (lane_) lane_->Leave();
        lane_ = other.lane_;
        other.lane_ = nullptr;
    }
    return *this;
}

TRequestLane::TPass::~TPass() {
    if (lane_) lane_->Leave();
}

TRequestLane::TPass TRequestLane::Enter() {
    std::unique_lock guard(mutex_);
    if (width_ <= 0) return TPass();
    // Tickets keep the order of arrival: a request that just came cannot overtake one that
    // has waited.
    const std::uint64_t ticket = nextTicket_++;
    turn_.wait(guard, [&] { return ticket == servedUpTo_ && inside_ < width_; });
    ++servedUpTo_;
    ++inside_;
    // The next in turn may find a place too.
    turn_.notify_all();
    return TPass(this);
}

void TRequestLane::Leave() {
    {
        std::lock_guard guard(mutex_);
        --inside_;
    }
    turn_.notify_all();
}

void TRequestLane::SetWidth(int width) {
    std::lock_guard guard(mutex_);
    width_ = width;
}

int TRequestLane::Inside() const {
    std::lock_guard guard(mutex_);
    return inside_;
}

int TRequestLane::Waiting() const {
    std::lock_guard guard(mutex_);
    return static_cast<int>(nextTicket_ - servedUpTo_);
}

} // namespace ws::http
