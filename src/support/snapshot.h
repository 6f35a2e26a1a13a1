#pragma once
// A value shared between threads that is replaced whole: a reader takes the current snapshot and
// keeps it for as long as it needs (a whole request), a writer publishes a new one. Readers
// never see a half-written value and never wait for a writer's work, only for a pointer copy.
#include <memory>
#include <mutex>

namespace ws {

template <class T> class TSnapshot {
  public:
    TSnapshot() : value_(std::make_shared<const T>()) {}
    explicit TSnapshot(T initial) : value_(std::make_shared<const T>(std::move(initial))) {}
    TSnapshot(const TSnapshot&) = delete;
    TSnapshot& operator=(const TSnapshot&) = delete;

    std::shared_ptr<const T> Get() const {
        std::lock_guard guard(mutex_);
        return value_;
    }
    // Returns the replaced value, so that its last owner frees it outside the lock.
    std::shared_ptr<const T> Publish(T value) {
        return Publish(std::make_shared<const T>(std::move(value)));
    }
    std::shared_ptr<const T> Publish(std::shared_ptr<const T> value) {
        std::lock_guard guard(mutex_);
        value_.swap(value);
        return value;
    }

  private:
    mutable std::mutex mutex_;
    std::shared_ptr<const T> value_;
};

} // namespace ws
