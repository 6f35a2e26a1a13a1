#include "devices/line_splitter.h"

namespace ws {

void TLineSplitter::Append(std::string_view bytes) {
    pending_.append(bytes);
    // An unfinished line longer than any scale sends is noise (wrong baud rate): drop it.
    auto lastFeed = pending_.rfind('\n');
    std::size_t tailStart = lastFeed == std::string::npos ? 0 : lastFeed + 1;
    if (pending_.size() - tailStart > maxLineBytes_) pending_.erase(tailStart);
}

std::optional<std::string> TLineSplitter::TakeLine() {
    auto end = pending_.find('\n');
    if (end == std::string::npos) return std::nullopt;
    std::string line = pending_.substr(0, end);
    pending_.erase(0, end + 1);
    return line;
}

} // namespace ws
