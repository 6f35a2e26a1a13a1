#pragma once
// Reassembles lines from the pieces a serial read returns. A line ends with a line feed; bytes
// of an unfinished line wait for the next piece.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ws {

class TLineSplitter {
  public:
    explicit TLineSplitter(std::size_t maxLineBytes) : maxLineBytes_(maxLineBytes) {}

    void Append(std::string_view bytes);
    // The next complete line without its line feed; nothing while no line is complete.
    std::optional<std::string> TakeLine();
    // Forgets a partial line, e.g. after the port was reopened.
    void Clear() { pending_.clear(); }

  private:
    std::size_t maxLineBytes_;
    std::string pending_;
};

} // namespace ws
