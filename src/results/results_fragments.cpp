#include "results/results_fragments.h"

#include "competition/comp_info.h"
#include "db/database_holder.h"
#include "db/fb_connection.h"
#include "html/html_text.h"
#include "results/model_keeper.h"
#include "results/model_reports.h"
#include "results/photo_strip.h"
#include "results/results_report.h"
#include "scoring/results_lock.h"
#include "scoring/tour_points.h"
#include "support/event_log.h"
#include "support/snapshot.h"

#include <functional>
#include <memory>

namespace ws {
namespace {

struct TLastWeighed {
    std::string Team, Species;
};

TSnapshot<TLastWeighed>& LastWeighed() {
    static TSnapshot<TLastWeighed> last;
    return last;
}

void RememberLastWeighed(std::string team, std::string species) {
    LastWeighed().Publish(TLastWeighed{std::move(team), std::move(species)});
}

std::string Section(const std::string& title, const std::string& venue, const std::string& report) {
    return "<div class=\"topheader\"><tl>" + title + "</tl> " + venue +
           "</div><div id=\"teamresults\">" + report + "</div>";
}

// One report of a kind, from the model or from the statements.
using TReportOf = std::function<std::string(TReportKind)>;

// The heading, the frame and the report of one titled table, each line followed by a break.
std::string SectionLines(const std::string& title, const TReportOf& report, TReportKind kind,
                         const TCompRec& record) {
    return JoinWithLineBreaks(
        {"<div class=\"topheader\"><tl>" + title + "</tl> " + EscapeHTML(record.Venue) + "</div>",
         "<div id=\"teamresults\">", report(kind), "</div>"});
}

// Every report fragment of the record from report.
void FillReportFragments(const TReportOf& report, TCompRec& record) {
    // Typed on the competition form or read from an imported archive: text, never markup.
    const std::string venue = EscapeHTML(record.Venue);
    std::string statistics = "<div class=\"topheader\"><tl>Competition Statistics</tl> " + venue +
                             "</div><div id=\"teamresults\">" + report(TReportKind::rkStatistics) +
                             "</div>";
    record.ResultsHtml = Section("Overall Team Results", venue, report(TReportKind::rkOverall));
    record.CatResultsHtml = Section("Category Results", venue, report(TReportKind::rkCategory));
    record.WeighedHtml =
        statistics + Section("Already Weighed", venue, report(TReportKind::rkWeighed));
    record.DivResultHtml =
        Section("Team Points by Division", venue, report(TReportKind::rkDivisionTeams));
    record.DivTotResultHtml =
        Section("Divisional Standings", venue, report(TReportKind::rkDivisionDaily));
    for (std::string* fragment : {&record.DivResultHtml, &record.DivTotResultHtml,
                                  &record.ResultsHtml, &record.CatResultsHtml})
        *fragment += statistics;
    record.HeavyFishHtml =
        SectionLines("Heaviest Fish Overall", report, TReportKind::rkHeaviestFish, record) +
        SectionLines("Heaviest Fish by Category", report, TReportKind::rkHeaviestFishByCategory,
                     record) +
        SectionLines("Heaviest Fish by Species", report, TReportKind::rkHeaviestFishBySpecies,
                     record);
    record.HeavyBagHtml =
        SectionLines("Heaviest Bag Overall", report, TReportKind::rkHeaviestBag, record) +
        SectionLines("Heaviest Bag by Category", report, TReportKind::rkHeaviestBagByCategory,
                     record) +
        SectionLines("Heaviest Daily Bag", report, TReportKind::rkDailyBags, record) +
        SectionLines("Top TEN Bags", report, TReportKind::rkTopTenBags, record);
}

} // namespace

void RebuildResultsFragments(const std::string& file, TCompRec& record) {
    // The tour points write on a second attachment; one idle attachment spares it the opening
    // of the file.
    TDatabaseHolder holder;
    if (TResult held = holder.Hold(file); !held)
        LogEvent(TEventLevel::Warning, "Results refresh of " + file + ": " + held.Message);
    TfbConnection connection(DatabaseInfoFor(file));
    RebuildResultsFragments(connection, record);
}

void RebuildResultsFragments(TfbConnection& connection, TCompRec& record) {
    (void)RebuildResultsFragmentsFromModel(connection, record);
}

std::shared_ptr<const TResultsModel> RebuildResultsFragmentsFromModel(TfbConnection& connection,
                                                                      TCompRec& record) {
    // Every transaction started costs a synchronous write of the database header: the refresh
    // reads in one and writes tour points in a second only when they change.
    TResult tour = ComputeTourPoints(connection, record.GPRules);
    if (!tour)
        LogEvent(TEventLevel::Error,
                 "Tour points of " + connection.Info().DatabaseName + ": " + tour.Message);
    // Every report is computed from the model (read whole, or only the weigh-ins stored since the
    // last refresh); when it cannot be read, each report reads its own statement.
    std::shared_ptr<const TResultsModel> model = KeptResultsModel(connection);
    if (model) {
        TModelReports reports(*model, record);
        FillReportFragments([&reports](TReportKind kind) { return reports.Report(kind); }, record);
    } else {
        TReportSource reports(connection, record);
        FillReportFragments([&reports](TReportKind kind) { return reports.Report(kind); }, record);
    }
    record.WeighedHtml += CatchPhotoStrip(connection, connection.Info().DatabaseName);
    record.OnScaleHtml = "<div>" + LastWeighedTable(connection) + "</div>";
    record.LastWeighInID = ReadLastWeighInID(connection);
    return model;
}

bool TryRebuildResultsFragments(const std::string& file, TCompRec& record) {
    TResultsLockGuard lock = TryLockResults();
    if (!lock.owns_lock()) return false;
    RebuildResultsFragments(file, record);
    return true;
}

std::string LastWeighedTable(const std::string& file) {
    TfbConnection connection(DatabaseInfoFor(file));
    return LastWeighedTable(connection);
}

std::string LastWeighedTable(TfbConnection& connection) {
    if (!connection.OpenQuery(LastWeighedStatement)) return {};
    if (connection.Eof()) {
        connection.CloseQuery();
        return {};
    }
    RememberLastWeighed(connection.AsString("Team"), connection.AsString("Species"));
    std::vector<std::string> lines{"<table>"};
    const auto& fields = connection.Fields();
    for (int f = 0; f < static_cast<int>(fields.size()); ++f)
        lines.push_back("<tr><td><tl>" + fields[f].Name + "</tl></td><td>" +
                        EscapeHTML(connection.AsString(f)) + "</td></tr>");
    lines.push_back("</table>");
    connection.CloseQuery();
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += (i ? "\r\n" : "") + lines[i];
    return text;
}

std::string LastWeighedTeam() {
    return LastWeighed().Get()->Team;
}

std::string LastWeighedSpecies() {
    return LastWeighed().Get()->Species;
}

std::string ResultsMenu(const std::string& prefix) {
    static const char* const entries[] = {
        "results\"><tl>Overall Standings</tl></a></td>",
        "catresults\"><tl>Category Standings</tl></a></td>",
        "heavybag\"><tl>Heaviest Bag</tl></a></td>",
        "heavyfish\"><tl>Heaviest Fish</tl></a></td>",
        "divresult\"><tl>Points by Division</tl></a></td>",
        "divtotresult\"><tl>Divisional Standings</tl></a></td>",
        "weighed\"><tl>Who has Weighed</tl></a></td>",
        "onscale\"><tl>Last at the Scale</tl></a></td>",
        "compinfo\"><tl>Competition Info</tl></a></td>",
    };
    std::string menu = "<table class=\"resultsmenu\"><tr>";
    for (const char* entry : entries)
        menu += "\r\n<td><a href=\"" + prefix + entry;
    return menu + "\r\n</tr></table>";
}

} // namespace ws
