#pragma once
// Collects the station's event-log entries while it lives (one at a time), with the log set to
// verbose.
#include "support/event_log.h"

#include <string>
#include <vector>

namespace ws::testkit {

class TEventCapture {
  public:
    TEventCapture();
    ~TEventCapture();
    TEventCapture(const TEventCapture&) = delete;
    TEventCapture& operator=(const TEventCapture&) = delete;

    std::vector<std::string> Messages() const;
    // The messages holding part, in order.
    std::vector<std::string> Containing(const std::string& part) const;
    bool Contains(const std::string& part) const { return !Containing(part).empty(); }
    // Every message, one a line.
    std::string All() const;
};

} // namespace ws::testkit
