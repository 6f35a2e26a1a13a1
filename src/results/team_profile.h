#pragma once
// Team profiles for the public screens: the team's name and, per angler, the free text kept
// about the angler or the parts of it marked as "angler" and "scores".
#include "competition/comp_rec.h"

#include <string>

namespace ws {

enum class TProfileMode { WholeText, Angler, Scores, SideBySide };

// Empty when the team id is not a whole number or matches no team. No line breaks or other
// control characters.
std::string TeamInformation(const std::string& file, const std::string& teamId, TProfileMode mode);

// The first <tag>...</tag> of text, wrapped again; the empty element when the tag is missing.
std::string ExtractElement(const std::string& text, const std::string& tag);

// The profile of record.FirstTeamID, then FirstTeamID moves to the next id of TeamIDs (after
// the last, back to the first). Empty when there are no teams ("-1").
std::string NextTeamInformation(TCompRec& record, const std::string& file);

// For the rotating page: the profile of the next team of the current competition. The
// rotation position is kept here rather than in the shared record, so a page view never
// publishes a record that a concurrent results refresh has just replaced.
std::string NextTeamOfCurrentCompetition();

} // namespace ws
