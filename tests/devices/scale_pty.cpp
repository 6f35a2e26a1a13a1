/*
 * Runs socat to join two pseudo-terminals, so a test can write scale output into one end while the
 * code under test reads the other end at ReaderPath. Start first calls Stop, so a started pair can
 * be started again. It then waits for socat's link names and opens the writing end that Write
 * uses. Stop ends socat and closes that end.
 */
#include "scale_pty.h"

#include <fcntl.h>
#include <unistd.h>

namespace ws::testkit {

TScalePty::TScalePty(const std::filesystem::path& directory) : directory_(directory) {}

bool TScalePty::Start(std::string& error) {
    Stop();
    std::string socat = FindTool("socat");
    if (socat.empty()) {
        error = MissingToolMessage("socat");
        return false;
    }
    std::string writerPath = (directory_ / "scaleA").string();
    std::string end = "pty,raw,echo=0,link=";
    if (!socat_.Start({socat, "-d", "-d", end + writerPath, end + ReaderPath()},
                      (directory_ / "socat.log").string())) {
        error = "socat did not start";
        return false;
    }
    namespace fs = std::filesystem;
    // socat creates the link names asynchronously, so both must exist before the writing end is
    // opened.
    if (!WaitFor([&] { return fs::exists(writerPath) && fs::exists(ReaderPath()); })) {
        error = "socat made no pseudo-terminals; see " + (directory_ / "socat.log").string();
        return false;
    }
    // The writing end stays open: socat ends when the last holder of an end closes it.
    writer_ = ::open(writerPath.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (writer_ < 0) error = "cannot open " + writerPath;
    return writer_ >= 0;
}

void TScalePty::Stop() {
    socat_.Stop();
    if (writer_ >= 0) ::close(writer_);
    writer_ = -1;
}

bool TScalePty::Write(const std::string& bytes) {
    if (writer_ < 0) return false;
    // Write counts a short write as failure, and the remaining bytes are not resent.
    return ::write(writer_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

} // namespace ws::testkit
