/*
 * Decides whether Qt can open a display without risking the station's own process. A forked child
 * builds a QGuiApplication and exits with status 0 once that succeeded, while the parent polls for
 * the child's end until a deadline.
 */
#include "window/display_probe.h"

#include <QGuiApplication>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace ws {
namespace {

constexpr auto ProbePoll = std::chrono::milliseconds(20);

bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

[[noreturn]] void ProbeInChild() {
    // Qt's complaint about a display it cannot open is the parent's to report, not the child's.
    int quiet = ::open("/dev/null", O_WRONLY);
    if (quiet >= 0) ::dup2(quiet, STDERR_FILENO);
    int argc = 1;
    char name[] = "weighstation-display-probe";
    char* argv[] = {name, nullptr};
    // Reaching the _exit means the application object was built; _exit skips atexit handlers and
    // stdio flushing of state copied from the parent.
    QGuiApplication probe(argc, argv);
    ::_exit(0);
}

} // namespace

bool DisplayNamed() {
    return Set("DISPLAY") || Set("WAYLAND_DISPLAY");
}

bool CanOpenDisplay(std::chrono::milliseconds timeout) {
    if (!DisplayNamed()) return false;
    pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) ProbeInChild();
    auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        // A child still running at the deadline is killed and reaped, so no zombie is left.
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(ProbePoll);
    }
    // A child ended by a signal, such as an abort inside Qt, counts as no display.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace ws
