/*
 * Runs the built station program as child processes for tests, each in a directory of its own that
 * holds a link or copy of the program, its static html and a weighstation.ini written at each
 * start. Start picks a free loopback port, writes it and the given settings into the ini, and
 * forks the program with a filtered environment and its output appended to station.log. It then
 * waits until the port accepts connections, retrying on a new port when the station dies or logs a
 * bind failure. Stop and EndBy signal and reap the child, and Get and Post send hand-built
 * HTTP/1.1 requests to the station's port.
 */
#include "station_process.h"

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <thread>
#include <vector>

// The process environment, copied into the child's environment by StartOnce.
extern char** environ;

namespace fs = std::filesystem;

namespace ws::testkit {
namespace {

// A station under the sanitizers starts slowly.
constexpr auto StartTimeout = std::chrono::seconds(60);
// How long EndBy waits after SIGTERM before it kills the station outright.
constexpr auto StopTimeout = std::chrono::seconds(30);
// Each attempt picks a new port, so three attempts give three chances against a port taken in
// between.
constexpr int StartAttempts = 3;

// A single connect and close. A failed socket call also gives false, because connect on it fails.
bool Accepts(int port) {
    int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool connected = ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(socket);
    return connected;
}

// WNOHANG keeps this from blocking, and a true result means the child has also been reaped. A
// process id of zero or below counts as already gone.
bool Exited(pid_t process) {
    int status = 0;
    return process <= 0 || ::waitpid(process, &status, WNOHANG) == process;
}

} // namespace

// Binding to port 0 (the address was zeroed) lets the kernel pick a port; the socket is closed at
// once, so the port is only free at the moment of asking.
int FreePort() {
    int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(socket);
    return ntohs(address.sin_port);
}

// kill with signal 0 only probes whether the process still exists; with process at zero or below,
// only the port and the timeout decide.
bool WaitForPort(int port, pid_t process) {
    auto until = std::chrono::steady_clock::now() + StartTimeout;
    while (std::chrono::steady_clock::now() < until) {
        if (Accepts(port)) return true;
        if (process > 0 && ::kill(process, 0) != 0) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// The program is placed inside dir so that the directory becomes its base directory.
TStationProcess::TStationProcess(std::string dir) : dir_(std::move(dir)) {
    fs::create_directories(dir_);
    const std::string program = dir_ + "/weighstation";
    std::error_code error;
    // A link is enough: the program finds its base directory by the path it was started by.
    fs::create_hard_link(WS_STATION_PROGRAM, program, error);
    // A failed link (another filesystem, or a file already there) falls back to a copy that
    // replaces any existing file.
    if (error) fs::copy_file(WS_STATION_PROGRAM, program, fs::copy_options::overwrite_existing);
    // The error_code overload keeps a failed copy from throwing; skip_existing leaves files
    // already in dir_ untouched.
    fs::copy(WS_BUILD_DIR "/html", dir_ + "/html",
             fs::copy_options::recursive | fs::copy_options::skip_existing, error);
}

// Ends a running station with SIGTERM, killing it after StopTimeout, so no child outlives the
// object.
TStationProcess::~TStationProcess() {
    Stop();
}

bool TStationProcess::Start(const std::map<std::string, std::string>& settings) {
    // A port found free can be taken by a test running beside this one before the station
    // binds it; another port then does.
    for (int attempt = 0; attempt < StartAttempts; ++attempt)
        if (StartOnce(settings)) return true;
    return false;
}

// Stop first ends any earlier run, including one from a failed attempt that kept running.
bool TStationProcess::StartOnce(const std::map<std::string, std::string>& settings) {
    Stop();
    port_ = FreePort();
    {
        // The ini is rewritten at every start with the new port, and closing it at the end of this
        // block flushes it before the program reads it.
        std::ofstream ini(File("weighstation.ini"));
        ini << "[SETTINGS]\nPORT=" << port_ << "\n";
        for (const auto& [key, value] : settings)
            ini << key << "=" << value << "\n";
    }
    const std::string program = File("weighstation"), log = File("station.log");
    // The log gathers every start of this station: only what this start writes counts.
    const std::size_t logStart = Output().size();
    // Its own temporary directory, and no display: the station runs without its window.
    std::vector<std::string> environment{"TMPDIR=" + dir_};
    for (const auto& [name, value] : extraEnvironment_)
        environment.push_back(name + "=" + value);
    // True for inherited variables that are dropped: those the extra map names, TMPDIR, and the
    // display variables unless the extra map sets them.
    auto replaced = [this](std::string_view variable) {
        for (const auto& [name, value] : extraEnvironment_)
            if (variable.starts_with(name + "=")) return true;
        return variable.starts_with("TMPDIR=") || variable.starts_with("DISPLAY=") ||
               variable.starts_with("WAYLAND_DISPLAY=");
    };
    for (char** entry = environ; *entry; ++entry) {
        std::string_view variable(*entry);
        if (!replaced(variable)) environment.emplace_back(variable);
    }
    // envp points into the strings of environment, which must stay alive and unchanged until
    // execve; they do, because both live in this frame.
    std::vector<char*> envp;
    for (auto& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_ = ::fork();
    if (pid_ == 0) {
        // The log is opened for appending, so earlier starts stay in it. O_CLOEXEC applies only to
        // out, because the dup2 copies on descriptors 1 and 2 stay open across execve.
        int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(out, STDERR_FILENO);
        ::execve(program.c_str(), argv, envp.data());
        ::_exit(127);
    }
    // A failed fork leaves pid_ at or below zero, so Stop has nothing to end afterwards.
    if (pid_ <= 0) return false;
    // On timeout the station may still be running; the next StartOnce, or the destructor, ends it
    // through Stop.
    auto until = std::chrono::steady_clock::now() + StartTimeout;
    while (std::chrono::steady_clock::now() < until) {
        if (Accepts(port_)) return true;
        // The station keeps running when its port was taken; its log says so.
        if (::kill(pid_, 0) != 0 ||
            Output().find("bind: sock.LastError", logStart) != std::string::npos)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// The result is dropped, because a station killed after the timeout still counts as stopped.
void TStationProcess::Stop() {
    (void)EndBy(SIGTERM, StopTimeout);
}

// With no child, this returns true and sends nothing.
bool TStationProcess::EndBy(int signal, std::chrono::milliseconds within) {
    if (pid_ <= 0) return true;
    ::kill(pid_, signal);
    auto until = std::chrono::steady_clock::now() + within;
    bool ended = true;
    // The loop polls every 20 ms; past the deadline it sends SIGKILL and does a blocking waitpid,
    // so the child is always reaped before pid_ is cleared.
    while (!Exited(pid_)) {
        if (std::chrono::steady_clock::now() > until) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            ended = false;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    pid_ = -1;
    return ended;
}

// The whole log of every start; StartOnce searches only past the offset where the current start
// began.
std::string TStationProcess::Output() const {
    std::ifstream in(File("station.log"));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// An empty response when the connection or the send fails; otherwise the response is read for up
// to 60 seconds.
TRawResponse TStationProcess::Exchange(const std::string& request) {
    TRawClient client(port_);
    if (!client.Connected() || !client.Send(request)) return {};
    return client.Read(false, std::chrono::seconds(60));
}

// target is written without its leading slash, and an empty cookie leaves the Cookie header out.
TRawResponse TStationProcess::Get(const std::string& target, const std::string& cookie) {
    // Sent as the station's own pages send it (their address as the origin).
    const std::string station = "127.0.0.1:" + std::to_string(port_);
    return Exchange("GET /" + target + " HTTP/1.1\r\nHost: " + station + "\r\nOrigin: http://" +
                    station + "\r\n" + (cookie.empty() ? "" : "Cookie: " + cookie + "\r\n") +
                    "Connection: close\r\n\r\n");
}

// Content-Length is form.size() in bytes, so form must already be URL-encoded.
TRawResponse TStationProcess::Post(const std::string& target, const std::string& form,
                                   const std::string& cookie) {
    // Sent as the station's own pages send it (their address as the origin).
    const std::string station = "127.0.0.1:" + std::to_string(port_);
    return Exchange("POST /" + target + " HTTP/1.1\r\nHost: " + station + "\r\nOrigin: http://" +
                    station + "\r\n" + (cookie.empty() ? "" : "Cookie: " + cookie + "\r\n") +
                    "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                    std::to_string(form.size()) + "\r\nConnection: close\r\n\r\n" + form);
}

// Looks only at the first matching header, with this exact spelling. The value ends at the first
// ';' or CR; with neither, npos minus at makes substr take the rest of the block.
std::string SetCookieValue(const TRawResponse& response, const std::string& name) {
    const std::string marker = "Set-Cookie: " + name + "=";
    auto at = response.HeaderBlock.find(marker);
    if (at == std::string::npos) return {};
    at += marker.size();
    return response.HeaderBlock.substr(at, response.HeaderBlock.find_first_of(";\r", at) - at);
}

} // namespace ws::testkit
