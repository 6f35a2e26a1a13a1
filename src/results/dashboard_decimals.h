#pragma once
// Points on the dashboard's panels with the decimals the competition's points use: read from
// 5 m, "30.000" is noise when every team has whole points. A competition scored in whole points
// shows "30"; one where a team has half a point shows "30.5" and "20.0", in every panel alike.
#include "results/dashboard.h"

#include <string>
#include <vector>

namespace ws {

// The fewest decimals (0 to 3) that show each of the numbers exactly; texts that are not
// numbers are left out.
int DecimalsUsed(const std::vector<std::string>& numbers);

// The panels with their points cut to the decimals every team's points need (the everybody
// panel holds them all) and their tour points to those every team's tour points need.
TDashboard WithCompetitionDecimals(TDashboard dashboard);

} // namespace ws
