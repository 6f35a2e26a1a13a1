#pragma once
// Results archives (".upl" in the competitions directory) on their way to the service. The
// periodic scan starts one upload thread per archive; an archive leaves the queue only when
// the service answered its upload with a 2xx status.
#include <chrono>
#include <string>

namespace ws {

// One upload on its own thread, which frees itself: the archive is deleted after a 2xx answer
// unless it was replaced meanwhile (a newer results document waits for the next scan).
class TUpLoadFile {
  public:
    // False when an upload of the same file is already running (nothing is started).
    static bool Start(const std::string& archive);

  private:
    static void Run(const std::string& archive);
};

// The scan's upload step: the owed results archives are written first (none in testing and
// slave mode); then in testing and slave mode every queued archive is deleted; in
// standalone and master mode each one not already being sent gets an upload, except the
// archive of a competition whose public standings are held back (it waits for the lift). Without an
// online service nothing happens: the archives stay queued.
void ScanUploads();

bool UploadRunning(const std::string& archive);
// Waits until no upload runs; false when some still run after timeout.
bool WaitForUploads(std::chrono::milliseconds timeout);
// Abandons the running uploads (the station stops); their archives stay queued.
void CancelUploads();

} // namespace ws
