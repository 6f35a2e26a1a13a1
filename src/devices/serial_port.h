#pragma once
// A serial port set up for a scale: 9600 baud, 8 data bits, no parity, 1 stop bit, no flow
// control, raw bytes. Any device path that is a terminal is accepted, so pseudo-terminals and
// ports the listing does not know work as well.
#include "support/result.h"

#include <chrono>
#include <string>
#include <vector>

namespace ws {

enum class TPortRead {
    Data,    // bytes were appended
    Timeout, // nothing arrived in time
    Closed,  // the device went away or failed; the port is closed now
};

class TSerialPort {
  public:
    TSerialPort() = default;
    ~TSerialPort();
    TSerialPort(const TSerialPort&) = delete;
    TSerialPort& operator=(const TSerialPort&) = delete;

    // Opens and configures the port and discards what was waiting in it before.
    TResult Open(const std::string& path);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

    // Waits up to timeout for bytes and appends what arrived to out.
    TPortRead Read(std::string& out, std::chrono::milliseconds timeout);

  private:
    int fd_ = -1;
};

// The serial ports of this machine: /dev/ttyS*, /dev/ttyUSB* and /dev/ttyACM* that exist, in
// natural order (ttyS2 before ttyS10). The directory is a parameter for tests.
std::vector<std::string> ListSerialPorts(const std::string& deviceDirectory = "/dev/");

} // namespace ws
