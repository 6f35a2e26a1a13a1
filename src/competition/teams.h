#pragma once
// Teams of a competition: the public sortable list, the edit page, its save and the deletion of
// a team that has not weighed. A competition made on the station (tournament link -1) also
// gets add and delete rows, an editable name and its anglers on the edit page.
#include "support/page_request.h"
#include "support/result.h"

#include <string>
#include <vector>

namespace ws {

// The list of the current competition's teams, sorted by the query values sortby and sortdir.
std::string TeamListPage(const TPageRequest& request);
std::string TeamEditPage(const std::string& file);
// One posted row of the edit page.
struct TTeamRow {
    std::string Id, TeamLink, TourLink, Name, Category, Division, Tag, Anglers;
};
// The rows of a posted edit page, grouped by the column numbers of the input names.
std::vector<TTeamRow> PostedTeamRows(const std::vector<std::string>& postFields);
// Saves the rows; stops at the first failing row (earlier rows stay saved).
TResult UpdateTeams(const std::string& file, const std::string& guid,
                    const std::vector<TTeamRow>& rows);
// Deletes the team unless it has weigh-ins; a non-numeric id deletes nothing.
void DeleteTeam(const std::string& teamId, const std::string& file);
// True for a competition made on the station (no online tournament).
bool IsLocalCompetition(const std::string& tourLink);

} // namespace ws
