/*
 * Passes lines between threads through a ring: Push writes at writeIndex_, Pop reads at
 * readIndex_, and equal indexes mean empty. Every call only tries the mutex, so a busy lock reads
 * as nothing (Push returns 0, HasData false, Pop an empty string), and callers must try again
 * rather than take that as an empty ring. A capacity of 0 is treated as 1.
 */
#include "support/data_buffer.h"

#include <algorithm>

namespace ws {

// One slot stays free so that a full ring never looks empty.
TDataBuffer::TDataBuffer(std::size_t capacity) : items_(std::max<std::size_t>(capacity, 1) + 1) {}

// The ring is full when the slot after the write index is the read index.
int TDataBuffer::Push(const std::string& line) {
    std::unique_lock guard(lock_, std::try_to_lock);
    if (!guard.owns_lock()) return 0;
    if (Next(writeIndex_) != readIndex_) {
        items_[writeIndex_] = line;
        writeIndex_ = Next(writeIndex_);
    }
    return static_cast<int>(writeIndex_ > readIndex_ ? writeIndex_ - readIndex_
                                                     : readIndex_ - writeIndex_);
}

bool TDataBuffer::HasData() {
    std::unique_lock guard(lock_, std::try_to_lock);
    return guard.owns_lock() && readIndex_ != writeIndex_;
}

std::string TDataBuffer::Pop() {
    std::unique_lock guard(lock_, std::try_to_lock);
    if (!guard.owns_lock() || readIndex_ == writeIndex_) return {};
    // Clearing the moved-from slot leaves it empty instead of in an unspecified state.
    std::string line = std::move(items_[readIndex_]);
    items_[readIndex_].clear();
    readIndex_ = Next(readIndex_);
    return line;
}

} // namespace ws
