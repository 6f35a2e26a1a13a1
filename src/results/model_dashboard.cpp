/*
 * Builds the eight dashboard panels straight from the in-memory results model.
 * ComputeModelDashboard walks the panels by index: ModelPanelRows picks the row builder for that
 * index, and ModelPanelTable writes the rows as an HTML table with a position column. The Plans
 * table decides, per index, whether a header row is written, how flag tags are replaced, and which
 * TDashboard field receives the finished HTML. The row builders use stable sorts, so ties keep the
 * model's record order, and each row is passed a key string built from the values it is ordered
 * by. The panel index is the shared contract: Plans, ModelPanelRows and DashboardPanelField must
 * agree on it.
 */
#include "results/model_dashboard.h"

#include "html/flags.h"
#include "html/html_text.h"
#include "html/sql_html_table.h"
#include "results/dashboard_decimals.h"
#include "results/limits.h"
#include "results/model_report_parts.h"
#include "scoring/tour_rules.h"

#include <map>
#include <unordered_map>

namespace ws {
namespace {

using namespace model_report_parts;

// None leaves the flag tags as written, NameShown has ReplaceFlags draw the image followed by the
// name, and ImageOnly draws the image alone.
enum class TPanelFlags { None, NameShown, ImageOnly };

// One entry per panel index: Field is the TDashboard member that receives the panel's HTML, and
// Header says whether ModelPanelTable writes the POS and field-name row.
struct TPanelPlan {
    std::string TDashboard::*Field;
    bool Header;
    TPanelFlags Flags;
};

// In the order of the statements of results/dashboard.cpp.
const TPanelPlan Plans[DashboardPanelCount] = {
    {&TDashboard::OverallPositions, false, TPanelFlags::None},
    {&TDashboard::CategoryWinners, false, TPanelFlags::None},
    {&TDashboard::Everybody, false, TPanelFlags::None},
    {&TDashboard::DailyBags, false, TPanelFlags::None},
    {&TDashboard::HeaviestFish, false, TPanelFlags::None},
    {&TDashboard::DivisionStandings, false, TPanelFlags::NameShown},
    {&TDashboard::DivisionDetail, true, TPanelFlags::NameShown},
    {&TDashboard::EverybodyDetail, true, TPanelFlags::ImageOnly},
};

// The 32-size flag tag used by the two detail panels; the standings panel uses the 16-size Flag
// instead. EverybodyDetail also compares this text when it sorts.
std::string Flag32(const std::string& division) {
    return "<flag size=\"32\">" + division + "</flag>";
}

// Returns pointers into model.Teams, so they are valid only while the model lives and its Teams
// vector is not resized. The sort is stable, highest total points first, with equal totals in
// record order.
std::vector<const TModelTeam*> TeamsByTotal(const TResultsModel& model) {
    std::vector<const TModelTeam*> teams;
    for (const TModelTeam& t : model.Teams)
        teams.push_back(&t);
    SortRows<TModelTeam>(teams, [](const TModelTeam& a, const TModelTeam& b) {
        return Descending(a.TotalPoints, b.TotalPoints);
    });
    return teams;
}

// Pointer arithmetic, so team must be an element of model.Teams. The result indexes TeamTexts,
// which lists texts in the same team order.
std::size_t IndexOf(const TResultsModel& model, const TModelTeam& team) {
    return static_cast<std::size_t>(&team - model.Teams.data());
}

// Greatest counted single fish by key, none for a key without one.
template <class TKey>
std::map<TKey, TThousandths> BiggestFish(const TResultsModel& model,
                                         const std::function<TKey(const TModelTeam&)>& key) {
    // Only counted weigh-ins of exactly one fish take part, and weigh-ins whose team the model
    // cannot find are skipped. For example, if two single-fish weigh-ins of 1200 and 1500 map to
    // the same key, try_emplace stores 1200 and the max then raises it to 1500.
    std::map<TKey, TThousandths> biggest;
    for (const TModelWeighIn& w : model.WeighIns) {
        if (!w.Counted() || w.Fish != 1) continue;
        const TModelTeam* team = model.Team(w.Team);
        if (!team) continue;
        auto [found, added] = biggest.try_emplace(key(*team), w.Weight);
        if (!added) found->second = std::max(found->second, w.Weight);
    }
    return biggest;
}

// Nulls come last in a descending order, as the database puts them.
TOrder DescendingOrNull(const std::optional<TThousandths>& a,
                        const std::optional<TThousandths>& b) {
    // When either side is null, a present value goes first. a=800 and b=null gives -1, null
    // against 900 gives 1, and two nulls tie at 0.
    if (!a || !b) return a ? -1 : (b ? 1 : 0);
    return Descending(*a, *b);
}

// Writes "null" in the key so that a missing value is told apart from a value of zero.
std::string OptionalKey(const std::optional<TThousandths>& value) {
    return value ? std::to_string(*value) : "null";
}

// Names carry the team's anglers unless TeamMax is exactly "1". The list is in TeamsByTotal order,
// keyed by the total points, and cut to DashboardListRows.
TModelRows OverallPositions(const TResultsModel& model, const TCompRec& record) {
    TModelRows rows;
    rows.AddField("TEAM", Text);
    rows.AddField("T_TOTALPOINTS", Exact);
    auto names = TeamTexts(model, record.TeamMax != "1");
    for (const TModelTeam* t : TeamsByTotal(model))
        rows.AddRow({TV::OfNullable(names[IndexOf(model, *t)]), TV::OfThousandths(t->TotalPoints)},
                    std::to_string(t->TotalPoints));
    rows.Limit(results_limits::DashboardListRows);
    return rows;
}

// The std::map keyed by the trimmed category lists categories in key order and merges texts that
// differ only by trailing spaces. Its value keeps the spelling of the first team seen.
TModelRows CategoryWinners(const TResultsModel& model) {
    TModelRows rows;
    rows.AddField("TEAM_NAME", Text);
    rows.AddField("CATEGORY", Text);
    rows.AddField("POINTS", Exact);
    // The distinct categories in order, each as the first team holding it writes it.
    std::map<std::string, std::string> categories;
    for (const TModelTeam& t : model.Teams)
        categories.try_emplace(Trimmed(t.Category), t.Category);
    const auto teams = TeamsByTotal(model);
    for (const auto& [key, category] : categories) {
        std::size_t listed = 0;
        for (const TModelTeam* t : teams) {
            if (Trimmed(t->Category) != key) continue;
            // The comparison reads listed before the increment. With a top of 3, the values 0, 1
            // and 2 add rows and the value 3 breaks, so each category lists at most that many
            // teams, best totals first.
            if (listed++ == static_cast<std::size_t>(results_limits::CategoryWinnersTop)) break;
            rows.AddRow(
                {TV::OfNullable(t->Name), TV::OfText(category), TV::OfThousandths(t->TotalPoints)},
                KeyOf({key, std::to_string(t->TotalPoints)}));
        }
    }
    return rows;
}

// Every team, best total first, with no row limit, unlike the other list panels.
TModelRows Everybody(const TResultsModel& model) {
    TModelRows rows;
    rows.AddField("T_NAME", Text);
    rows.AddField("T_TOTALPOINTS", Exact);
    for (const TModelTeam* t : TeamsByTotal(model))
        rows.AddRow({TV::OfNullable(t->Name), TV::OfThousandths(t->TotalPoints)},
                    std::to_string(t->TotalPoints));
    return rows;
}

// A counted weigh-in adds to the bag of its (team, day) pair. The at map stores each pair's index
// into bags, so bags stay in first-appearance order until the stable sort puts the heaviest first.
// A bag whose team the model cannot find still gets a row, with an empty name cell.
TModelRows DailyBags(const TResultsModel& model) {
    struct TBag {
        long long Team;
        long long Fish = 0;
        TThousandths Weight = 0;
    };
    std::vector<TBag> bags;
    std::map<std::pair<long long, std::string>, std::size_t> at;
    for (const TModelWeighIn& w : model.WeighIns) {
        if (!w.Counted()) continue;
        auto [found, added] = at.try_emplace({w.Team, w.Day()}, bags.size());
        if (added) bags.push_back({w.Team});
        bags[found->second].Fish += w.Fish;
        bags[found->second].Weight += w.Weight;
    }
    std::stable_sort(bags.begin(), bags.end(),
                     [](const TBag& a, const TBag& b) { return a.Weight > b.Weight; });
    TModelRows rows;
    rows.AddField("TEAM", Text);
    rows.AddField("FISH", Sum);
    rows.AddField("BAG_WEIGHT", Exact);
    for (const TBag& bag : bags) {
        const TModelTeam* team = model.Team(bag.Team);
        rows.AddRow({team ? TV::OfNullable(team->Name) : TV::Nothing(), TV::OfInteger(bag.Fish),
                     TV::OfThousandths(bag.Weight)},
                    std::to_string(bag.Weight));
    }
    rows.Limit(results_limits::DashboardListRows);
    return rows;
}

// A weigh-in is left out when it has no positive points, is not counted, holds more than one fish,
// or its team or species is missing. The rest are ordered heaviest first, with ties in weigh-in
// order.
TModelRows HeaviestFish(const TResultsModel& model) {
    struct TFish {
        const TModelWeighIn* WeighIn;
        const TModelTeam* Team;
        const TModelSpecies* Species;
    };
    std::vector<TFish> fish;
    for (const TModelWeighIn& w : model.WeighIns) {
        if (w.Points <= 0 || !w.Counted() || w.Fish != 1) continue;
        const TModelTeam* team = model.Team(w.Team);
        const TModelSpecies* species = model.SpeciesOf(w.Species);
        if (team && species) fish.push_back({&w, team, species});
    }
    std::stable_sort(fish.begin(), fish.end(), [](const TFish& a, const TFish& b) {
        return a.WeighIn->Weight > b.WeighIn->Weight;
    });
    TModelRows rows;
    rows.AddField("NAME", Text);
    rows.AddField("SPECIES", Text);
    rows.AddField("WEIGHT", Exact);
    for (const TFish& f : fish)
        rows.AddRow({TV::OfNullable(f.Team->Name), TV::OfText(f.Species->Name),
                     TV::OfThousandths(f.WeighIn->Weight)},
                    std::to_string(f.WeighIn->Weight));
    rows.Limit(results_limits::DashboardListRows);
    return rows;
}

// Every division (all teams) with its sums; in the order of its first team.
struct TDivisionSums {
    // Name is the division as its first team writes it. Heaviest is the largest team Weight in the
    // division, not a single fish. Big is the biggest counted single fish and stays empty when the
    // division has none.
    std::string Name;
    long long Fish = 0;
    TThousandths Total = 0, Tour = 0, Weight = 0, Heaviest = 0;
    std::optional<TThousandths> Big;
};

// Teams are grouped by trimmed division, in the order each division's first team appears; at maps
// a division to its index in the vector.
std::vector<TDivisionSums> Divisions(const TResultsModel& model) {
    std::vector<TDivisionSums> divisions;
    std::unordered_map<std::string, std::size_t> at;
    for (const TModelTeam& t : model.Teams) {
        auto [found, added] = at.try_emplace(Trimmed(t.Division), divisions.size());
        if (added) divisions.push_back({t.Division});
        TDivisionSums& d = divisions[found->second];
        d.Fish += t.Fish;
        d.Total += t.TotalPoints;
        d.Tour += t.TourPoints;
        d.Weight += t.Weight;
        // The first team of a division sets Heaviest outright; later teams raise it. For team
        // weights of 4000 and then 5200, Heaviest ends at 5200.
        d.Heaviest = added ? t.Weight : std::max(d.Heaviest, t.Weight);
    }
    auto big =
        BiggestFish<std::string>(model, [](const TModelTeam& t) { return Trimmed(t.Division); });
    for (TDivisionSums& d : divisions) {
        auto found = big.find(Trimmed(d.Name));
        if (found != big.end()) d.Big = found->second;
    }
    return divisions;
}

// Divisions ordered by summed total points, highest first, with ties in first-team order, each
// shown with a 16-size flag and cut to the list limit.
TModelRows DivisionStandings(const TResultsModel& model) {
    auto divisions = Divisions(model);
    std::stable_sort(
        divisions.begin(), divisions.end(),
        [](const TDivisionSums& a, const TDivisionSums& b) { return a.Total > b.Total; });
    TModelRows rows;
    rows.AddField("CONCATENATION", Text);
    rows.AddField("SUM", Exact);
    for (const TDivisionSums& d : divisions)
        rows.AddRow({TV::OfText(Flag(d.Name)), TV::OfThousandths(d.Total)},
                    std::to_string(d.Total));
    rows.Limit(results_limits::DashboardListRows);
    return rows;
}

// Ties are broken in turn by tour points in the rules' direction, then summed weight, then
// heaviest team weight, then fish count, all descending, then the biggest fish with divisions
// without one last. This panel is not cut to the list limit.
TModelRows DivisionDetail(const TResultsModel& model, const TTourRules& rules) {
    auto divisions = Divisions(model);
    std::stable_sort(divisions.begin(), divisions.end(),
                     [&rules](const TDivisionSums& a, const TDivisionSums& b) {
                         TOrder o = TourOrder(rules, a.Tour, b.Tour);
                         if (!o) o = Descending(a.Weight, b.Weight);
                         if (!o) o = Descending(a.Heaviest, b.Heaviest);
                         if (!o) o = Descending(a.Fish, b.Fish);
                         if (!o) o = DescendingOrNull(a.Big, b.Big);
                         return o < 0;
                     });
    TModelRows rows;
    for (auto [name, type] :
         std::initializer_list<std::pair<const char*, TFieldType>>{{"DIVISION", Text},
                                                                   {"GP", Exact},
                                                                   {"WGHT", Exact},
                                                                   {"BAG", Exact},
                                                                   {"FISH", Sum},
                                                                   {"BIG", Exact}})
        rows.AddField(name, type);
    for (const TDivisionSums& d : divisions)
        rows.AddRow(
            {TV::OfText(Flag32(d.Name)), TV::OfThousandths(d.Tour), TV::OfThousandths(d.Weight),
             TV::OfThousandths(d.Heaviest), TV::OfInteger(d.Fish),
             d.Big ? TV::OfThousandths(*d.Big) : TV::Nothing()},
            KeyOf({std::to_string(d.Tour), std::to_string(d.Weight), std::to_string(d.Heaviest),
                   std::to_string(d.Fish), OptionalKey(d.Big)}));
    return rows;
}

// Per-team detail: BiggestFish keyed by team id supplies the BIG column, and bigOf turns a team
// without a counted single fish into an empty cell.
TModelRows EverybodyDetail(const TResultsModel& model, const TTourRules& rules) {
    auto big = BiggestFish<long long>(model, [](const TModelTeam& t) { return t.Id; });
    auto bigOf = [&big](const TModelTeam& t) -> std::optional<TThousandths> {
        auto found = big.find(t.Id);
        if (found == big.end()) return std::nullopt;
        return found->second;
    };
    std::vector<const TModelTeam*> teams;
    for (const TModelTeam& t : model.Teams)
        teams.push_back(&t);
    SortRows<TModelTeam>(teams, [&rules](const TModelTeam& a, const TModelTeam& b) {
        if (TOrder o = TourOrder(rules, a.TourPoints, b.TourPoints)) return o;
        // The flag texts are compared with the sign reversed, so on equal tour points divisions
        // come in descending text order; more fish breaks a remaining tie.
        if (TOrder o = -CompareText(Flag32(a.Division), Flag32(b.Division))) return o;
        return Descending(a.Fish, b.Fish);
    });
    TModelRows rows;
    for (auto [name, type] :
         std::initializer_list<std::pair<const char*, TFieldType>>{{"TEAM", Text},
                                                                   {"DIV", Text},
                                                                   {"GP", Exact},
                                                                   {"WGHT", Exact},
                                                                   {"FISH", Whole},
                                                                   {"PNTS", Exact},
                                                                   {"BIG", Exact}})
        rows.AddField(name, type);
    for (const TModelTeam* t : teams) {
        auto biggest = bigOf(*t);
        rows.AddRow(
            {TV::OfNullable(t->Name), TV::OfText(Flag32(t->Division)),
             TV::OfThousandths(t->TourPoints), TV::OfThousandths(t->Weight), TV::OfInteger(t->Fish),
             TV::OfThousandths(t->TotalPoints),
             biggest ? TV::OfThousandths(*biggest) : TV::Nothing()},
            KeyOf({std::to_string(t->TourPoints), Trimmed(t->Division), std::to_string(t->Fish)}));
    }
    return rows;
}

// Exact columns are BCD, so thousandths values are printed through ThreeDecimals. Nulls and the
// other types use AsString.
std::string PanelCell(const TModelRows& rows, int field) {
    TFieldType type = rows.Fields()[static_cast<std::size_t>(field)].DataType;
    if ((type == TFieldType::Float || type == TFieldType::BCD) && !rows.IsNull(field))
        return ThreeDecimals(rows.AsFloat(field));
    return rows.AsString(field);
}

} // namespace

// panel is not range-checked and must lie in 0..DashboardPanelCount-1.
std::string TDashboard::*DashboardPanelField(int panel) {
    return Plans[panel].Field;
}

// Any index other than 0 to 6 falls to the default, EverybodyDetail. The rules are built on every
// call, even for panels that do not read them.
TModelRows ModelPanelRows(const TResultsModel& model, const TCompRec& record, int panel) {
    const TTourRules rules(record.GPRules);
    switch (panel) {
    case 0:
        return OverallPositions(model, record);
    case 1:
        return CategoryWinners(model);
    case 2:
        return Everybody(model);
    case 3:
        return DailyBags(model);
    case 4:
        return HeaviestFish(model);
    case 5:
        return DivisionStandings(model);
    case 6:
        return DivisionDetail(model, rules);
    default:
        return EverybodyDetail(model, rules);
    }
}

// As the panel writer writes a query (html/sql_html_table.h, DataSetToHTMLTable): no id or
// class, a position column.
std::string ModelPanelTable(TModelRows& rows, int panel) {
    // Reads the rows until Eof by calling Next, so the caller's rows are spent afterwards. The
    // position number is written on every row, whether or not a header row is.
    std::string html = "<table id=\"\" class=\"\">\n";
    if (Plans[panel].Header) {
        html += "<tr><th><tl>POS</tl></th>";
        for (const TFieldInfo& field : rows.Fields())
            html += "<th><center><tl>" + field.Name + "</tl></center></th>";
        html += "</tr>\n";
    }
    for (int number = 1; !rows.Eof(); ++number) {
        html += "<tr><td>" + std::to_string(number) + "</td>";
        for (int f = 0; f < rows.FieldCount(); ++f)
            html += "<td>" + EscapeCellText(PanelCell(rows, f)) + "</td>";
        html += "</tr>\n";
        rows.Next();
    }
    return html + "</table>\n";
}

// Each panel is made one line before its flag tags are replaced, and the decimals rule is applied
// to the whole dashboard last.
TDashboard ComputeModelDashboard(const TResultsModel& model, const TCompRec& record) {
    TDashboard dashboard;
    for (int panel = 0; panel < DashboardPanelCount; ++panel) {
        TModelRows rows = ModelPanelRows(model, record, panel);
        std::string html = OneLine(ModelPanelTable(rows, panel));
        if (Plans[panel].Flags != TPanelFlags::None)
            html = ReplaceFlags(html, Plans[panel].Flags == TPanelFlags::ImageOnly
                                          ? TFlagLayout::ImageOnly
                                          : TFlagLayout::ImageThenName);
        // Writes through the pointer-to-member from Plans, so the panel's HTML lands in the field
        // paired with its index.
        dashboard.*Plans[panel].Field = std::move(html);
    }
    return WithCompetitionDecimals(std::move(dashboard));
}

} // namespace ws
