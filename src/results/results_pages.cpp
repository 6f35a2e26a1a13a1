#include "results/results_pages.h"

#include "html/layout_pieces.h"
#include "results/limits.h"
#include "results/results_fragments.h"
#include "results/results_report.h"

namespace ws {

const std::string& ResultsFragment(const TCompRec& record, TResultsPage page) {
    switch (page) {
    case TResultsPage::Overall:
        return record.ResultsHtml;
    case TResultsPage::Category:
        return record.CatResultsHtml;
    case TResultsPage::Weighed:
        return record.WeighedHtml;
    case TResultsPage::HeavyFish:
        return record.HeavyFishHtml;
    case TResultsPage::HeavyBag:
        return record.HeavyBagHtml;
    case TResultsPage::DivResult:
        return record.DivResultHtml;
    case TResultsPage::DivTotal:
        return record.DivTotResultHtml;
    case TResultsPage::OnScale:
        break;
    }
    return record.OnScaleHtml;
}

std::string ResultsPageBody(const TCompRec& record, TResultsPage page, bool isLocal,
                            bool autoScroll, int scrollDelay) {
    const std::string& fragment = ResultsFragment(record, page);
    if (page == TResultsPage::OnScale)
        return ResultsMenu("") + SectionBox("Last at the Scale", fragment);
    bool scrolls = page != TResultsPage::DivTotal && autoScroll && !isLocal;
    return ResultsMenu("") + Marquee(scrolls, scrollDelay, fragment) +
           AutoRefresh(results_limits::ResultsRefreshSeconds, !isLocal);
}

std::string RawResultsBody(const TCompRec& record, TResultsPage page) {
    return ResultsMenu("") + ResultsFragment(record, page) +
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
