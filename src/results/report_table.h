#pragma once
// Writes the rows of an open results query as the results table: positions with shared places
// for equal ranking values, numbering that restarts per category or division, and the division
// subtotal rows.
#include "db/fb_connection.h"
#include "results/report_kind.h"
#include "scoring/tour_rules.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace ws {

// The lines of the table, from the current row of the query to its end; the table's id is a
// new GUID so the copy button selects the right table.
std::vector<std::string> ReportTableLines(TfbConnection& query, TReportKind kind,
                                          const TTourRules& rules);
std::vector<std::string> ReportTableLines(TfbConnection& query, TReportKind kind,
                                          const TTourRules& rules, const std::string& tableId);

// Team names with their anglers by team link, read once for all reports of a refresh.
using TTeamNames = std::unordered_map<long long, std::string>;
// As above for a statement made with TeamIds: its TEAM column holds links, shown as these names.
std::vector<std::string> ReportTableLines(TfbConnection& query, TReportKind kind,
                                          const TTourRules& rules, const std::string& tableId,
                                          const TTeamNames& teamNames);

// A cell's text: exact and floating numbers with three decimals, dates "YYYY-MM-DD", times
// "HH:MM:SS", everything else as the database gives it.
std::string ReportCellText(const TfbConnection& query, int column);

} // namespace ws
