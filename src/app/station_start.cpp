/*
 * Sets up the station-wide state, meaning paths, directories, translators and the database engine,
 * before any services run, and tears it down after they stop.
 */
#include "app/station_start.h"

#include "app/limits.h"
#include "db/engine.h"
#include "online/upload_queue.h"
#include "support/program_state.h"
#include "support/translate.h"

#include <iostream>

namespace ws {

void PrepareStation(const TStationPaths& paths) {
    SetStationPaths(paths);
    FollowCalendarForWeighInDate();
    if (TResult made = CreateStationDirectories(paths); !made)
        std::cerr << made.Message << std::endl;
    CreateSharedTranslators(paths.Base);
    if (TResult engine = InitDatabaseEngine(paths.Base + "fblock"); !engine)
        std::cerr << engine.Message << std::endl;
}

void EndStation() {
    // Uploads get UploadDrainTime to finish; the rest are cancelled and given UploadCancelTime
    // before the translators are freed.
    if (!WaitForUploads(app_limits::UploadDrainTime)) {
        CancelUploads();
        (void)WaitForUploads(app_limits::UploadCancelTime);
    }
    FreeSharedTranslators();
}

} // namespace ws
