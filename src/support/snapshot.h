#pragma once
// A value shared between threads that is replaced whole: a reader takes the current snapshot and
// keeps it for as long as it needs (a whole request), a writer publishes a new one. Readers
// never see a half-written value and never wait for a writer's work, only for a pointer copy.
// Every process-wide value of the station is one of these (support/process_values.h).
#include <memory>
#include <mutex>
#include <optional>

namespace ws {

template <class T> class TSnapshot {
  public:
    using TValue = std::shared_ptr<const T>;

    TSnapshot() : value_(std::make_shared<const T>()) {}
    explicit TSnapshot(T initial) : value_(std::make_shared<const T>(std::move(initial))) {}
    TSnapshot(const TSnapshot&) = delete;
    TSnapshot& operator=(const TSnapshot&) = delete;

    TValue Get() const {
        std::lock_guard guard(pointerMutex_);
        return value_;
    }
    // Returns the replaced value, so that its last owner frees it outside the lock.
    TValue Publish(T value) { return Publish(std::make_shared<const T>(std::move(value))); }
    TValue Publish(TValue value) {
        std::lock_guard writing(writerMutex_);
        return Swap(std::move(value));
    }
    // A change that depends on the current value: change(current) returns the value to publish,
    // or nothing to keep the current one. Changes and publications run one at a time, so no
    // writer undoes another's change; readers go on reading the old value meanwhile. True when
    // a value was published.
    template <class TChange> bool Update(TChange&& change) {
        std::lock_guard writing(writerMutex_);
        std::optional<T> next = change(static_cast<const T&>(*Get()));
        if (!next) return false;
        Swap(std::make_shared<const T>(std::move(*next)));
        return true;
    }

  private:
    TValue Swap(TValue value) {
        std::lock_guard guard(pointerMutex_);
        value_.swap(value);
        return value;
    }

    std::mutex writerMutex_;          // one writer at a time
    mutable std::mutex pointerMutex_; // held only to copy or swap the pointer
    TValue value_;
};

} // namespace ws
