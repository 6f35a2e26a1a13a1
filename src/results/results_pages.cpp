#include "results/results_pages.h"

#include "html/layout_pieces.h"
#include "results/limits.h"
#include "results/results_fragments.h"
#include "results/results_report.h"

namespace ws {

std::string ResultsPageBody(const TCompRec& record, TResultsPage page, bool isLocal,
                            bool autoScroll, int scrollDelay) {
    const TResultsPageRow& row = ResultsPageRow(page);
    const std::string& fragment = record.Fragment(page);
    if (row.Layout == TFragmentLayout::LastWeighed)
        return ResultsMenu("") + SectionBox(row.MenuLabel, fragment);
    bool scrolls = row.Scrolls && autoScroll && !isLocal;
    return ResultsMenu("") + Marquee(scrolls, scrollDelay, fragment) +
           AutoRefresh(results_limits::ResultsRefreshSeconds, !isLocal);
}

std::string RawResultsBody(const TCompRec& record, TResultsPage page) {
    return ResultsMenu("") + record.Fragment(page) +
           AutoRefresh(results_limits::ResultsRefreshSeconds, true);
}

// Below the list: where to read who changed what, and the help on discards.
static std::string DiscardListExtras(const std::string& file) {
    if (file.empty())
        return "<p><tl>No competition is selected.</tl> <a "
               "href=\"selectcomp\"><tl>Competitions</tl></a></p>";
    return "<p><a href=\"audittrail\"><tl>Audit Trail</tl></a>&nbsp;<span class=\"help\" "
           "id=\"discardhelp\">?</span></p>" +
           HelpDialog();
}

std::string DiscardListBody(const std::string& file, const TCompRec& record) {
    std::string list = file.empty() ? "" : ResultsReport(file, TReportKind::rkDiscardList, record);
    return "<div class=\"topheader\"><tl>Change Discards</tl></div><div id=\"teamresults\">" +
           list + "</div>" + DiscardListExtras(file);
}

} // namespace ws
