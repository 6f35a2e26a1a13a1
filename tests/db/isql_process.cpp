/*
 * Runs the isql-fb command-line tool as a child process attached to a database file, so tests can
 * hold the file from another process. Open connects two pipes to the child's standard input and
 * output, starts the child and sends a probe query, and it succeeds only once the probe's result
 * appears. Close ends the input, waits for the child and closes the pipes, and the destructor
 * calls it.
 */
#include "isql_process.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ws::testkit {

namespace {
constexpr const char* ReadyMarker = "ISQL_READY";
constexpr int ReadTimeoutMs = 30000; // a safety net against a hung child, not a measurement
} // namespace

TIsqlProcess::~TIsqlProcess() {
    Close();
}

bool TIsqlProcess::Open(const std::string& databaseFile) {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child reads stdin from toChild, and both stdout and stderr go to fromChild so error text
    // is captured too; the parent's ends are closed in the child.
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 2);
    posix_spawn_file_actions_addclose(&actions, toChild[1]);
    posix_spawn_file_actions_addclose(&actions, fromChild[0]);
    std::string path = databaseFile;
    char* argv[] = {const_cast<char*>("isql-fb"),
                    const_cast<char*>("-q"),
                    const_cast<char*>("-user"),
                    const_cast<char*>("SYSDBA"),
                    path.data(),
                    nullptr};
    int spawned = posix_spawnp(&Pid, "isql-fb", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes the child's ends so that each side sees end-of-file when the other closes.
    close(toChild[0]);
    close(fromChild[1]);
    Input = toChild[1];
    OutputFd = fromChild[0];
    // Input and OutputFd are already stored, so Close still closes them after a failed spawn.
    if (spawned != 0) {
        Pid = -1;
        return false;
    }
    std::string probe = std::string("SELECT '") + ReadyMarker + "' FROM RDB$DATABASE;\n";
    if (write(Input, probe.data(), probe.size()) != static_cast<ssize_t>(probe.size()))
        return false;
    return ReadUntil(ReadyMarker);
}

// Reads the child's output until the marker shows up in a result (the tool does not echo
// statements in this mode), a statement fails, or the child ends.
bool TIsqlProcess::ReadUntil(const std::string& marker) {
    char buffer[4096];
    for (;;) {
        if (Text.find(marker) != std::string::npos) return true;
        // An error from the probe ends the wait at once instead of running out the timeout.
        if (Text.find("Statement failed") != std::string::npos) return false;
        pollfd ready{OutputFd, POLLIN, 0};
        // Zero means a timeout and a negative value an error; both end the wait as a failure.
        if (poll(&ready, 1, ReadTimeoutMs) <= 0) return false;
        ssize_t got = read(OutputFd, buffer, sizeof buffer);
        if (got <= 0) return false;
        Text.append(buffer, static_cast<std::size_t>(got));
    }
}

void TIsqlProcess::Close() {
    if (Input >= 0) close(Input); // end of input makes the tool quit
    Input = -1;
    if (Pid > 0) {
        int status = 0;
        // Waiting reaps the child, so it has exited and let go of the file before Close returns.
        waitpid(Pid, &status, 0);
    }
    Pid = -1;
    if (OutputFd >= 0) close(OutputFd);
    OutputFd = -1;
}

bool OtherProcessCanOpen(const std::string& databaseFile, std::string* output) {
    TIsqlProcess other;
    bool opened = other.Open(databaseFile);
    // Output is copied even on failure, so callers can show why the file could not be opened.
    if (output) *output = other.Output();
    return opened;
}

} // namespace ws::testkit
