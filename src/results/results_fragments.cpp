#include "results/results_fragments.h"

#include "competition/comp_info.h"
#include "db/database_holder.h"
#include "db/fb_connection.h"
#include "html/html_text.h"
#include "results/model_keeper.h"
#include "results/model_reports.h"
#include "results/results_report.h"
#include "scoring/results_lock.h"
#include "scoring/tour_points.h"
#include "support/event_log.h"
#include "support/snapshot.h"

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <optional>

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

// The heading, the frame and the report of one titled table, each line followed by a break.
std::string SectionLines(const std::string& title, const std::string& venue,
                         const std::string& report) {
    return JoinWithLineBreaks(
        {"<div class=\"topheader\"><tl>" + title + "</tl> " + venue + "</div>",
         "<div id=\"teamresults\">", report, "</div>"});
}

// One report of a kind, from the model or from the statements.
using TReportOf = std::function<std::string(TReportKind)>;

// Every report fragment of the record from report, each kind computed once.
void FillReportFragments(const TReportOf& report, TCompRec& record) {
    // Typed on the competition form or read from an imported archive: text, never markup.
    const std::string venue = EscapeHTML(record.Venue);
    std::array<std::optional<std::string>, ReportKindCount> reports;
    auto reportOf = [&](TReportKind kind) -> const std::string& {
        auto& kept = reports[static_cast<std::size_t>(kind)];
        if (!kept) kept = report(kind);
        return *kept;
    };
    for (const TResultsPageRow& page : ResultsPageRows()) {
        if (page.Layout == TFragmentLayout::LastWeighed) continue;
        std::string& fragment = record.Fragment(page.Page);
        fragment.clear();
        for (const TPageSection& section : page.Sections)
            fragment += page.Layout == TFragmentLayout::SectionLines
                            ? SectionLines(section.Title, venue, reportOf(section.Kind))
                            : Section(section.Title, venue, reportOf(section.Kind));
    }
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
    record.Fragment(TResultsPage::OnScale) = "<div>" + LastWeighedTable(connection) + "</div>";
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
    std::vector<const TResultsPageRow*> pages;
    for (const TResultsPageRow& row : ResultsPageRows())
        pages.push_back(&row);
    std::ranges::sort(pages, {}, &TResultsPageRow::MenuPosition);
    std::string menu = "<table class=\"resultsmenu\"><tr>";
    auto entry = [&](const std::string& route, const std::string& label) {
        menu += "\r\n<td><a href=\"" + prefix + route + "\"><tl>" + label + "</tl></a></td>";
    };
    for (const TResultsPageRow* page : pages)
        entry(page->Route, page->MenuLabel);
    entry("compinfo", "Competition Info");
    return menu + "\r\n</tr></table>";
}

} // namespace ws
