#pragma once
// Bytes of request bodies that all connections may hold in memory at once, so that many
// devices posting large forms together cannot take the station's memory: a body over the
// budget waits for others to be answered, and is refused when they are not in time.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace ws::http {

class TBodyBudget {
  public:
    explicit TBodyBudget(std::int64_t capacity) : capacity_(capacity) {}
    void SetCapacity(std::int64_t capacity);
    // Takes bytes, waiting up to wait for others to give theirs back; false, taking nothing,
    // when they did not in time (or bytes exceed the whole capacity).
    bool Take(std::int64_t bytes, std::chrono::milliseconds wait);
    void Give(std::int64_t bytes);
    std::int64_t InUse() const;

  private:
    mutable std::mutex lock_;
    std::condition_variable freed_;
    std::int64_t capacity_;
    std::int64_t used_ = 0;
};

} // namespace ws::http
