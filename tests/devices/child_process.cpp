/*
 * Runs helper programs for the device tests as child processes whose stdout and stderr append to a
 * log file. Spawn does the posix_spawn work for both the long-lived TChildProcess and the
 * run-to-end RunTool. It uses args[0] as the path without searching PATH, so callers pass the full
 * path from FindTool. WaitFor polls for readiness.
 */
#include "child_process.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace ws::testkit {
namespace {

// The argv strings must outlive the call because args points into them; a failed spawn gives -1.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& logFile) {
    std::vector<char*> args;
    for (const auto& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logFile.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    // Stderr goes to the same opened log as stdout.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    int failed = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

} // namespace

std::string FindTool(const std::string& name) {
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    // Fixed system directories are searched after PATH, so a tool there is found even when PATH
    // omits them.
    path += ":/usr/sbin:/sbin:/usr/bin:/bin";
    std::size_t start = 0;
    // The "<=" lets the last segment, which has no colon after it, be tried; empty segments are
    // skipped by end > start.
    while (start <= path.size()) {
        std::size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        std::string candidate = path.substr(start, end - start) + "/" + name;
        if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

std::string MissingToolMessage(const std::string& name) {
    return name + " is not installed; scripts/install-deps.sh installs it (packages cups, socat)";
}

bool TChildProcess::Start(const std::vector<std::string>& argv, const std::string& logFile) {
    // Any running child is stopped and reaped first, so one object has at most one child.
    Stop();
    pid_ = Spawn(argv, logFile);
    return pid_ > 0;
}

void TChildProcess::Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
}

int RunTool(const std::vector<std::string>& argv, const std::string& logFile) {
    pid_t pid = Spawn(argv, logFile);
    if (pid <= 0) return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    // A child ended by a signal also gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds deadline) {
    auto until = std::chrono::steady_clock::now() + deadline;
    // The condition is checked before the deadline, so a condition that already holds returns true
    // even with a zero deadline; between checks it sleeps 20 ms.
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace ws::testkit
