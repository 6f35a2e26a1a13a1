#pragma once
// Collects the station's event-log entries while a test runs.
#include "support/event_log.h"

#include <mutex>
#include <string>
#include <vector>

namespace ws::devtest {

class TEventCapture {
  public:
    TEventCapture();
    ~TEventCapture();
    TEventCapture(const TEventCapture&) = delete;
    TEventCapture& operator=(const TEventCapture&) = delete;

    bool Contains(const std::string& part) const;
    std::string All() const;
};

} // namespace ws::devtest
