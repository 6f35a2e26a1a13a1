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
// new GUID so the copy button selects the right table. A row that cannot be fetched gives a
// one-line error notice instead of a table cut short (and an event log entry).
std::vector<std::string> ReportTableLines(TfbConnection& query, TReportKind kind,
                                          const TTourRules& rules);
std::vector<std::string> ReportTableLines(TfbConnection& query, TReportKind kind,
                                          const TTourRules& rules, const std::string& tableId);

// Team names with their anglers by team link (as text), read once for all reports of a refresh.
using TTeamNames = std::unordered_map<std::string, std::string>;

// Day sums read in one pass: by row key (a team id, or a division without trailing blanks) the
// cell texts as the writer writes them, one per day column in the order of Columns.
struct TDayCells {
    struct TColumn {
        std::string Name;     // "F1", "BAG3": the column's name in the statement, upper case
        bool Numeric = false; // right-aligned
    };
    std::vector<TColumn> Columns;
    std::unordered_map<std::string, std::vector<std::string>> Cells;
};

// What a statement made with TeamIds or DayKeys leaves to the writer.
struct TSharedCells {
    const TTeamNames* TeamNames = nullptr;
    const TDayCells* DayCells = nullptr;
};
std::vector<std::string> ReportTableLines(TfbConnection& query, TReportKind kind,
                                          const TTourRules& rules, const std::string& tableId,
                                          const TSharedCells& shared);
// The same lines as one text, each followed by a line break (CR LF), and back again.
std::string ReportTableText(TfbConnection& query, TReportKind kind, const TTourRules& rules,
                            const std::string& tableId, const TSharedCells& shared);
std::vector<std::string> SplitLines(const std::string& text);
// The same table from rows the model computed.
class TModelRows;
std::string ReportTableText(TModelRows& rows, TReportKind kind, const TTourRules& rules,
                            const std::string& tableId);

// Integer, floating, fixed-point and large integer columns are numbers.
bool IsNumericField(TFieldType type);
// A division as the database compares it: trailing blanks do not count.
std::string DivisionKey(std::string division);

// A cell's text: exact and floating numbers with three decimals, dates "YYYY-MM-DD", times
// "HH:MM:SS", everything else as the database gives it.
std::string ReportCellText(const TfbConnection& query, int column);

} // namespace ws
