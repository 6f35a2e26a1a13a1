#pragma once
// The station's directories as the competition pages see them. The base is the executable's
// directory; tests point it at a temporary directory.
#include <string>

namespace ws {

std::string StationBase();
void SetStationBase(const std::string& base);
// Base + name + "/".
std::string StationDir(const std::string& name);
inline std::string CompetitionsDir() {
    return StationDir("competitions");
}
inline std::string BackupDir() {
    return StationDir("backup");
}
inline std::string TmpDir() {
    return StationDir("tmp");
}

} // namespace ws
