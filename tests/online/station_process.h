#pragma once
// Real stations as separate processes on this machine, as a venue runs them on several: each the
// built program in a directory of its own (its base directory, its temporary directory with the
// single-instance lock, its own ports), reached over loopback only.
#include "testkit/raw_client.h"

#include <chrono>
#include <map>
#include <string>
#include <sys/types.h>

namespace ws::testkit {

// A loopback port free at the moment of asking.
int FreePort();
// True once something accepts connections on the loopback port.
bool WaitForPort(int port, pid_t process);

class TStationProcess {
  public:
    // Lays out dir (created when missing) with the built program and its static files.
    explicit TStationProcess(std::string dir);
    ~TStationProcess();
    TStationProcess(const TStationProcess&) = delete;
    TStationProcess& operator=(const TStationProcess&) = delete;

    // Writes the settings (with a free PORT) and starts the program; true once its pages answer.
    bool Start(const std::map<std::string, std::string>& settings);
    // Ends it as a user would (SIGTERM) and waits for it.
    void Stop();
    // Sends signal and waits up to within for the program to exit; killed and false when it
    // did not.
    bool EndBy(int signal, std::chrono::milliseconds within);
    // Variables added to the program's environment from the next start; naming DISPLAY or
    // WAYLAND_DISPLAY here keeps the window mode (which otherwise is taken away).
    void AddEnvironment(std::map<std::string, std::string> variables) {
        extraEnvironment_ = std::move(variables);
    }
    int Port() const { return port_; }
    pid_t Process() const { return pid_; }
    const std::string& Dir() const { return dir_; }
    std::string File(const std::string& relative) const { return dir_ + "/" + relative; }
    // What the program wrote to its standard output and error.
    std::string Output() const;

    // Requests as the station's own browser makes them; cookie is "NAME=value" or empty.
    TRawResponse Get(const std::string& target, const std::string& cookie = "");
    TRawResponse Post(const std::string& target, const std::string& form,
                      const std::string& cookie = "");

  private:
    bool StartOnce(const std::map<std::string, std::string>& settings);
    TRawResponse Exchange(const std::string& request);

    std::string dir_;
    std::map<std::string, std::string> extraEnvironment_;
    int port_ = 0;
    pid_t pid_ = -1;
};

// The value of the cookie a response sets ("Set-Cookie: NAME=value"), empty when none.
std::string SetCookieValue(const TRawResponse& response, const std::string& name);

} // namespace ws::testkit
