// The model's tables with one row per weigh-in: the weigh-in lists and the heaviest fish.
#include "results/model_report_parts.h"
#include "results/model_reports.h"

namespace ws {
namespace {

using namespace model_report_parts;

// A weigh-in with the team and species it names; one naming neither is in no table, as the
// statements join them.
struct TJoined {
    const TModelWeighIn* WeighIn;
    const TModelTeam* Team;
    const TModelSpecies* Species;
};

// Applies the filter, then drops any weigh-in whose team or species the model lacks, as the
// statements' joins do.
std::vector<TJoined> Joined(const TResultsModel& model,
                            const std::function<bool(const TModelWeighIn&)>& keep) {
    std::vector<TJoined> rows;
    for (const TModelWeighIn& w : model.WeighIns) {
        if (!keep(w)) continue;
        const TModelTeam* team = model.Team(w.Team);
        const TModelSpecies* species = model.SpeciesOf(w.Species);
        if (team && species) rows.push_back({&w, team, species});
    }
    return rows;
}

// Turns the three-way order into a stable sort, so rows the order calls equal keep the model's
// record order.
void SortJoined(std::vector<TJoined>& rows,
                const std::function<TOrder(const TJoined&, const TJoined&)>& order) {
    std::stable_sort(rows.begin(), rows.end(),
                     [&order](const TJoined& a, const TJoined& b) { return order(a, b) < 0; });
}

// When is compared as text, and the greater one comes first. Equal times fall back to Millisecond,
// again greater first.
TOrder LatestFirst(const TJoined& a, const TJoined& b) {
    if (int c = a.WeighIn->When.compare(b.WeighIn->When)) return c > 0 ? -1 : 1;
    return Descending(a.WeighIn->Millisecond, b.WeighIn->Millisecond);
}

// The same two parts as LatestFirst, so rows weighed at the same moment share a key.
std::string WhenKey(const TModelWeighIn& w) {
    return w.When + "." + std::to_string(w.Millisecond);
}

// The statements' iif of 'NO' and 'YES' is a fixed-length text of the longer: "NO " blank-padded.
const char* YesOrNo(const TModelWeighIn& w) {
    return w.Discard == 0 ? "NO " : "YES";
}

} // namespace

// The weighed list and the discard list share their columns. The discard list adds SEQ first,
// names the penalty column PENALTY, and adds REPRINT only when reprint_ is set.
TModelRows TModelReports::WeighInRows(TReportKind kind) {
    TModelRows rows;
    if (kind == TReportKind::rkWeighed || kind == TReportKind::rkDiscardList) {
        const bool list = kind == TReportKind::rkDiscardList;
        const bool reprint = list && reprint_;
        auto weighIns = Joined(model_, [](const TModelWeighIn&) { return true; });
        SortJoined(weighIns, LatestFirst);
        if (list) rows.AddField("SEQ", Sum);
        for (auto [name, type] : std::initializer_list<std::pair<const char*, TFieldType>>{
                 {"TEAM", Text},
                 {"WEIGHED", TFieldType::DateTime},
                 {"SPECIES", Text},
                 {"SPOINTS", Exact},
                 {"FISH", Whole},
                 {"DEAD", Whole},
                 {"SHORT", Whole},
                 {"LEN", Exact},
                 {"WEIGHT", Exact},
                 {list ? "PENALTY" : "BAG_PENALTY", Whole},
                 {"TOUR_BONUS", Exact},
                 {"POINTS", Exact},
                 {"DISCARD", Text}})
            rows.AddField(name, type);
        if (reprint) rows.AddField("REPRINT", Text);
        for (const TJoined& j : weighIns) {
            const TModelWeighIn& w = *j.WeighIn;
            std::vector<TV> cells;
            if (list) cells.push_back(TV::OfInteger(w.Id));
            for (TV cell :
                 {TV::OfNullable(TeamText(*j.Team)), TV::OfText(w.When),
                  TV::OfText(j.Species->Name), TV::OfThousandths(j.Species->Points),
                  TV::OfInteger(w.Fish), TV::OfInteger(w.Dead), TV::OfInteger(w.Short),
                  TV::OfThousandths(w.Length), TV::OfThousandths(w.Weight), TV::OfInteger(w.Late),
                  TV::OfThousandths(w.Other), TV::OfThousandths(w.Points)})
                cells.push_back(std::move(cell));
            if (!list) {
                cells.push_back(TV::OfText(std::string(YesOrNo(w))));
            } else {
                const std::string id = std::to_string(w.Id);
                // The link carries the weigh-in id and its current Discard value, separated by
                // '|', and its label offers Discard or Restore to match.
                cells.push_back(TV::OfText(
                    std::string(YesOrNo(w)) + " <a class=\"discardlink\" href=\"discard?" + id +
                    "|" + std::to_string(w.Discard) + "\">" +
                    (w.Discard == 0 ? "<tl>Discard</tl>" : "<tl>Restore</tl>") + "</a>"));
            }
            if (reprint)
                cells.push_back(TV::OfText("<button class=\"doreprint\" value=\"" +
                                           std::to_string(w.Id) + "\"><tl>Reprint</tl></button>"));
            rows.AddRow(std::move(cells), WhenKey(w));
        }
        return rows;
    }
    // The heaviest single fish that scored.
    auto fish = Joined(
        model_, [](const TModelWeighIn& w) { return w.Points > 0 && w.Counted() && w.Fish == 1; });
    const bool byCategory = kind == TReportKind::rkHeaviestFishByCategory;
    const bool bySpecies = kind == TReportKind::rkHeaviestFishBySpecies;
    // The by-category and by-species tables group first by that text. Within a group, or in the
    // whole table otherwise, the heaviest fish comes first.
    SortJoined(fish, [&](const TJoined& a, const TJoined& b) {
        if (byCategory)
            if (TOrder o = CompareText(a.Team->Category, b.Team->Category)) return o;
        if (bySpecies)
            if (TOrder o = CompareText(a.Species->Name, b.Species->Name)) return o;
        return Descending(a.WeighIn->Weight, b.WeighIn->Weight);
    });
    rows.AddField("TEAM", Text);
    rows.AddField("CATEGORY", Text);
    rows.AddField("DIVISION", Text);
    rows.AddField("SPECIES", Text);
    rows.AddField("WEIGHT", Exact);
    for (const TJoined& j : fish) {
        // The trimmed group name leads the tie key, and it is empty for the overall table, so
        // equal weights tie only within a group.
        std::string group = byCategory  ? Trimmed(j.Team->Category)
                            : bySpecies ? Trimmed(j.Species->Name)
                                        : "";
        rows.AddRow({TV::OfNullable(TeamText(*j.Team)), TV::OfText(j.Team->Category),
                     TV::OfText(Flag(j.Team->Division)), TV::OfText(j.Species->Name),
                     TV::OfThousandths(j.WeighIn->Weight)},
                    KeyOf({group, std::to_string(j.WeighIn->Weight)}));
    }
    return rows;
}

} // namespace ws
