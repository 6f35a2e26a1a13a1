/*
 * Bytes for the request reader, from a socket or from memory. The socket source polls for each
 * piece within the idle time-out and the optional deadline. The memory source hands out a view in
 * bounded pieces. Both signal the end of input by returning 0.
 */
#include "http/byte_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>

namespace ws::http {

TSocketSource::TSocketSource(int socket, std::chrono::milliseconds idleTimeout)
    : socket_(socket), idleTimeout_(idleTimeout) {}

std::size_t TSocketSource::Read(char* buffer, std::size_t capacity) {
    using namespace std::chrono;
    for (;;) {
        milliseconds wait = idleTimeout_;
        if (deadline_) {
            auto left = duration_cast<milliseconds>(*deadline_ - steady_clock::now());
            if (left.count() <= 0) return 0;
            // The cast truncates, so 1 ms is added. With 1.7 ms left, poll waits 2 ms, and the
            // next pass finds the deadline gone and returns 0.
            wait = std::min(wait, left + milliseconds(1));
        }
        pollfd ready{socket_, POLLIN, 0};
        int polled = ::poll(&ready, 1, static_cast<int>(wait.count()));
        if (polled < 0 && errno == EINTR) continue;
        if (polled <= 0) return 0;
        // Non-blocking, because poll's readiness can vanish before the read. EAGAIN then loops
        // back to poll instead of blocking past the deadline.
        ssize_t got = ::recv(socket_, buffer, capacity, MSG_DONTWAIT);
        if (got > 0) return static_cast<std::size_t>(got);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        return 0;
    }
}

TMemorySource::TMemorySource(std::string_view data, std::size_t maxChunk)
    : data_(data), maxChunk_(std::max<std::size_t>(maxChunk, 1)) {}

std::size_t TMemorySource::Read(char* buffer, std::size_t capacity) {
    std::size_t count = std::min({capacity, maxChunk_, data_.size()});
    if (count == 0) return 0;
    std::memcpy(buffer, data_.data(), count);
    data_.remove_prefix(count);
    return count;
}

} // namespace ws::http
