#pragma once
// The competition that was selected, kept in a small state file beside the settings file so a
// restarted station (power cut, update) opens it again. Its first line holds the competition's
// GUID; a second line keeps a weigh-in date set by hand with the day it was set on. The settings
// file stays free of both.
#include "support/program_state.h"
#include "support/result.h"

#include <optional>
#include <string>

namespace ws {

// The state file that belongs to a settings file: its path with ".ini" replaced by ".state".
std::string ReopenStatePath(const std::string& settingsPath);

// Records the selected competition file by its GUID (its bare name); an empty file records
// that none is selected. Written to a temporary name and renamed, so a power cut leaves the
// old or the new content.
TResult SaveSelectedCompetition(const std::string& statePath, const std::string& competitionFile);

// The competition file to reopen: competitionsDir + GUID + ".FDB" when the state file names a
// GUID whose file exists there; empty when the file is missing, broken or names no file.
std::string SelectedCompetitionToReopen(const std::string& statePath,
                                        const std::string& competitionsDir);

// The GUID the state file names, whether or not its file exists; empty when none or broken.
std::string SelectedCompetitionGuid(const std::string& statePath);

// Records a weigh-in date set by hand on the calendar day setOn; no date records that the date
// follows the calendar. The selected competition's line stays as it was.
TResult SaveHandSetWeighInDate(const std::string& statePath, std::optional<TDate> date,
                               TDate setOn);

// The hand-set weigh-in date to keep at start-up: only one set on the calendar day today, so a
// restart during the day keeps day 2 while a new day starts with today.
std::optional<TDate> HandSetWeighInDateToKeep(const std::string& statePath, TDate today);

} // namespace ws
