#pragma once
// A hold on the public standings kept in a small file beside the settings file, so a restarted
// station (power cut, update) keeps the public's view frozen or hidden until the prize-giving
// lifts it: the frozen texts themselves are kept, not only the mode, since the standings have
// moved on since the freeze.
#include "results/standings_hold.h"

#include <optional>
#include <string>

namespace ws {

// The hold file that belongs to a settings file: its path with ".ini" replaced by ".hold".
std::string StandingsHoldPath(const std::string& settingsPath);

// The hold as the file's text, and back; a text that is not a whole hold gives none.
std::string StandingsHoldText(const TStandingsHold& hold);
std::optional<TStandingsHold> ParseStandingsHold(const std::string& text);

// Writes the hold to a temporary name and renames it over path, so a power cut leaves the old or
// the new hold; a live (lifted) hold removes the file.
[[nodiscard]] bool SaveStandingsHold(const std::string& path, const TStandingsHold& hold);
// The hold the file keeps; none when there is no file or it is broken.
std::optional<TStandingsHold> LoadStandingsHold(const std::string& path);

} // namespace ws
