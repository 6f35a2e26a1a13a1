#include "app/station_start.h"

#include "db/engine.h"
#include "support/base_dirs.h"
#include "support/program_state.h"
#include "support/translate.h"

#include <iostream>

namespace ws {

void PrepareStation(const std::string& base) {
    SetWeighInDate(Today());
    std::string failed;
    if (!CreateBaseDirectories(base, failed))
        std::cerr << "Cannot create the directory " << failed << std::endl;
    CreateSharedTranslators(base);
    if (TResult engine = InitDatabaseEngine(base + "fblock"); !engine)
        std::cerr << engine.Message << std::endl;
}

void EndStation() {
    FreeSharedTranslators();
}

} // namespace ws
