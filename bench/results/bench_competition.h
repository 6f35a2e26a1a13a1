#pragma once
// A competition file as a busy weekend leaves it: teams of two anglers in four categories and
// five divisions, six weigh-ins per team spread over three days, one of them discarded for
// every tenth team.
#include <string>

namespace ws::bench {

// Creates the file in directory (ending with a separator); empty on failure (error says why).
std::string MakeBenchCompetition(const std::string& directory, int teams, std::string& error);

} // namespace ws::bench
