#pragma once
// Guards against a second running copy: the lock file "kfs.act" in the temporary directory
// holds the process id of the running station.
#include <string>

namespace ws {

inline constexpr const char* InstanceLockName = "kfs.act";
inline constexpr const char* AnotherInstanceText =
    "There is another instance of the Weigh Station Software running or it did not close down "
    "properly on a previous instance. This can create problems";

enum class TLockState {
    Free,        // no lock file
    Stale,       // a lock file whose process is gone (a crash)
    HeldByOther, // a live process holds it
};

class TInstanceLock {
  public:
    // The temporary directory: TMPDIR when set, else /tmp.
    static std::string DefaultDirectory();

    explicit TInstanceLock(std::string directory = DefaultDirectory());

    const std::string& Path() const { return path_; }
    TLockState State() const;
    // Writes this process's id into the lock file, replacing what was there.
    [[nodiscard]] bool Take();
    // Deletes the lock file when it is ours.
    void Release();

  private:
    std::string path_;
};

} // namespace ws
