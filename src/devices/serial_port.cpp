/*
 * Wraps a POSIX file descriptor as the scale's serial port. Open sets the line to raw 9600 baud, 8
 * data bits, no parity, one stop bit and no flow control, then flushes queued input. Read polls
 * with a time-out and appends what one read returns. A hang-up or read error closes the
 * descriptor, so the caller must open it again. ListSerialPorts scans a device directory for ttyS,
 * ttyUSB and ttyACM names and sorts them by prefix, then by number.
 */
#include "devices/serial_port.h"

#include "devices/limits.h"
#include "support/file_utils.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <termios.h>
#include <tuple>
#include <unistd.h>

namespace ws {
namespace {

TResult SystemFailure(const std::string& what, const std::string& path) {
    // errno is read here, so this must run straight after the failing call, before anything else
    // can change errno.
    return TResult::Failure(TErrorKind::SerialPort,
                            what + " " + path + ": " + std::strerror(errno));
}

bool ConfigureScaleLine(int fd) {
    termios settings{};
    // tcgetattr fails on a file that is not a terminal, so such a path is refused here.
    if (::tcgetattr(fd, &settings) != 0) return false;
    ::cfmakeraw(&settings);
    // After cfmakeraw, these flags force 8 data bits, no parity, one stop bit and no hardware flow
    // control; CLOCAL ignores the modem lines.
    settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    settings.c_cflag |= CS8 | CLOCAL | CREAD;
    settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    // With VMIN and VTIME at 0, read returns at once with whatever is there; the waiting is left
    // to poll in Read.
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    if (::cfsetispeed(&settings, B9600) != 0 || ::cfsetospeed(&settings, B9600) != 0) return false;
    return ::tcsetattr(fd, TCSANOW, &settings) == 0;
}

// "ttyUSB12" -> ("ttyUSB", 12); false for names of other devices.
bool SplitPortName(const std::string& name, std::string& prefix, long& number) {
    static const char* const prefixes[] = {"ttyS", "ttyUSB", "ttyACM"};
    for (const char* candidate : prefixes) {
        std::string_view start(candidate);
        // The name must be longer than the prefix, so a bare "ttyS" is skipped.
        if (name.size() <= start.size() || name.compare(0, start.size(), start) != 0) continue;
        const char* first = name.data() + start.size();
        const char* last = name.data() + name.size();
        // A digit is required first because from_chars would accept a '-'. The first matching
        // prefix decides: "ttySx" is refused without trying the other prefixes, and "ttyS01"
        // parses as 1.
        if (*first < '0' || *first > '9') return false;
        auto [end, error] = std::from_chars(first, last, number);
        if (error != std::errc() || end != last) return false;
        prefix = candidate;
        return true;
    }
    return false;
}

} // namespace

TSerialPort::~TSerialPort() {
    Close();
}

TResult TSerialPort::Open(const std::string& path) {
    Close();
    // O_NOCTTY keeps the port from becoming the controlling terminal; O_NONBLOCK keeps open from
    // waiting on the modem lines.
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return SystemFailure("Cannot open", path);
    if (!ConfigureScaleLine(fd)) {
        // The failure is built before close so that close cannot change errno first.
        TResult failure = SystemFailure("Not a usable serial port", path);
        ::close(fd);
        return failure;
    }
    // Readings that queued up before we listened are stale.
    ::tcflush(fd, TCIFLUSH);
    fd_ = fd;
    return TResult::Success();
}

void TSerialPort::Close() {
    if (fd_ >= 0) ::close(fd_);
    // Setting -1 makes a second Close, or the destructor after it, do nothing.
    fd_ = -1;
}

TPortRead TSerialPort::Read(std::string& out, std::chrono::milliseconds timeout) {
    if (fd_ < 0) return TPortRead::Closed;
    pollfd watch{fd_, POLLIN, 0};
    int ready = ::poll(&watch, 1, static_cast<int>(timeout.count()));
    // A signal that interrupts poll counts as a time-out, so the caller simply reads again.
    if (ready == 0 || (ready < 0 && errno == EINTR)) return TPortRead::Timeout;
    if (ready < 0 || (watch.revents & POLLIN) == 0) {
        Close(); // POLLHUP, POLLERR or POLLNVAL: the device is gone
        return TPortRead::Closed;
    }
    char buffer[devices_limits::ScaleReadChunk];
    // One call takes at most ScaleReadChunk bytes; any more are left for the next call.
    ssize_t count = ::read(fd_, buffer, sizeof buffer);
    if (count > 0) {
        out.append(buffer, static_cast<std::size_t>(count));
        return TPortRead::Data;
    }
    // Poll reported input, but none could be read yet.
    if (count < 0 && (errno == EAGAIN || errno == EINTR)) return TPortRead::Timeout;
    Close(); // end of file or a read error (EIO after an unplug)
    return TPortRead::Closed;
}

std::vector<std::string> ListSerialPorts(const std::string& deviceDirectory) {
    struct TPort {
        std::string Prefix;
        long Number;
        std::string Path;
    };
    std::vector<TPort> ports;
    // A directory that cannot be opened sets error instead of throwing, so the list comes back
    // empty.
    std::error_code error;
    std::string directory = IncludeTrailingDelimiter(deviceDirectory);
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        std::string name = entry.path().filename().string();
        TPort port{{}, 0, directory + name};
        if (SplitPortName(name, port.Prefix, port.Number)) ports.push_back(std::move(port));
    }
    // Numbers compare as numbers within a prefix, so ttyS2 comes before ttyS10. Prefixes compare
    // as strings, so ttyACM comes before ttyS, and ttyS before ttyUSB.
    std::sort(ports.begin(), ports.end(), [](const TPort& a, const TPort& b) {
        return std::tie(a.Prefix, a.Number) < std::tie(b.Prefix, b.Number);
    });
    std::vector<std::string> paths;
    for (auto& port : ports)
        paths.push_back(std::move(port.Path));
    return paths;
}

} // namespace ws
