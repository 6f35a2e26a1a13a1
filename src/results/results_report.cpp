#include "results/results_report.h"

#include "html/flags.h"
#include "support/settings.h"
#include "support/translate.h"

namespace ws {
namespace {

std::string TermSetPass(const std::string& text, const std::string& termSet) {
    if (termSet.empty() || termSet == "NONE") return text;
    TcvxTranslate* translator = TermSetTranslator();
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
            (*teamNames_)[connection_.AsInteger(0)] = connection_.AsString(1);
    connection_.CloseQuery();
    return &*teamNames_;
}

std::vector<std::string> TReportSource::TableLines(TReportKind kind, const std::string& tableId) {
    TReportOptions options = options_;
    options.Reprint = kind == rkDiscardList && reprint_;
    if (HasDayColumns(kind)) options.Days = Days();
    const TTeamNames* names = options.TeamIds && ShowsTeamColumn(kind) ? TeamNames() : nullptr;
    // Without the names (their statement failed) each row lists its anglers itself.
    options.TeamIds = names != nullptr;
    if (!connection_.OpenQuery(ReportStatement(kind, rules_, options))) return {};
    std::vector<std::string> lines =
        names ? ReportTableLines(connection_, kind, rules_, tableId, *names)
              : ReportTableLines(connection_, kind, rules_, tableId);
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
