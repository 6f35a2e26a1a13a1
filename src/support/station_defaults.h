#pragma once
// What a station is called and where it listens unless its settings say otherwise.

namespace ws {

inline constexpr int DefaultWebPort = 1080;
inline constexpr int DefaultLanPort = 1443;
// The window's caption and the web server's name.
inline constexpr const char* StationTitle = "Tallyfin - Weigh Station Software";

} // namespace ws
