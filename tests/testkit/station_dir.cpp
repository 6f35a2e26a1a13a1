/*
 * Keeps one temporary station directory for the whole test binary. Station() creates it on the
 * first call, makes it the station's paths and builds the station's subdirectories. EmptyStation()
 * clears it between tests, keeps the engine's lock directory, then builds the subdirectories
 * again.
 */
#include "testkit/station_dir.h"

#include "support/station_paths.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace ws::testkit {
namespace {

const char* const EngineLockDirectory = "fblock";

void MakeStationDirectories() {
    TResult made = CreateStationDirectories(*StationPaths());
    EXPECT_TRUE(made) << made.Message;
}

} // namespace

const TempDir& Station() {
    static const TempDir station;
    // The lambda runs once, on the first call, after station exists.
    static const bool set = [] {
        SetStationPaths(TStationPaths::At(station.Path().string()));
        MakeStationDirectories();
        return true;
    }();
    (void)set;
    return station;
}

void EmptyStation() {
    namespace fs = std::filesystem;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(Station().Path(), error))
        if (entry.path().filename() != EngineLockDirectory) fs::remove_all(entry.path(), error);
    MakeStationDirectories();
}

} // namespace ws::testkit
