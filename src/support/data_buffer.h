#pragma once
// A fixed-size ring of text lines whose operations never block: each only tries the lock and
// gives up at once when another thread holds it.
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace ws {

class TDataBuffer {
  public:
    explicit TDataBuffer(std::size_t capacity);
    virtual ~TDataBuffer() = default;
    TDataBuffer(const TDataBuffer&) = delete;
    TDataBuffer& operator=(const TDataBuffer&) = delete;

    // Stores the line unless the lock is busy or the ring is full (then the new line is
    // dropped, so waiting lines are never overwritten). Returns the distance of the indexes.
    int Push(const std::string& line);
    bool HasData();
    std::string Pop();

  private:
    std::size_t Next(std::size_t index) const { return (index + 1) % items_.size(); }

    std::vector<std::string> items_;
    std::size_t readIndex_ = 0;
    std::size_t writeIndex_ = 0;
    std::mutex lock_;
};

} // namespace ws
