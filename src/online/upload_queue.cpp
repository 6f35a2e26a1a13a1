/*
 * Sends the queued results archives, the `.upl` files in the competitions directory, to the
 * service. `ScanUploads` first writes the owed archives. In testing and slave mode it then deletes
 * the queue; otherwise it starts a detached `TUpLoadFile` thread per archive. The `running` set,
 * guarded by `runningMutex`, stops a second upload of the same path. `Finished` removes the path
 * and wakes `WaitForUploads`. `cancelled` is handed to every upload and reset at each scan. A sent
 * archive is deleted only if its stat identity is unchanged, checked under the results archive
 * lock.
 */
#include "online/upload_queue.h"

#include "competition/comp_actions.h"
#include "competition/comp_files.h"
#include "online/online_service.h"
#include "online/online_station.h"
#include "results/standings_hold.h"
#include "support/event_log.h"
#include "support/settings.h"
#include "support/station_paths.h"
#include "support/text_utils.h"

#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

namespace fs = std::filesystem;

namespace ws {
namespace {

std::mutex runningMutex;
std::condition_variable runningChanged;
// Keyed by the path text exactly as listed.
std::set<std::string> running;
std::atomic<bool> cancelled{false};

// What tells one version of an archive from the next: the writer replaces the file whole.
struct TFileIdentity {
    ino_t Inode = 0;
    off_t Size = 0;
    timespec Modified{};
    bool operator==(const TFileIdentity& o) const {
        return Inode == o.Inode && Size == o.Size && Modified.tv_sec == o.Modified.tv_sec &&
               Modified.tv_nsec == o.Modified.tv_nsec;
    }
};

bool IdentityOf(const std::string& file, TFileIdentity& identity) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return false;
    // `st_mtim` carries nanoseconds, so a rewrite within the same second still differs.
    identity = {info.st_ino, info.st_size, info.st_mtim};
    return true;
}

void Finished(const std::string& archive) {
    {
        std::lock_guard guard(runningMutex);
        running.erase(archive);
    }
    // Waiters are woken after the lock is released.
    runningChanged.notify_all();
}

std::vector<std::string> QueuedArchives() {
    std::vector<std::string> archives;
    std::error_code error;
    const std::string directory = StationPaths()->Competitions();
    // An error ends the listing quietly, keeping what was found so far.
    for (fs::directory_iterator it(directory, error), end; !error && it != end;
         it.increment(error)) {
        // The extension is compared case-insensitively. The path is joined by plain concatenation,
        // so the directory text must end with its separator.
        if (it->is_regular_file(error) && SameText(it->path().extension().string(), ".upl"))
            archives.push_back(directory + it->path().filename().string());
    }
    return archives;
}

// While the public standings of the current competition are held back, so are its results
// archives; the newest one is sent once the hold is lifted.
bool HeldBack(const std::string& archive) {
    return StandingsHeldBack(archive);
}

} // namespace

bool TUpLoadFile::Start(const std::string& archive) {
    {
        std::lock_guard guard(runningMutex);
        // The path is reserved before the thread exists; an already reserved path means nothing
        // starts.
        if (!running.insert(archive).second) return false;
    }
    try {
        std::thread(Run, archive).detach();
    } catch (const std::exception& e) {
        LogEvent(TEventLevel::Error, std::string("Cannot start an upload: ") + e.what());
        // Releases the reservation, so the next scan can try again.
        Finished(archive);
        return false;
    }
    return true;
}

void TUpLoadFile::Run(const std::string& archive) {
    try {
        TFileIdentity before;
        // An archive that is already gone is skipped, but `Finished` still runs.
        if (IdentityOf(archive, before)) {
            // `cancelled` lets `CancelUploads` abandon the request while it is under way.
            TResult sent = UploadArchive(archive, UploadAddress(), &cancelled);
            // A writer may be replacing the archive right now: the check and the deletion
            // happen while none can.
            std::lock_guard guard(ResultsArchiveLock());
            TFileIdentity after;
            // A failed send, or an archive replaced during it, keeps the file queued for the next
            // scan.
            if (sent && IdentityOf(archive, after) && after == before) {
                std::error_code ignored;
                fs::remove(archive, ignored);
                LogEvent(TEventLevel::Info, "Uploaded " + archive);
            }
        }
    } catch (const std::exception& e) {
        LogEvent(TEventLevel::Error, "Upload of " + archive + ": " + e.what());
    } catch (...) {
        LogEvent(TEventLevel::Error, "Upload of " + archive + " failed");
    }
    // Reached on every path, since exceptions are caught above.
    Finished(archive);
}

void ScanUploads() {
    TStationMode mode = Settings()->Mode();
    bool discard = mode == TStationMode::Test || mode == TStationMode::Slave;
    // The weigh-ins since the last scan leave as one archive, written only now.
    WriteOwedResultsUpdates(discard);
    // Offline, nothing is sent, but the discarding modes still clear the queue.
    if (!discard && !OnlineServiceSetUp()) return;
    // A cancel from an earlier stop would otherwise abort the uploads started now.
    cancelled = false;
    for (const auto& archive : QueuedArchives()) {
        if (discard) {
            std::error_code ignored;
            // An archive still being uploaded is left in place.
            if (!UploadRunning(archive)) fs::remove(archive, ignored);
        } else if (!HeldBack(archive)) {
            // A false return, meaning the upload is already running, needs no action.
            TUpLoadFile::Start(archive);
        }
    }
}

bool UploadRunning(const std::string& archive) {
    std::lock_guard guard(runningMutex);
    return running.contains(archive);
}

bool WaitForUploads(std::chrono::milliseconds timeout) {
    std::unique_lock lock(runningMutex);
    // True at once when no upload runs.
    return runningChanged.wait_for(lock, timeout, [] { return running.empty(); });
}

void CancelUploads() {
    cancelled = true;
}

} // namespace ws
