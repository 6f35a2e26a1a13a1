/*
 * Runs a private print service for the device tests: a socat TCP sink standing in for the printer,
 * a cupsd whose files all live in a temp directory, and one queue pointing at the sink. Start
 * checks for the tools, picks a port, starts the sink, then the daemon, then adds the queue with
 * lpadmin. Each step returns false with a reason and stops the chain. Received, ClearReceived and
 * AwaitReceived all work on the sink's output file.
 */
#include "hermetic_cups.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <cups/cups.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ws::testkit {
namespace {

// Binding to port 0 on loopback lets the kernel pick a free port, which getsockname reports; 0
// means none was found. The socket closes before the port is used, so the sink binds it afresh.
int FreeLocalPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// True once something is listening on the loopback port.
bool Accepts(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

} // namespace

bool THermeticCups::Start(std::string& error) {
    for (const char* tool : {"cupsd", "lpadmin", "lpstat", "socat"}) {
        if (FindTool(tool).empty()) {
            error = MissingToolMessage(tool);
            return false;
        }
    }
    int port = FreeLocalPort();
    if (port == 0) {
        error = "no free local port for the printer";
        return false;
    }
    if (!StartSink(port, error) || !StartDaemon(error)) return false;
    std::string device = "socket://127.0.0.1:" + std::to_string(port) + "/?snmp=false";
    // -E enables the queue to accept jobs; its device is the sink's port with SNMP turned off.
    if (RunTool({FindTool("lpadmin"), "-p", TestPrinter, "-E", "-v", device},
                dir_.File("log/lpadmin.log")) != 0) {
        error = "lpadmin failed: " + dir_.Read("log/lpadmin.log");
        return false;
    }
    return true;
}

bool THermeticCups::StartSink(int port, std::string& error) {
    // fork lets the sink take one connection per job, each appending to printer.bin; -u copies
    // only from the connection to the file.
    std::string listen = "TCP-LISTEN:" + std::to_string(port) + ",bind=127.0.0.1,reuseaddr,fork";
    std::string output = "OPEN:" + dir_.File("printer.bin") + ",creat,append";
    if (!sink_.Start({FindTool("socat"), "-u", listen, output}, dir_.File("log/sink.log")) ||
        !WaitFor([&] { return Accepts(port); })) {
        error = "the printer's TCP sink did not start";
        return false;
    }
    return true;
}

bool THermeticCups::StartDaemon(std::string& error) {
    namespace fs = std::filesystem;
    const std::string d = dir_.Path().string();
    // The subdirectories must exist before cupsd starts, since the config sends the spool, cache,
    // state, temp files and logs into them.
    for (const char* sub : {"spool", "cache", "state", "tmp", "log"})
        fs::create_directories(dir_.Path() / sub);
    std::ofstream(d + "/cups-files.conf")
        << "ServerRoot " << d << "\nRequestRoot " << d << "/spool\nCacheDir " << d
        << "/cache\nStateDir " << d << "/state\nTempDir " << d << "/tmp\nAccessLog " << d
        << "/log/access_log\nErrorLog " << d << "/log/error_log\nPageLog " << d
        << "/log/page_log\n";
    // cupsd listens only on a Unix socket in the temp directory and allows any request there.
    std::ofstream(d + "/cupsd.conf") << "Listen " << d << "/cups.sock\nBrowsing No\n"
                                     << "WebInterface No\nLogLevel warn\n"
                                     << "<Location />\n  Order allow,deny\n  Allow all\n"
                                     << "</Location>\n";
    // Child tools and new threads read the variable; this thread may have its server cached.
    ::setenv("CUPS_SERVER", (d + "/cups.sock").c_str(), 1);
    cupsSetServer((d + "/cups.sock").c_str());
    // -f keeps cupsd in the foreground, so the child's pid is the daemon itself and Stop's SIGTERM
    // ends it.
    if (!cupsd_.Start(
            {FindTool("cupsd"), "-f", "-c", d + "/cupsd.conf", "-s", d + "/cups-files.conf"},
            dir_.File("log/cupsd.log"))) {
        error = "cupsd did not start";
        return false;
    }
    // lpstat -r exits with 0 either way; its answer tells.
    auto running = [&] {
        // RunTool appends to the log, so the previous answer is removed before each poll.
        std::filesystem::remove(d + "/log/lpstat.log");
        RunTool({FindTool("lpstat"), "-r"}, d + "/log/lpstat.log");
        return dir_.Read("log/lpstat.log").find("scheduler is running") != std::string::npos;
    };
    if (!WaitFor(running)) {
        error = "cupsd did not come up: " + dir_.Read("log/cupsd.log") + dir_.Read("log/error_log");
        return false;
    }
    return true;
}

void THermeticCups::Stop() {
    // The daemon stops before the sink it sends to.
    cupsd_.Stop();
    sink_.Stop();
}

std::string THermeticCups::Received() const {
    return dir_.Read("printer.bin");
}

void THermeticCups::ClearReceived() {
    // Opening with trunc empties the file, and the stream closes at once.
    std::ofstream(dir_.File("printer.bin"), std::ios::trunc);
}

bool THermeticCups::AwaitReceived(std::size_t bytes) const {
    return WaitFor([&] { return Received().size() >= bytes; });
}

} // namespace ws::testkit
