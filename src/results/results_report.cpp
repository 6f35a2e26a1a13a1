/*
 * Builds the HTML results tables of a competition through a TReportSource, which reads on one
 * connection and caches what several reports share: the fishing days, the team names with their
 * anglers, and the per-day sums of each standings kind. TableText gathers these into shared cells
 * and sets the statement's options so rows skip work already done; whatever failed to load is left
 * for the statement to compute per row. Report adds a fresh table id and passes the text through
 * FinishedReport. ResultsReport is the one-shot form on a connection of its own.
 */
#include "results/results_report.h"

#include "html/flags.h"
#include "support/settings.h"
#include "support/text_utils.h"
#include "support/translate.h"

#include <algorithm>

namespace ws {
namespace {

// An empty term set, "NONE" or no translator returns the text untouched, so a competition without
// a term set costs no pass.
std::string TermSetPass(std::string text, const std::string& termSet) {
    if (termSet.empty() || termSet == "NONE") return text;
    auto translator = TermSetTranslator();
    return translator ? translator->TranslateMarked(text, termSet) : text;
}

// Each team link's anglers as the database lists them: names that are not null, in record
// order, joined by ","; no entry for a link without any.
std::optional<std::unordered_map<std::string, std::string>> AnglerLists(TfbConnection& db) {
    // A failed open gives nullopt, which makes TeamNames remember a failure and return null
    // instead of showing teams without their anglers.
    if (!db.OpenQuery(AnglerNamesStatement)) return std::nullopt;
    std::unordered_map<std::string, std::string> lists;
    for (; !db.Eof(); db.Next()) {
        if (db.IsNull(0) || db.IsNull(1)) continue;
        // try_emplace tells whether the link is new: only a later name adds a comma, so names Ann
        // then Bob give "Ann,Bob" with no leading separator.
        auto [list, first] = lists.try_emplace(db.AsString(0));
        if (!first) list->second += ',';
        list->second.append(db.AsStringView(1));
    }
    // An error after some rows would leave partial lists, so they are dropped rather than
    // returned.
    bool complete = db.ErrorMessage().empty();
    db.CloseQuery();
    if (!complete) return std::nullopt;
    return lists;
}

} // namespace

// own_ is declared before connection_, so it is built first and connection_ can bind to it.
TReportSource::TReportSource(const std::string& file, const TCompRec& record)
    : own_(std::in_place, DatabaseInfoFor(file)), connection_(*own_), rules_(record.GPRules) {
    TakeOptions(record);
}

TReportSource::TReportSource(TfbConnection& connection, const TCompRec& record)
    : connection_(connection), rules_(record.GPRules) {
    TakeOptions(record);
}

void TReportSource::TakeOptions(const TCompRec& record) {
    // Only a TeamMax of exactly "1" turns angler lists and team ids off; any other text, empty
    // included, keeps them on.
    options_.WithAnglers = record.TeamMax != "1";
    options_.TeamIds = options_.WithAnglers;
    reprint_ = Settings()->PrintingOn();
}

const std::vector<std::string>& TReportSource::Days() {
    // The list is kept after the first call even when the open failed and left it empty, so a
    // failed read is not retried.
    if (days_) return *days_;
    days_.emplace();
    if (!connection_.OpenQuery(FishDaysStatement)) return *days_;
    for (; !connection_.Eof(); connection_.Next())
        if (!connection_.IsNull(0)) days_->push_back(connection_.AsString(0));
    connection_.CloseQuery();
    return *days_;
}

const TTeamNames* TReportSource::TeamNames() {
    // A cached map or a remembered failure answers at once, so the two queries run at most once
    // per source.
    if (teamNames_ || namesFailed_) return teamNames_ ? &*teamNames_ : nullptr;
    auto anglers = AnglerLists(connection_);
    if (!anglers || !connection_.OpenQuery(LinkedTeamsStatement)) {
        namesFailed_ = true;
        return nullptr;
    }
    teamNames_.emplace();
    // As the statements write it: the name, then the anglers in brackets when it has any.
    for (; !connection_.Eof(); connection_.Next()) {
        // A link whose name is null gets no entry.
        if (connection_.IsNull(1)) continue;
        std::string name = connection_.AsString(1);
        auto list = anglers->find(connection_.AsString(0));
        // For example, team "Blue" whose link lists "Ann,Bob" becomes "Blue (Ann,Bob)"; a team
        // without anglers keeps its bare name.
        if (list != anglers->end()) name += " (" + list->second + ")";
        (*teamNames_)[connection_.AsString(0)] = std::move(name);
    }
    // An error part way drops the whole map; namesFailed_ then stops later calls from querying
    // again.
    if (!connection_.ErrorMessage().empty()) teamNames_.reset();
    connection_.CloseQuery();
    namesFailed_ = !teamNames_;
    return teamNames_ ? &*teamNames_ : nullptr;
}

const TDayCells* TReportSource::DayCells(TReportKind kind) {
    auto found = dayCells_.find(kind);
    if (found != dayCells_.end()) return found->second ? &*found->second : nullptr;
    // The entry is made before reading, so a later call for this kind finds it; one left empty by
    // a failed open answers null without another query.
    std::optional<TDayCells>& cells = dayCells_[kind];
    // Days opens its own query on the same connection, so it must run before the sums query is
    // opened.
    const std::vector<std::string>& days = Days();
    if (!connection_.OpenQuery(DaySumsStatement(kind))) return nullptr;
    cells.emplace();
    const auto& fields = connection_.Fields();
    const std::vector<std::string> names = DaySumNames(kind);
    // The first two columns are the key and the day; the rest must pair one to one with
    // DaySumNames for the column names to fit.
    if (fields.size() != names.size() + 2) {
        connection_.CloseQuery();
        return nullptr;
    }
    // With sums named weight and fish and two days, the columns are weight1, fish1, weight2,
    // fish2; a row of the second day starts at 1 * 2 = 2.
    const std::size_t sums = names.size();
    // Day d's sum s is column d * sums + s.
    for (std::size_t d = 0; d < days.size(); ++d)
        for (std::size_t f = 2; f < fields.size(); ++f)
            cells->Columns.push_back(
                {names[f - 2] + std::to_string(d + 1), IsNumericField(fields[f].DataType)});
    for (; !connection_.Eof(); connection_.Next()) {
        // Rows without a key or a day are skipped, as are rows for a day that Days did not list.
        if (connection_.IsNull(0) || connection_.IsNull(1)) continue;
        auto day = std::find(days.begin(), days.end(), connection_.AsStringView(1));
        if (day == days.end()) continue;
        const std::size_t first = static_cast<std::size_t>(day - days.begin()) * sums;
        std::string key = connection_.AsString(0);
        if (kind == TReportKind::rkDivisionDaily) key = DivisionKey(key);
        auto& row = cells->Cells[key];
        // Resizing on each row keeps a key seen on several days as one full-width row; days it has
        // no row for stay empty strings.
        row.resize(cells->Columns.size());
        for (std::size_t f = 2; f < fields.size(); ++f)
            row[first + f - 2] = ReportCellText(connection_, static_cast<int>(f));
    }
    // A sum that fails part way (a division by no fish) fails the report as its subquery would.
    if (!connection_.ErrorMessage().empty()) cells.reset();
    connection_.CloseQuery();
    return cells ? &*cells : nullptr;
}

std::string TReportSource::TableText(TReportKind kind, const std::string& tableId) {
    // A copy, so the per-kind changes below never carry into the next report.
    TReportOptions options = options_;
    // Reprinting applies to the discard list only, and only when printing was on at construction.
    options.Reprint = kind == TReportKind::rkDiscardList && reprint_;
    if (HasDayColumns(kind)) options.Days = Days();
    TSharedCells shared;
    // Team names are read only when team ids are on and this kind shows a team column.
    if (options.TeamIds && ShowsTeamColumn(kind)) shared.TeamNames = TeamNames();
    if (HasDayColumns(kind) && !options.Days.empty()) shared.DayCells = DayCells(kind);
    // Whatever could not be read once is read by each row itself, as the statement was written.
    options.TeamIds = shared.TeamNames != nullptr;
    options.DayKeys = shared.DayCells != nullptr;
    // A failed open gives empty text, which Report passes on as empty.
    if (!connection_.OpenQuery(ReportStatement(kind, rules_, options))) return {};
    std::string text = ReportTableText(connection_, kind, rules_, tableId, shared);
    connection_.CloseQuery();
    return text;
}

std::vector<std::string> TReportSource::TableLines(TReportKind kind, const std::string& tableId) {
    return SplitLines(TableText(kind, tableId));
}

std::string TReportSource::Report(TReportKind kind) {
    // Each report gets a new GUID as its table id.
    std::string text = TableText(kind, NewGUID());
    if (text.empty()) return {};
    return FinishedReport(std::move(text), rules_);
}

std::string FinishedReport(std::string table, const TTourRules& rules) {
    std::string translated = TermSetPass(std::move(table), rules.tourterm);
    // A results table is megabytes at a large competition: one without flags is not copied.
    if (translated.find("<flag") == std::string::npos) return translated;
    return ReplaceFlags(translated, TFlagLayout::ImageThenName);
}

std::string JoinWithLineBreaks(const std::vector<std::string>& lines) {
    std::string text;
    // Every line, the last included, gets CR LF; no lines give an empty string.
    for (const auto& line : lines)
        text += line + "\r\n";
    return text;
}

std::string ResultsReport(const std::string& file, TReportKind kind, const TCompRec& record) {
    // The temporary source and its own connection end with this call.
    return TReportSource(file, record).Report(kind);
}

} // namespace ws
