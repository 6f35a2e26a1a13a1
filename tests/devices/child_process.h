#pragma once
// Helper programs the device tests run as real peers (socat, cupsd, lpadmin).
#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace ws::testkit {

// Full path of a program on PATH or in /usr/sbin and /sbin; empty when it is not installed.
std::string FindTool(const std::string& name);
// The message a test fails with when a tool is missing.
std::string MissingToolMessage(const std::string& name);

// A child process with stdout and stderr appended to a log file; stopped with SIGTERM and
// reaped when the object goes.
class TChildProcess {
  public:
    TChildProcess() = default;
    ~TChildProcess() { Stop(); }
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;

    bool Start(const std::vector<std::string>& argv, const std::string& logFile);
    void Stop();
    bool Running() const { return pid_ > 0; }

  private:
    pid_t pid_ = -1;
};

// Runs a program to its end; its exit code, or -1 when it could not run.
int RunTool(const std::vector<std::string>& argv, const std::string& logFile);

// Polls the condition until it holds or the deadline passes.
bool WaitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds deadline = std::chrono::seconds(30));

} // namespace ws::testkit
