#pragma once
// The engine's command-line SQL tool as a second process that opens a database file, so tests
// can see what another process holding the file, or wanting it, experiences.
#include <string>
#include <sys/types.h>

namespace ws::testkit {

class TIsqlProcess {
  public:
    ~TIsqlProcess();
    // Starts the tool on the file and waits until it has the file open; false when it could
    // not open it (Output then says why).
    bool Open(const std::string& databaseFile);
    // Ends the tool and waits for it.
    void Close();
    const std::string& Output() const { return Text; }

  private:
    bool ReadUntil(const std::string& marker);

    pid_t Pid = -1;
    int Input = -1;
    int OutputFd = -1;
    std::string Text;
};

// True when a separate process can open the file and read from it.
bool OtherProcessCanOpen(const std::string& databaseFile, std::string* output = nullptr);

} // namespace ws::testkit
