#pragma once
// The cached results fragments of a competition: rebuilt when its data changes (by
// RefreshResultsAndDashboard, results/refresh.h), never when a page is viewed.
#include "competition/comp_rec.h"
#include "db/fb_connection.h"
#include "results/results_model.h"

#include <memory>
#include <string>

namespace ws {

// RebuildResultsFragments under the results lock, taken here. False (record unchanged) when
// the lock stayed busy.
bool TryRebuildResultsFragments(const std::string& file, TCompRec& record);
// Recomputes the tour points and rebuilds every cached fragment of the record; the caller holds
// the results lock.
void RebuildResultsFragments(const std::string& file, TCompRec& record);
// The same on the caller's connection: every report of the refresh reads in its one transaction.
void RebuildResultsFragments(TfbConnection& connection, TCompRec& record);
// The same, giving the model the reports were computed from (results/results_model.h); null
// when the rows could not be read and every report read its own statement instead.
std::shared_ptr<const TResultsModel> RebuildResultsFragmentsFromModel(TfbConnection& connection,
                                                                      TCompRec& record);

// The most recent weigh-in as a two-column table; empty when there is none. Remembers its
// team and species for the weigh station page.
std::string LastWeighedTable(const std::string& file);
std::string LastWeighedTable(TfbConnection& connection);
inline constexpr const char* LastWeighedStatement =
    "select b.T_NAME as Team, a.W_WHEN as Weighed_at, c.S_NAME as Species,c.S_POINTS as "
    "Specie_Points, a.W_FISH as Fish, a.W_DEAD as Dead, a.W_SHORT as Short, a.W_LENGTH as Len, "
    "a.W_WEIGHT as Weight, a.W_LATE as Bag_Penalty, a.W_OTHER as Tour_Bonus, a.W_POINTS as "
    "Points, iif(a.W_DISCARD = '0' ,'NO','YES') as Discard FROM WEIGHIN a, TEAM b, SPECIES c "
    "where a.W_ID = (SELECT MAX(f.W_ID) FROM WEIGHIN f) and b.T_ID = a.W_TEAM_LINK and "
    "c.S_ID=a.W_SPECIES_LINK  order by a.W_WHEN desc;";
// The same from the model, without asking the database; remembers likewise.
std::string LastWeighedTable(const TResultsModel& model);
// The highest weigh-in id as text; empty when there is none.
std::string LastWeighInIdOf(const TResultsModel& model);
std::string LastWeighedTeam();
std::string LastWeighedSpecies();

// The menu of results pages; each link is prefix + page name.
std::string ResultsMenu(const std::string& prefix);

} // namespace ws
