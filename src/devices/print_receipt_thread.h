#pragma once
// TPrintReceipt: one short-lived background thread per receipt that sends the copies to the
// printer one after another. The caller's work (the weigh-in) is done before it starts, and
// nothing the thread does can reach back: it owns copies of its data, reports failures only to
// the event log, and lets no exception out.
#include <chrono>
#include <string>

namespace ws {

class TPrintReceipt {
  public:
    // Starts the thread and returns at once. Copies below 1 print nothing.
    static void Start(std::string printerName, std::string text, int copies,
                      std::string defaultsDirectory);

    // Receipt threads still running; shutdown and tests wait for them to end.
    static int Running();
    // Waits until no receipt thread runs or the time is up; true when none runs.
    static bool WaitUntilIdle(std::chrono::milliseconds timeout);
};

} // namespace ws
