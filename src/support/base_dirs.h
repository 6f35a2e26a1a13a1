#pragma once
// The station's base directories below the executable's directory.
#include <string>

namespace ws {

// Base directory + name + "/" for one of the station's directories ("competitions", "tmp"...).
std::string BaseDir(const std::string& name, const std::string& base);
// Creates every directory the station expects at start-up; false when one cannot be made.
[[nodiscard]] bool CreateBaseDirectories(const std::string& base, std::string& failedPath);

} // namespace ws
