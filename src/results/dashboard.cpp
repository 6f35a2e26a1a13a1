/*
 * Builds the dashboard's panels, each one SQL statement run against the competition's database.
 * Each result is rendered as a single-line HTML table, with flag markers replaced where the panel
 * asks. `Panels` binds each statement to a `TDashboard` member by member pointer, so every entry
 * point fills the same fields in the same order. `DashboardStatements` exposes the statements, and
 * `ComputeDashboardWith` takes replacements by position. The display state lives in one snapshot;
 * every change copies the current state, edits the copy and stores it. `RebuildDashboard`
 * recomputes the panels from a results model or from the database. While a stored result is held,
 * it keeps the shown scale text.
 */
#include "results/dashboard.h"

#include "competition/comp_info.h"
#include "db/fb_connection.h"
#include "html/flags.h"
#include "html/sql_html_table.h"
#include "results/dashboard_decimals.h"
#include "results/limits.h"
#include "results/model_dashboard.h"
#include "scoring/tour_rules.h"
#include "support/snapshot.h"
#include "support/text_utils.h"

#include <optional>

namespace ws {
namespace {

// `None` leaves the table as rendered, `NameShown` shows the flag image then the name, and
// `ImageOnly` shows the image alone.
enum class TFlags { None, NameShown, ImageOnly };

// `Header` asks for a header row; the panels without one list values only.
struct TPanel {
    std::string TDashboard::*Field;
    std::string Statement;
    bool Header;
    TFlags Flags;
};

// The order is a contract: `ComputeDashboardWith` replaces statements by index into this list.
std::vector<TPanel> Panels(const TCompRec& record) {
    // Any TeamMax other than `1` shows the team with its anglers; `1` shows the plain team name.
    std::string team = record.TeamMax != "1" ? TeamWithAnglersSql('a', 'd') : "a.T_NAME";
    std::string overall = "SELECT first 8 " + team +
                          " as TEAM , a.T_TOTALPOINTS FROM TEAM a order by a.T_TOTALPOINTS desc;";
    // The best team first: it has the most tour points when the scale falls (gptype 0).
    const char* tour = TTourRules(record.GPRules).gptype == 0 ? "desc" : "asc";
    return {
        {&TDashboard::OverallPositions, overall, false, TFlags::None},
        {&TDashboard::CategoryWinners,
         "SELECT * FROM CATEGORYWINNERS(" + std::to_string(results_limits::CategoryWinnersTop) +
             ") p;",
         false, TFlags::None},
        {&TDashboard::Everybody,
         "SELECT a.T_NAME, a.T_TOTALPOINTS FROM TEAM a order by a.T_TOTALPOINTS desc;", false,
         TFlags::None},
        {&TDashboard::DailyBags,
         "Select first 8 (select b.T_NAME from team b where b.T_ID=a.W_TEAM_LINK) as Team, "
         "sum(a.w_fish) as Fish,sum(a.W_Weight) Bag_Weight from WEIGHIN a where a.W_DISCARD = 0 "
         "group by a.W_TEAM_LINK, Cast(a.W_WHEN as date) order by 3 desc;",
         false, TFlags::None},
        {&TDashboard::HeaviestFish,
         "SELECT first 8 b.T_NAME as Name, c.S_NAME as Species,  a.W_WEIGHT as Weight FROM "
         "WEIGHIN a, team b, SPECIES c where (a.W_POINTS > 0) and (a.W_DISCARD=0) and "
         "(a.W_FISH=1) and (b.T_ID=a.W_TEAM_LINK) and (c.S_ID=a.W_SPECIES_LINK) order by "
         "a.W_WEIGHT desc;",
         false, TFlags::None},
        {&TDashboard::DivisionStandings,
         "SELECT first 8  '<flag size=\"16\">' || a.T_DIVISION || '</flag>' "
         ",sum(a.T_TOTALPOINTS) FROM TEAM a group by a.T_DIVISION order by 2 desc",
         false, TFlags::NameShown},
        // Sorting by the biggest fish of the select list would look it up a second time per
        // division; sorted outside, the divisions come in the same order with it looked up once.
        {&TDashboard::DivisionDetail,
         "SELECT * FROM (SELECT '<flag size=\"32\">' || a.T_DIVISION || '</flag>' as DIVISION "
         ",sum(a.T_GPPOINTS) as GP,sum(a.T_WEIGHT) WGHT, max(a.T_WEIGHT) as BAG,sum(a.T_FISH) as "
         "FISH, (select max(c.W_WEIGHT) from WEIGHIN c join TEAM b on b.T_ID=c.W_TEAM_LINK and "
         "a.T_DIVISION=b.T_DIVISION where c.W_FISH=1 and c.W_DISCARD=0 group by b.T_DIVISION) as "
         "BIG FROM TEAM a group by a.T_DIVISION) d order by 2 " +
             std::string(tour) + ",3 desc,4 desc, 5 desc,6 desc",
         true, TFlags::NameShown},
        {&TDashboard::EverybodyDetail,
         "SELECT a.T_NAME as TEAM,'<flag size=\"32\">'|| a.T_DIVISION || '</flag>' as "
         "DIV,a.T_GPPOINTS as GP,a.T_WEIGHT as WGHT,a.T_FISH as FISH, a.T_TOTALPOINTS as PNTS,  "
         "(select max(c.W_WEIGHT) from WEIGHIN c where c.W_TEAM_LINK=a.T_ID and c.W_FISH=1 and "
         "c.W_DISCARD=0 group by c.W_TEAM_LINK) as BIG  FROM TEAM a order by 3 " +
             std::string(tour) + ",2 desc, 3 desc, 5 desc ;",
         true, TFlags::ImageOnly},
    };
}

std::string PanelText(TfbConnection& connection, const TPanel& panel) {
    // A failing statement leaves its panel empty; the other panels still run.
    if (!connection.OpenQuery(panel.Statement)) return {};
    std::string html =
        OneLine(DataSetToHTMLTable(connection, "", "", {.Position = true, .Header = panel.Header}));
    // Closed before the next panel reuses the connection.
    connection.CloseQuery();
    if (panel.Flags == TFlags::None) return html;
    return ReplaceFlags(html, panel.Flags == TFlags::ImageOnly ? TFlagLayout::ImageOnly
                                                               : TFlagLayout::ImageThenName);
}

TSnapshot<TDisplayState>& State() {
    // Starts five minutes back, so no team counts as just selected.
    static TSnapshot<TDisplayState> state(
        TDisplayState{{}, TDisplayClock::now() - std::chrono::minutes(5)});
    return state;
}

} // namespace

std::string OneLine(const std::string& html) {
    // Any CR or LF still left is removed as well.
    std::string text = WithoutLineBreaks(html);
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
    return text;
}

TDashboard ComputeDashboard(const std::string& file, const TCompRec& record) {
    TfbConnection connection(DatabaseInfoFor(file));
    return ComputeDashboard(connection, record);
}

TDashboard ComputeDashboard(TfbConnection& connection, const TCompRec& record) {
    TDashboard dashboard;
    for (const TPanel& panel : Panels(record))
        dashboard.*panel.Field = PanelText(connection, panel);
    // The competition's decimals are applied once, to the finished panels.
    return WithCompetitionDecimals(std::move(dashboard));
}

TDashboard ComputeDashboardWith(TfbConnection& connection, const TCompRec& record,
                                const std::vector<std::string>& statements) {
    TDashboard dashboard;
    std::vector<TPanel> panels = Panels(record);
    // Extra statements are ignored; panels without a statement stay empty.
    for (std::size_t i = 0; i < panels.size() && i < statements.size(); ++i) {
        panels[i].Statement = statements[i];
        dashboard.*panels[i].Field = PanelText(connection, panels[i]);
    }
    return WithCompetitionDecimals(std::move(dashboard));
}

std::vector<std::string> DashboardStatements(const TCompRec& record) {
    std::vector<std::string> statements;
    for (const TPanel& panel : Panels(record))
        statements.push_back(panel.Statement);
    return statements;
}

TDashboard ComputeDashboard(const std::string& file) {
    return ComputeDashboard(file, GetCompInfo(file));
}

std::shared_ptr<const TDisplayState> DisplayState() {
    return State().Get();
}

void UpdateDisplayState(const std::function<void(TDisplayState&)>& change) {
    State().Update([&change](const TDisplayState& now) {
        // The callback always returns a state, so every call replaces the shared one.
        std::optional<TDisplayState> next(now);
        change(*next);
        return next;
    });
}

void RetireTeamProfileAfterWeighIn() {
    UpdateDisplayState([](TDisplayState& state) {
        // Moves the last update back, so the team profile counts as older.
        state.LastProfileUpdate -= results_limits::ProfileAgeAfterWeighIn;
    });
}

void ReleaseStoredResult() {
    UpdateDisplayState([](TDisplayState& state) { state.HoldsStoredResult = false; });
}

void AgeTeamProfile(TDisplayClock::time_point now) {
    UpdateDisplayState([now](TDisplayState& state) {
        auto age = now - state.LastProfileUpdate;
        // Only a profile aged between the two limits is pushed back. Afterwards its age exceeds
        // the stale age, so a later call leaves it alone.
        if (age > results_limits::ProfileRecentWindow && age < results_limits::ProfileStaleAge)
            state.LastProfileUpdate -= results_limits::ProfileStaleAge;
    });
}

void RebuildDashboard(const std::string& file, const TCompRec& record) {
    TfbConnection connection(DatabaseInfoFor(file));
    RebuildDashboard(connection, record);
}

void RebuildDashboard(TfbConnection& connection, const TCompRec& record) {
    RebuildDashboard(connection, record, nullptr);
}

void RebuildDashboard(TfbConnection& connection, const TCompRec& record,
                      const TResultsModel* model) {
    // With a model the panels come from it; without one, the statements run on the connection.
    TDashboard dashboard =
        model ? ComputeModelDashboard(*model, record) : ComputeDashboard(connection, record);
    dashboard.ScaleInfo = OneLine(record.Fragment(TResultsPage::OnScale));
    UpdateDisplayState([&dashboard](TDisplayState& state) {
        // While a stored result is held, the previous scale text is carried over the new one;
        // every other panel is replaced.
        std::string held = state.HoldsStoredResult ? state.Dashboard.ScaleInfo : "";
        state.Dashboard = dashboard;
        if (state.HoldsStoredResult) state.Dashboard.ScaleInfo = std::move(held);
    });
}

} // namespace ws
