#pragma once
// The competition that was selected, kept in a small state file beside the settings file so a
// restarted station (power cut, update) opens it again. The file holds the competition's GUID
// only; the settings file stays free of it.
#include <string>

namespace ws {

// The state file that belongs to a settings file: its path with ".ini" replaced by ".state".
std::string ReopenStatePath(const std::string& settingsPath);

// Records the selected competition file by its GUID (its bare name); an empty file records
// that none is selected. Written to a temporary name and renamed, so a power cut leaves the
// old or the new content.
[[nodiscard]] bool SaveSelectedCompetition(const std::string& statePath,
                                           const std::string& competitionFile);

// The competition file to reopen: competitionsDir + GUID + ".FDB" when the state file names a
// GUID whose file exists there; empty when the file is missing, broken or names no file.
std::string SelectedCompetitionToReopen(const std::string& statePath,
                                        const std::string& competitionsDir);

} // namespace ws
