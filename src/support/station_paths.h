#pragma once
// The station's directories: a base directory (the executable's directory in production) and
// the named directories below it. The start-up code sets them once, before any service starts,
// and hands them to the services it creates; code further down reads StationPaths(). Tests set
// a temporary base (see testkit/station_dir.h).
#include "support/result.h"

#include <memory>
#include <string>

namespace ws {

struct TStationPaths {
    std::string Base; // ends with "/"

    // Paths below base (a trailing "/" is added when missing).
    static TStationPaths At(const std::string& base);

    // Base + name + "/" for one of the station's directories ("competitions", "tmp", ...).
    std::string Dir(const std::string& name) const;
    std::string Competitions() const { return Dir("competitions"); }
    std::string Backup() const { return Dir("backup"); }
    std::string Tmp() const { return Dir("tmp"); }
    std::string Lang() const { return Dir("lang"); }
    std::string Lingo() const { return Dir("lingo"); }
    std::string Help() const { return Dir("help"); }
    std::string Html() const { return Dir("html"); }
    std::string Defaults() const { return Dir("defaults"); }
    std::string Pictures() const { return Dir("pictures"); }
    std::string Videos() const { return Dir("videos"); }
    std::string SqlLogs() const { return Dir("fblogs"); }
    std::string DatabaseLocks() const { return Dir("fblock"); }
    std::string SettingsFile() const { return Base + "weighstation.ini"; }
};

// The base directory the station runs in: the value of "--base-dir DIR" (or "--base-dir=DIR")
// among the arguments, else the environment variable WEIGHSTATION_BASE, else the executable's
// directory. Always ends with "/".
std::string StationBaseDir(int argc, const char* const* argv);
inline constexpr const char* BaseDirOption = "--base-dir";
inline constexpr const char* BaseDirVariable = "WEIGHSTATION_BASE";

// Creates every directory the station expects at start-up; the failure names the first
// directory that could not be made.
TResult CreateStationDirectories(const TStationPaths& paths);

// The paths set by SetStationPaths; the executable's directory until then.
std::shared_ptr<const TStationPaths> StationPaths();
void SetStationPaths(TStationPaths paths);

} // namespace ws
