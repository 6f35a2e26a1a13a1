/*
 * Builds report rows from the in-memory results model. TModelReports holds the model, the tour
 * rules and the options. Days and TeamText compute their lists on first use and cache them for the
 * object's lifetime. Rows sends each report kind to TeamRows, WeighInRows or SumRows. TableText
 * writes the rows through ReportTableText under the given table id, and Report wraps a table with
 * a fresh GUID id through FinishedReport.
 */
#include "results/model_reports.h"

#include "results/model_report_parts.h"

#include "results/report_table.h"
#include "results/results_report.h"
#include "support/settings.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <unordered_map>

namespace ws {
namespace {

using namespace model_report_parts;

} // namespace

// Anglers are added to team names unless TeamMax is exactly "1". The printing setting is read
// once, here.
TModelReports::TModelReports(const TResultsModel& model, const TCompRec& record)
    : model_(model), rules_(record.GPRules) {
    options_.WithAnglers = record.TeamMax != "1";
    reprint_ = Settings()->PrintingOn();
}

// Distinct days of counted weigh-ins, in std::set string order. They are computed on the first
// call and reused after that, so they give the order of the day columns.
const std::vector<std::string>& TModelReports::Days() {
    if (days_) return *days_;
    std::set<std::string> days;
    for (const TModelWeighIn& w : model_.WeighIns)
        if (w.Counted()) days.insert(w.Day());
    days_.emplace(days.begin(), days.end());
    return *days_;
}

// team must be an element of model_.Teams, since its position indexes the cached texts. The texts
// are built on the first call.
const std::optional<std::string>& TModelReports::TeamText(const TModelTeam& team) {
    if (!teamTexts_) teamTexts_ = model_report_parts::TeamTexts(model_, options_.WithAnglers);
    return (*teamTexts_)[static_cast<std::size_t>(&team - model_.Teams.data())];
}

namespace model_report_parts {

// Anglers without a team link or a name are skipped. Names join with a bare comma in angler record
// order: for example, team "Reds" with anglers A and B gives "Reds (A,B)". A team with a null name
// stays null, and a team without a link or anglers keeps its plain name.
std::vector<std::optional<std::string>> TeamTexts(const TResultsModel& model, bool withAnglers) {
    std::unordered_map<long long, std::string> lists;
    if (withAnglers)
        for (const TModelAngler& angler : model.Anglers) {
            if (!angler.TeamLink || !angler.Name) continue;
            auto [list, first] = lists.try_emplace(*angler.TeamLink);
            if (!first) list->second += ',';
            list->second += *angler.Name;
        }
    std::vector<std::optional<std::string>> texts;
    texts.reserve(model.Teams.size());
    for (const TModelTeam& t : model.Teams) {
        std::optional<std::string> text = t.Name;
        if (text && t.Link) {
            auto list = lists.find(*t.Link);
            if (list != lists.end()) *text += " (" + list->second + ")";
        }
        texts.push_back(std::move(text));
    }
    return texts;
}

} // namespace model_report_parts

namespace {

using namespace model_report_parts;

// The optional count and measure columns of the team tables, as the rules switch them on.
struct TTeamColumn {
    // Switch names the rule field: a column appears only when that field is nonzero, both in the
    // header and in each row, so cells and fields stay aligned.
    double TTourRules::*Switch;
    const char* Name;
    TFieldType Type;
    std::function<TV(const TModelTeam&)> Value;
};

const std::vector<TTeamColumn>& OptionalTeamColumns() {
    static const std::vector<TTeamColumn> columns = {
        {&TTourRules::deadfish, "DEAD", Whole,
         [](const TModelTeam& t) { return TV::OfInteger(t.Dead); }},
        {&TTourRules::shortfish, "SHORT", Whole,
         [](const TModelTeam& t) { return TV::OfInteger(t.Short); }},
        {&TTourRules::fishlength, "LENGTH", Exact,
         [](const TModelTeam& t) { return TV::OfThousandths(t.Length); }},
        {&TTourRules::fishweight, "WEIGHT", Exact,
         [](const TModelTeam& t) { return TV::OfThousandths(t.Weight); }},
        {&TTourRules::latepoints, "PENALTY", Whole,
         [](const TModelTeam& t) { return TV::OfInteger(t.Late); }},
    };
    return columns;
}

// The day sums of the overall table, in the order of its day columns.
struct TDaySum {
    double TTourRules::*Switch; // null: always shown
    const char* Name;
    TFieldType Type;
    std::function<TV(const TSums&)> Value;
};

// Per day these give the columns in the order F, D, S, L, W, P. With only deadfish and fishlength
// switched on, day 1 yields F1, D1, L1 and P1.
const std::vector<TDaySum>& OverallDaySums() {
    static const std::vector<TDaySum> sums = {
        {nullptr, "F", Sum, [](const TSums& s) { return TV::OfInteger(s.Fish); }},
        {&TTourRules::deadfish, "D", Sum, [](const TSums& s) { return TV::OfInteger(s.Dead); }},
        {&TTourRules::shortfish, "S", Sum, [](const TSums& s) { return TV::OfInteger(s.Short); }},
        {&TTourRules::fishlength, "L", Exact,
         [](const TSums& s) { return TV::OfThousandths(s.Length); }},
        {&TTourRules::fishweight, "W", Exact,
         [](const TSums& s) { return TV::OfThousandths(s.Weight); }},
        {nullptr, "P", Exact, [](const TSums& s) { return TV::OfThousandths(s.Points); }},
    };
    return sums;
}

// A null switch means the column is always shown; otherwise the rule value must be nonzero.
bool Shown(const TTourRules& rules, double TTourRules::*on) {
    return on == nullptr || rules.*on != 0;
}

} // namespace

// The teamTable closure adds fields and rows to the shared rows, so each case builds exactly one
// table. Kinds not handled here return empty rows.
TModelRows TModelReports::TeamRows(TReportKind kind) {
    TModelRows rows;
    const TTourRules& r = rules_;
    auto teamsWhere = [this](const std::function<bool(const TModelTeam&)>& keep) {
        std::vector<const TModelTeam*> teams;
        for (const TModelTeam& t : model_.Teams)
            if (keep(t)) teams.push_back(&t);
        return teams;
    };
    auto teamTable = [&](std::vector<const TModelTeam*> teams,
                         const std::function<TOrder(const TModelTeam&, const TModelTeam&)>& order,
                         const std::function<std::string(const TModelTeam&)>& key) {
        SortRows(teams, order);
        rows.AddField("TEAM", Text);
        rows.AddField("CATEGORY", Text);
        rows.AddField("DIVISION", Text);
        rows.AddField("FISH", Whole);
        for (const TTeamColumn& c : OptionalTeamColumns())
            if (r.*c.Switch != 0) rows.AddField(c.Name, c.Type);
        rows.AddField("POINTS", Exact);
        rows.AddField("RESULTS", Exact);
        for (const TModelTeam* t : teams) {
            std::vector<TV> cells{TV::OfNullable(TeamText(*t)), TV::OfText(t->Category),
                                  TV::OfText(Flag(t->Division)), TV::OfInteger(t->Fish)};
            for (const TTeamColumn& c : OptionalTeamColumns())
                if (r.*c.Switch != 0) cells.push_back(c.Value(*t));
            cells.push_back(TV::OfThousandths(t->TotalPoints));
            cells.push_back(TV::OfThousandths(t->TourPoints));
            rows.AddRow(std::move(cells), key(*t));
        }
    };
    auto text = [](const std::string& s) { return Trimmed(s); };
    auto number = [](long long n) { return std::to_string(n); };

    switch (kind) {
    case TReportKind::rkOverall: {
        auto teams = teamsWhere(
            [](const TModelTeam& t) { return t.TotalPoints > 0 || CompareText(t.Tag, "") != 0; });
        const bool tour = r.max > 0;
        SortRows<TModelTeam>(teams, [&](const TModelTeam& a, const TModelTeam& b) {
            if (tour)
                if (TOrder o = TourOrder(r, a.TourPoints, b.TourPoints)) return o;
            if (TOrder o = Descending(a.TotalPoints, b.TotalPoints)) return o;
            // A tie on points falls to the tag compared with its sign reversed, which puts tags in
            // descending text order.
            return -CompareText(a.Tag, b.Tag);
        });
        const std::vector<std::string>& days = Days();
        rows.AddField("TEAM", Text);
        rows.AddField("TAG", Text);
        rows.AddField("DIVISION", Text);
        rows.AddField("CATEGORY", Text);
        for (std::size_t d = 0; d < days.size(); ++d)
            for (const TDaySum& s : OverallDaySums())
                if (Shown(r, s.Switch)) rows.AddField(s.Name + std::to_string(d + 1), s.Type);
        rows.AddField("POINTS", Exact);
        rows.AddField("RESULTS", Exact);
        // Each team's sums per day, from its counted weigh-ins.
        std::unordered_map<long long, std::map<std::string, TSums>> daySums;
        for (const TModelWeighIn& w : model_.WeighIns)
            if (w.Counted()) daySums[w.Team][w.Day()].Add(w);
        for (const TModelTeam* t : teams) {
            std::vector<TV> cells{TV::OfNullable(TeamText(*t)), TV::OfText(t->Tag),
                                  TV::OfText(Flag(t->Division)), TV::OfText(t->Category)};
            const auto found = daySums.find(t->Id);
            for (const std::string& day : days) {
                const TSums* sums = nullptr;
                if (found != daySums.end()) {
                    auto onDay = found->second.find(day);
                    if (onDay != found->second.end()) sums = &onDay->second;
                }
                for (const TDaySum& s : OverallDaySums())
                    if (Shown(r, s.Switch)) cells.push_back(sums ? s.Value(*sums) : TV::Nothing());
            }
            cells.push_back(TV::OfThousandths(t->TotalPoints));
            cells.push_back(TV::OfThousandths(t->TourPoints));
            // Without tour ordering the key's first part is empty.
            rows.AddRow(std::move(cells), KeyOf({tour ? number(t->TourPoints) : "",
                                                 number(t->TotalPoints), text(t->Tag)}));
        }
        return rows;
    }
    case TReportKind::rkCategory: {
        const bool tour = r.max > 0;
        // Teams with nonzero total points, grouped by category text, then ordered by tour points
        // in the rules' direction, or by total points descending when there is no tour maximum.
        teamTable(
            teamsWhere([](const TModelTeam& t) { return t.TotalPoints != 0; }),
            [&](const TModelTeam& a, const TModelTeam& b) {
                if (TOrder o = CompareText(a.Category, b.Category)) return o;
                return tour ? TourOrder(r, a.TourPoints, b.TourPoints)
                            : Descending(a.TotalPoints, b.TotalPoints);
            },
            [&](const TModelTeam& t) {
                return KeyOf({text(t.Category), number(tour ? t.TourPoints : t.TotalPoints)});
            });
        return rows;
    }
    case TReportKind::rkDivisionTeams: {
        const bool tour = r.max > 0;
        teamTable(
            teamsWhere([](const TModelTeam& t) { return t.TourPoints != 0; }),
            [&](const TModelTeam& a, const TModelTeam& b) {
                if (TOrder o = CompareText(a.Division, b.Division)) return o;
                // Without a tour maximum this compares total points, yet still in TourOrder's
                // direction taken from gptype.
                return TourOrder(r, tour ? a.TourPoints : a.TotalPoints,
                                 tour ? b.TourPoints : b.TotalPoints);
            },
            [&](const TModelTeam& t) {
                return KeyOf({text(t.Division), number(tour ? t.TourPoints : t.TotalPoints)});
            });
        return rows;
    }
    case TReportKind::rkHeaviestBag:
    case TReportKind::rkHeaviestBagByCategory: {
        const bool byCategory = kind == TReportKind::rkHeaviestBagByCategory;
        // Both bag reports take teams with nonzero total points, heaviest bag first; the category
        // variant groups them by category first.
        auto teams = teamsWhere([](const TModelTeam& t) { return t.TotalPoints != 0; });
        SortRows<TModelTeam>(teams, [&](const TModelTeam& a, const TModelTeam& b) {
            if (byCategory)
                if (TOrder o = CompareText(a.Category, b.Category)) return o;
            return Descending(a.Weight, b.Weight);
        });
        rows.AddField("TEAM", Text);
        rows.AddField("CATEGORY", Text);
        rows.AddField("DIVISION", Text);
        rows.AddField("FISH", Whole);
        rows.AddField("BAG", Exact);
        for (const TModelTeam* t : teams)
            rows.AddRow({TV::OfNullable(TeamText(*t)), TV::OfText(t->Category),
                         TV::OfText(Flag(t->Division)), TV::OfInteger(t->Fish),
                         TV::OfThousandths(t->Weight)},
                        KeyOf({byCategory ? text(t->Category) : "", number(t->Weight)}));
        return rows;
    }
    default:
        break;
    }
    return rows;
}

// Kinds not listed in the switch fall through to empty rows.
TModelRows TModelReports::Rows(TReportKind kind) {
    switch (kind) {
    case TReportKind::rkOverall:
    case TReportKind::rkCategory:
    case TReportKind::rkDivisionTeams:
    case TReportKind::rkHeaviestBag:
    case TReportKind::rkHeaviestBagByCategory:
        return TeamRows(kind);
    case TReportKind::rkWeighed:
    case TReportKind::rkDiscardList:
    case TReportKind::rkHeaviestFish:
    case TReportKind::rkHeaviestFishByCategory:
    case TReportKind::rkHeaviestFishBySpecies:
        return WeighInRows(kind);
    case TReportKind::rkStatistics:
    case TReportKind::rkDailyBags:
    case TReportKind::rkTopTenBags:
    case TReportKind::rkDivisionDaily:
        return SumRows(kind);
    }
    return {};
}

std::string TModelReports::TableText(TReportKind kind, const std::string& tableId) {
    TModelRows rows = Rows(kind);
    return ReportTableText(rows, kind, rules_, tableId);
}

// A fresh GUID is used as the table id on each call.
std::string TModelReports::Report(TReportKind kind) {
    std::string text = TableText(kind, NewGUID());
    return FinishedReport(std::move(text), rules_);
}

} // namespace ws
