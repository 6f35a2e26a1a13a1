#pragma once
// One results table of a competition file as an HTML fragment.
#include "competition/comp_rec.h"
#include "db/fb_connection.h"
#include "results/report_kind.h"
#include "results/report_statements.h"
#include "results/report_table.h"

#include <map>
#include <optional>
#include <string>

namespace ws {

// The reports of one refresh share their work: one attachment and transaction (so every report
// reads the same state), the weigh-in days read once, and the team names with their anglers
// listed once instead of in every row of every report.
class TReportSource {
  public:
    TReportSource(const std::string& file, const TCompRec& record);
    // Reads on the caller's connection and transaction, which outlive the source.
    TReportSource(TfbConnection& connection, const TCompRec& record);
    TReportSource(const TReportSource&) = delete;
    TReportSource& operator=(const TReportSource&) = delete;

    // The table of that kind, passed through the competition's term set and with division
    // flags shown; empty when its statement fails.
    std::string Report(TReportKind kind);
    // The table's lines as written, with the given table id; empty when the statement fails.
    std::vector<std::string> TableLines(TReportKind kind, const std::string& tableId);
    // The same as one text, each line followed by CR LF.
    std::string TableText(TReportKind kind, const std::string& tableId);

  private:
    void TakeOptions(const TCompRec& record);
    const std::vector<std::string>& Days();
    const TTeamNames* TeamNames();
    // The day sums of kind (overall or divisional standings); null when they cannot be read.
    const TDayCells* DayCells(TReportKind kind);

    std::optional<TfbConnection> own_;
    TfbConnection& connection_;
    TTourRules rules_;
    TReportOptions options_;
    bool reprint_ = false;
    std::optional<std::vector<std::string>> days_;
    std::optional<TTeamNames> teamNames_;
    bool namesFailed_ = false;
    std::map<TReportKind, std::optional<TDayCells>> dayCells_;
};

// A written table passed through the competition's term set, with the division flags shown.
std::string FinishedReport(std::string table, const TTourRules& rules);

// A single report on a connection of its own.
std::string ResultsReport(const std::string& file, TReportKind kind, const TCompRec& record);

// Lines, each followed by a line break (CR LF).
std::string JoinWithLineBreaks(const std::vector<std::string>& lines);

} // namespace ws
