#pragma once
// Writes the rows of an open results query as the results table: positions with shared places
// for equal ranking values, numbering that restarts per category or division, and the division
// subtotal rows.
#include "db/fb_connection.h"
#include "results/report_kind.h"
#include "scoring/tour_rules.h"

#include <string>
#include <vector>

namespace ws {

// The lines of the table, from the current row of the query to its end; the table's id is a
// new GUID so the copy button selects the right table. A row that cannot be fetched gives a
// one-line error notice instead of a table cut short (and an event log entry).
std::vector<std::string> ReportTableLines(TfbConnection& query, TReportKind kind,
                                          const TTourRules& rules);
std::vector<std::string> ReportTableLines(TfbConnection& query, TReportKind kind,
                                          const TTourRules& rules, const std::string& tableId);

// A cell's text: exact and floating numbers with three decimals, dates "YYYY-MM-DD", times
// "HH:MM:SS", everything else as the database gives it.
std::string ReportCellText(const TfbConnection& query, int column);

} // namespace ws
