#include "support/data_buffer.h"

#include <algorithm>

namespace ws {

// One slot stays free so that a full ring never looks empty.
TDataBuffer::TDataBuffer(std::size_t capacity) : Items(std::max<std::size_t>(capacity, 1) + 1) {}

int TDataBuffer::Push(const std::string& line) {
    std::unique_lock guard(Lock, std::try_to_lock);
    if (!guard.owns_lock()) return 0;
    if (Next(WriteIndex) != ReadIndex) {
        Items[WriteIndex] = line;
        WriteIndex = Next(WriteIndex);
    }
    return static_cast<int>(WriteIndex > ReadIndex ? WriteIndex - ReadIndex
                                                   : ReadIndex - WriteIndex);
}

bool TDataBuffer::HasData() {
    std::unique_lock guard(Lock, std::try_to_lock);
    return guard.owns_lock() && ReadIndex != WriteIndex;
}

std::string TDataBuffer::Pop() {
    std::unique_lock guard(Lock, std::try_to_lock);
    if (!guard.owns_lock() || ReadIndex == WriteIndex) return {};
    std::string line = std::move(Items[ReadIndex]);
    Items[ReadIndex].clear();
    ReadIndex = Next(ReadIndex);
    return line;
}

} // namespace ws
