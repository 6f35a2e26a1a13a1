#pragma once
// Guards against a second running copy: the lock file "kfs.act" in the temporary directory.
// A running station holds an advisory lock (flock) on the file for its whole run and writes its
// process id into it for people to read. The kernel drops the lock when the process ends, even
// by a crash, so a lock file left behind is told apart from a live station without trusting the
// recorded id, which another program may have been given since.
#include <string>

namespace ws {

inline constexpr const char* InstanceLockName = "kfs.act";
inline constexpr const char* AnotherInstanceText =
    "There is another instance of the Weigh Station Software running or it did not close down "
    "properly on a previous instance. This can create problems";

enum class TLockState {
    Free,        // no lock file
    Stale,       // a lock file no running station holds (a crash)
    HeldByOther, // a running station holds it
};

class TInstanceLock {
  public:
    // The temporary directory: TMPDIR when set, else /tmp.
    static std::string DefaultDirectory();

    explicit TInstanceLock(std::string directory = DefaultDirectory());
    ~TInstanceLock();
    TInstanceLock(const TInstanceLock&) = delete;
    TInstanceLock& operator=(const TInstanceLock&) = delete;

    const std::string& Path() const { return path_; }
    // A headless start exits while HeldByOther and takes a Stale lock over. With a display the
    // question box is shown whenever the state is not Free; "Ignore" calls TakeOver.
    TLockState State() const;
    // Locks the file (created when missing) and writes this process's id into it. False when a
    // running station holds it or the file cannot be made.
    [[nodiscard]] bool Take();
    // "Ignore" in the question box: removes the file, whoever holds it, and takes a new one.
    [[nodiscard]] bool TakeOver();
    // Deletes the lock file when it is ours.
    void Release();

  private:
    std::string path_;
    int fd_ = -1; // open and locked while this process holds the lock
};

} // namespace ws
