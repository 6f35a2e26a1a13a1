#pragma once
// A competition written as a tournament archive of the online service's format, so another
// station can create the same competition from it: the same team and species ids, the same
// tournament link, rules, teams, anglers and species.
#include "support/result.h"

#include <map>
#include <string>

namespace ws {

// The archive's members (name -> bytes) for the competition in file, each named prefix +
// suffix. Texts the format splits at commas or lines are kept to one field: a comma inside a
// name becomes ";", a line break a blank. The failure's message is the database's, plain text.
TValueOr<std::map<std::string, std::string>> TournamentArchiveMembers(const std::string& file,
                                                                      const std::string& prefix);

} // namespace ws
