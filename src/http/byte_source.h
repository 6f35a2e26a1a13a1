#pragma once
// Where the request reader gets its bytes: a connection's socket, or memory (tests, fuzzing).
// The reader never touches a socket itself, so the same code parses both.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string_view>

namespace ws::http {

class TByteSource {
  public:
    using TDeadline = std::optional<std::chrono::steady_clock::time_point>;
    virtual ~TByteSource() = default;
    // Up to capacity bytes into buffer and their count; 0 when no more will come (the peer
    // closed, a time-out or the deadline passed, or an error).
    virtual std::size_t Read(char* buffer, std::size_t capacity) = 0;
    // Reading fails once this moment has passed; nothing clears it.
    virtual void SetDeadline(TDeadline deadline) = 0;
};

// A connected socket: every read waits at most idleTimeout for the next bytes, and never past
// the deadline.
class TSocketSource final : public TByteSource {
  public:
    TSocketSource(int socket, std::chrono::milliseconds idleTimeout);
    std::size_t Read(char* buffer, std::size_t capacity) override;
    void SetDeadline(TDeadline deadline) override { deadline_ = deadline; }

  private:
    const int socket_;
    const std::chrono::milliseconds idleTimeout_;
    TDeadline deadline_;
};

// Bytes held in memory, handed out at most maxChunk at a time (so a test or the fuzzer can
// split a request anywhere); deadlines never pass.
class TMemorySource final : public TByteSource {
  public:
    explicit TMemorySource(std::string_view data, std::size_t maxChunk = SIZE_MAX);
    std::size_t Read(char* buffer, std::size_t capacity) override;
    void SetDeadline(TDeadline) override {}

  private:
    std::string_view data_;
    const std::size_t maxChunk_;
};

} // namespace ws::http
