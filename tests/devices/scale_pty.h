#pragma once
// A scale on a pseudo-terminal pair made by socat: the test writes scale lines into one end and
// the reader under test listens on the other, as on a real serial cable.
#include "child_process.h"

#include <filesystem>
#include <string>

namespace ws::testkit {

class TScalePty {
  public:
    explicit TScalePty(const std::filesystem::path& directory);
    ~TScalePty() { Stop(); }

    // Starts socat and waits until both ends exist; false (with the reason) otherwise.
    bool Start(std::string& error);
    // Ends socat, which unplugs the reader's end.
    void Stop();

    // The end the reader opens.
    std::string ReaderPath() const { return (directory_ / "scaleB").string(); }
    bool Write(const std::string& bytes);

  private:
    std::filesystem::path directory_;
    TChildProcess socat_;
    int writer_ = -1;
};

} // namespace ws::testkit
