#include "results/results_report.h"

#include "html/flags.h"
#include "support/settings.h"
#include "support/text_utils.h"
#include "support/translate.h"

#include <algorithm>

namespace ws {
namespace {

std::string TermSetPass(const std::string& text, const std::string& termSet) {
    if (termSet.empty() || termSet == "NONE") return text;
    auto translator = TermSetTranslator();
    return translator ? translator->TranslateMarked(text, termSet) : text;
}

} // namespace

TReportSource::TReportSource(const std::string& file, const TCompRec& record)
    : connection_(DatabaseInfoFor(file)), rules_(record.GPRules) {
    options_.WithAnglers = record.TeamMax != "1";
    options_.TeamIds = options_.WithAnglers;
    reprint_ = Settings()->PrintingOn();
}

const std::vector<std::string>& TReportSource::Days() {
    if (days_) return *days_;
    days_.emplace();
    if (!connection_.OpenQuery(FishDaysStatement)) return *days_;
    for (; !connection_.Eof(); connection_.Next())
        if (!connection_.IsNull(0)) days_->push_back(connection_.AsString(0));
    connection_.CloseQuery();
    return *days_;
}

const TTeamNames* TReportSource::TeamNames() {
    if (teamNames_ || namesFailed_) return teamNames_ ? &*teamNames_ : nullptr;
    if (!connection_.OpenQuery(TeamNamesStatement())) {
        namesFailed_ = true;
        return nullptr;
    }
    teamNames_.emplace();
    for (; !connection_.Eof(); connection_.Next())
        if (!connection_.IsNull(1))
            (*teamNames_)[connection_.AsString(0)] = connection_.AsString(1);
    connection_.CloseQuery();
    return &*teamNames_;
}

const TDayCells* TReportSource::DayCells(TReportKind kind) {
    auto found = dayCells_.find(kind);
    if (found != dayCells_.end()) return found->second ? &*found->second : nullptr;
    std::optional<TDayCells>& cells = dayCells_[kind];
    const std::vector<std::string>& days = Days();
    if (!connection_.OpenQuery(DaySumsStatement(kind))) return nullptr;
    cells.emplace();
    const auto& fields = connection_.Fields();
    const std::vector<std::string> names = DaySumNames(kind);
    if (fields.size() != names.size() + 2) {
        connection_.CloseQuery();
        return nullptr;
    }
    for (std::size_t d = 0; d < days.size(); ++d)
        for (std::size_t f = 2; f < fields.size(); ++f)
            cells->Columns[names[f - 2] + std::to_string(d + 1)] =
                IsNumericField(fields[f].DataType);
    for (; !connection_.Eof(); connection_.Next()) {
        if (connection_.IsNull(0) || connection_.IsNull(1)) continue;
        auto day = std::find(days.begin(), days.end(), connection_.AsString(1));
        if (day == days.end()) continue;
        std::string number = std::to_string(day - days.begin() + 1);
        std::string key = connection_.AsString(0);
        if (kind == rkDivisionDaily) key = DivisionKey(key);
        auto& row = cells->Cells[key];
        for (std::size_t f = 2; f < fields.size(); ++f)
            row[names[f - 2] + number] = ReportCellText(connection_, static_cast<int>(f));
    }
    // A sum that fails part way (a division by no fish) fails the report as its subquery would.
    if (!connection_.ErrorMessage().empty()) cells.reset();
    connection_.CloseQuery();
    return cells ? &*cells : nullptr;
}

std::vector<std::string> TReportSource::TableLines(TReportKind kind, const std::string& tableId) {
    TReportOptions options = options_;
    options.Reprint = kind == rkDiscardList && reprint_;
    if (HasDayColumns(kind)) options.Days = Days();
    TSharedCells shared;
    if (options.TeamIds && ShowsTeamColumn(kind)) shared.TeamNames = TeamNames();
    if (HasDayColumns(kind) && !options.Days.empty()) shared.DayCells = DayCells(kind);
    // Whatever could not be read once is read by each row itself, as the statement was written.
    options.TeamIds = shared.TeamNames != nullptr;
    options.DayKeys = shared.DayCells != nullptr;
    if (!connection_.OpenQuery(ReportStatement(kind, rules_, options))) return {};
    std::vector<std::string> lines = ReportTableLines(connection_, kind, rules_, tableId, shared);
    connection_.CloseQuery();
    return lines;
}

std::string TReportSource::Report(TReportKind kind) {
    std::vector<std::string> lines = TableLines(kind, NewGUID());
    if (lines.empty()) return {};
    return ReplaceFlags(TermSetPass(JoinWithLineBreaks(lines), rules_.tourterm), true, false);
}

std::string JoinWithLineBreaks(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines)
        text += line + "\r\n";
    return text;
}

std::string ResultsReport(const std::string& file, TReportKind kind, const TCompRec& record) {
    return TReportSource(file, record).Report(kind);
}

} // namespace ws
