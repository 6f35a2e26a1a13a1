/*
 * Builds the results page bodies from the record's cached fragments. ResultsPageBody puts the menu
 * first, then the fragment inside the polling box that Followed makes. That box goes in a section
 * box for the last-weighed layout and in a marquee for the other layouts, with a noscript reload
 * for readers on the network. RawResultsBody gives the bare fragment with an automatic refresh,
 * and DiscardListBody is the only body here that reads the database.
 */
#include "results/results_pages.h"

#include "html/layout_pieces.h"
#include "results/limits.h"
#include "results/results_fragments.h"
#include "results/results_report.h"

namespace ws {

namespace {

// The fragment in the box the page's script keeps current, after the line saying when it last
// asked.
std::string Followed(const TResultsPageRow& row, const std::string& fragment) {
    // The data-follow route has to match the route that serves the fragment; data-every is in
    // milliseconds.
    return "<div class=\"reportupdated\" role=\"status\"></div><div class=\"followed\" "
           "data-follow=\"" +
           FragmentRouteOf(row) + "\" data-every=\"" +
           std::to_string(results_limits::FollowPollMilliseconds) + "\">" + fragment + "</div>";
}

// Without scripts the page cannot follow: it reloads itself instead.
std::string NoScriptReload(bool enabled) {
    // When disabled, it gives no text, so the station itself gets no meta refresh.
    if (!enabled) return "";
    return "<noscript><meta http-equiv=\"refresh\" content=\"" +
           std::to_string(results_limits::ResultsRefreshSeconds) + "\"></noscript>";
}

} // namespace

std::string FragmentRouteOf(const TResultsPageRow& row) {
    // A route "x" gives "fragx".
    return std::string("frag") + row.Route;
}

std::string ResultsPageBody(const TCompRec& record, TResultsPage page, bool isLocal,
                            bool autoScroll, int scrollDelay) {
    const TResultsPageRow& row = ResultsPageRow(page);
    const std::string& fragment = record.Fragment(page);
    // The last-weighed page never scrolls, whatever autoScroll says.
    if (row.Layout == TFragmentLayout::LastWeighed)
        return ResultsMenu("") + SectionBox(row.MenuLabel, Followed(row, fragment)) +
               NoScriptReload(!isLocal);
    // Scrolling needs all three at once: a page that scrolls, autoScroll on, and a reader that is
    // not local.
    bool scrolls = row.Scrolls && autoScroll && !isLocal;
    return ResultsMenu("") + Marquee(scrolls, scrollDelay, Followed(row, fragment)) +
           NoScriptReload(!isLocal);
}

std::string RawResultsBody(const TCompRec& record, TResultsPage page) {
    return ResultsMenu("") + record.Fragment(page) +
           AutoRefresh(results_limits::ResultsRefreshSeconds, true);
}

// Below the list: where to read who changed what, and the help on discards.
static std::string DiscardListExtras(const std::string& file) {
    // With no file, no report is read, and a link to choose a competition takes the place of the
    // audit trail link.
    if (file.empty())
        return "<p><tl>No competition is selected.</tl> <a "
               "href=\"selectcomp\"><tl>Competitions</tl></a></p>";
    return "<p><a href=\"audittrail\"><tl>Audit Trail</tl></a>&nbsp;<span class=\"help\" "
           "id=\"discardhelp\">?</span></p>" +
           HelpDialog();
}

std::string DiscardListBody(const std::string& file, const TCompRec& record) {
    // An empty file skips ResultsReport, so the frame is written around an empty list.
    std::string list = file.empty() ? "" : ResultsReport(file, TReportKind::rkDiscardList, record);
    return "<div class=\"topheader\"><tl>Change Discards</tl></div><div id=\"teamresults\">" +
           list + "</div>" + DiscardListExtras(file);
}

} // namespace ws
