#pragma once
// A print service of the test's own: a cupsd with its files in a temp directory, listening on a
// local socket, with one raw queue whose device is a TCP sink that appends every job's bytes to
// a file, as a network receipt printer on port 9100 would receive them.
#include "child_process.h"
#include "testkit/temp_dir.h"

#include <string>

namespace ws::testkit {

inline constexpr const char* TestPrinter = "TESTPRN";

class THermeticCups {
  public:
    ~THermeticCups() { Stop(); }

    // Starts everything and points this process (CUPS_SERVER) at it; false with the reason.
    bool Start(std::string& error);
    void Stop();

    // What the printer received so far.
    std::string Received() const;
    void ClearReceived();
    // Waits until the printer has received at least that many bytes.
    bool AwaitReceived(std::size_t bytes) const;

  private:
    bool StartSink(int port, std::string& error);
    bool StartDaemon(std::string& error);

    testkit::TempDir dir_;
    TChildProcess sink_;
    TChildProcess cupsd_;
};

} // namespace ws::testkit
