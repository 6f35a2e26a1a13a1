#pragma once
// The cached results fragments of a competition: rebuilt when its data changes, never when a
// page is viewed.
#include "competition/comp_rec.h"

#include <string>

namespace ws {

// Under the results lock: recomputes the tour points and rebuilds every cached fragment of
// the record. False (record unchanged) when the lock stayed busy.
bool RefreshResults(const std::string& file, TCompRec& record);
// The same for a caller that already holds the results lock.
void RebuildResultsFragments(const std::string& file, TCompRec& record);

// The most recent weigh-in as a two-column table; empty when there is none. Remembers its
// team and species for the weigh station page.
std::string LastWeighedTable(const std::string& file);
std::string LastWeighedTeam();
std::string LastWeighedSpecies();

// The menu of results pages; each link is prefix + page name.
std::string ResultsMenu(const std::string& prefix);

} // namespace ws
