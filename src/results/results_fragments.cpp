#include "results/results_fragments.h"

#include "competition/comp_info.h"
#include "db/database_holder.h"
#include "db/fb_connection.h"
#include "html/html_text.h"
#include "results/limits.h"
#include "results/model_keeper.h"
#include "results/model_reports.h"
#include "results/model_rows.h"
#include "results/photo_strip.h"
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
#include <string_view>
#include <utility>
#include <vector>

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

// A titled table: its heading, its frame and the report; in the lines layout each of the four
// is followed by a line break. Appended in place: a fragment is megabytes at a large
// competition, and every copy of it costs.
void AppendSection(std::string& fragment, std::string_view title, const std::string& venue,
                   const std::string& report, bool lines) {
    const std::string_view end = lines ? "\r\n" : "";
    fragment.append("<div class=\"topheader\"><tl>").append(title).append("</tl> ").append(venue);
    fragment.append("</div>").append(end).append("<div id=\"teamresults\">").append(end);
    fragment.append(report).append(end).append("</div>").append(end);
}

// The last weigh-in's columns (name, value) as a two-column table; its team (the first column)
// and species (the third) are remembered for the weigh station page.
std::string LastWeighedText(const std::vector<std::pair<std::string, std::string>>& cells) {
    if (cells.size() > 2) RememberLastWeighed(cells[0].second, cells[2].second);
    std::string text = "<table>";
    for (const auto& [name, value] : cells)
        text += "\r\n<tr><td><tl>" + name + "</tl></td><td>" + EscapeHTML(value) + "</td></tr>";
    return text + "\r\n</table>";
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
        std::size_t size = 0;
        for (const TPageSection& section : page.Sections)
            size += reportOf(section.Kind).size() + std::string_view(section.Title).size() +
                    venue.size() + results_limits::SectionFrameBytes;
        std::string fragment;
        fragment.reserve(size);
        for (const TPageSection& section : page.Sections)
            AppendSection(fragment, section.Title, venue, reportOf(section.Kind),
                          page.Layout == TFragmentLayout::SectionLines);
        record.SetFragment(page.Page, std::move(fragment));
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
    record.Fragment(TResultsPage::Weighed) +=
        CatchPhotoStrip(connection, connection.Info().DatabaseName);
    if (model) {
        record.SetFragment(TResultsPage::OnScale, "<div>" + LastWeighedTable(*model) + "</div>");
        record.LastWeighInID = LastWeighInIdOf(*model);
    } else {
        record.SetFragment(TResultsPage::OnScale,
                           "<div>" + LastWeighedTable(connection) + "</div>");
        record.LastWeighInID = ReadLastWeighInID(connection);
    }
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
    std::vector<std::pair<std::string, std::string>> cells;
    for (int f = 0; f < connection.FieldCount(); ++f)
        cells.emplace_back(connection.Fields()[f].Name, connection.AsString(f));
    connection.CloseQuery();
    return LastWeighedText(cells);
}

std::string LastWeighedTable(const TResultsModel& model) {
    if (model.WeighIns.empty()) return {};
    const TModelWeighIn* w = model.WeighIn(model.LastWeighInId());
    // The statement joins the team and the species: a weigh-in without either gives no row.
    const TModelTeam* team = w ? model.Team(w->Team) : nullptr;
    const TModelSpecies* species = w ? model.SpeciesOf(w->Species) : nullptr;
    if (!team || !species) return {};
    auto number = [](long long n) { return std::to_string(n); };
    return LastWeighedText({
        {"TEAM", team->Name.value_or("")},
        {"WEIGHED_AT", w->When},
        {"SPECIES", species->Name},
        {"SPECIE_POINTS", ThousandthsText(species->Points)},
        {"FISH", number(w->Fish)},
        {"DEAD", number(w->Dead)},
        {"SHORT", number(w->Short)},
        {"LEN", ThousandthsText(w->Length)},
        {"WEIGHT", ThousandthsText(w->Weight)},
        {"BAG_PENALTY", number(w->Late)},
        {"TOUR_BONUS", ThousandthsText(w->Other)},
        {"POINTS", ThousandthsText(w->Points)},
        // The statement's iif gives a text of the longer answer's length.
        {"DISCARD", w->Counted() ? "NO " : "YES"},
    });
}

std::string LastWeighInIdOf(const TResultsModel& model) {
    return model.WeighIns.empty() ? "" : std::to_string(model.LastWeighInId());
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
