/*
 * Lists the results pages as one constant row each, with the titled reports each page shows, and
 * gives read access to those rows by position or by page. A compile-time check keeps each row at
 * the index of its TResultsPage, so a lookup is a plain array index. TResultsFragments keeps one
 * shared string per page and copies a fragment only when a caller writes to it while another
 * record still holds it.
 */
#include "competition/results_page_table.h"

namespace ws {
namespace {

using enum TReportKind;

// Route names, raw route names, markers and menu labels are read by screens, bookmarks and the
// readers of the published document: they never change.
constexpr TPageSection Statistics{"Competition Statistics", rkStatistics};
// Statistics is one constant shared by four pages. Sections appear on a page in the order listed,
// so the Weighed page shows statistics above the weighed list, and the other pages show them below
// their own report.
constexpr TPageSection OverallSections[] = {{"Overall Team Results", rkOverall}, Statistics};
constexpr TPageSection CategorySections[] = {{"Category Results", rkCategory}, Statistics};
constexpr TPageSection WeighedSections[] = {Statistics, {"Already Weighed", rkWeighed}};
constexpr TPageSection HeavyFishSections[] = {
    {"Heaviest Fish Overall", rkHeaviestFish},
    {"Heaviest Fish by Category", rkHeaviestFishByCategory},
    {"Heaviest Fish by Species", rkHeaviestFishBySpecies},
};
constexpr TPageSection HeavyBagSections[] = {
    {"Heaviest Bag Overall", rkHeaviestBag},
    {"Heaviest Bag by Category", rkHeaviestBagByCategory},
    {"Heaviest Daily Bag", rkDailyBags},
    {"Top TEN Bags", rkTopTenBags},
};
constexpr TPageSection DivResultSections[] = {{"Team Points by Division", rkDivisionTeams},
                                              Statistics};
constexpr TPageSection DivTotalSections[] = {{"Divisional Standings", rkDivisionDaily}, Statistics};

using enum TFragmentLayout;

// MenuPosition sets the menu order, and the row order sets the document order. For example,
// HeavyBag is at index 4 in the document but at menu position 2. OnScale uses the LastWeighed
// layout, so it has no sections.
constexpr std::array<TResultsPageRow, ResultsPageCount> Rows{{
    {TResultsPage::Overall, "results", "rawresults", "<!--results-->", "Overall Standings", 0, true,
     Sections, OverallSections},
    {TResultsPage::Category, "catresults", "rawcatresults", "<!--catresults-->",
     "Category Standings", 1, true, Sections, CategorySections},
    {TResultsPage::Weighed, "weighed", "rawweighed", "<!--weighed-->", "Who has Weighed", 6, true,
     Sections, WeighedSections},
    {TResultsPage::HeavyFish, "heavyfish", "rawheavyfish", "<!--heavyfish-->", "Heaviest Fish", 3,
     true, SectionLines, HeavyFishSections},
    {TResultsPage::HeavyBag, "heavybag", "rawheavybag", "<!--heavybag-->", "Heaviest Bag", 2, true,
     SectionLines, HeavyBagSections},
    {TResultsPage::OnScale,
     "onscale",
     "rawonscale",
     "<!--onscale-->",
     "Last at the Scale",
     7,
     false,
     LastWeighed,
     {}},
    {TResultsPage::DivResult, "divresult", "rawdivresult", "<!--divresult-->", "Points by Division",
     4, true, Sections, DivResultSections},
    {TResultsPage::DivTotal, "divtotresult", "rawdivtotresult", "<!--divtotresult-->",
     "Divisional Standings", 5, false, Sections, DivTotalSections},
}};

// Checks each row's Page against its index. A row that is missing or out of order fails the
// static_assert at build time instead of sending ResultsPageRow to the wrong row.
constexpr bool EachPageAtItsPlace() {
    for (int i = 0; i < ResultsPageCount; ++i)
        if (static_cast<int>(Rows[i].Page) != i) return false;
    return true;
}
static_assert(EachPageAtItsPlace(), "one row per results page, in the order of TResultsPage");

} // namespace

std::span<const TResultsPageRow> ResultsPageRows() {
    return Rows;
}

// Indexes without a bounds check, so page must be one of the TResultsPage enumerators.
const TResultsPageRow& ResultsPageRow(TResultsPage page) {
    return Rows[static_cast<int>(page)];
}

} // namespace ws

namespace ws {

// A page whose fragment was never set reads as the shared empty string. at() throws
// std::out_of_range for a page at or beyond ResultsPageCount.
const std::string& TResultsFragments::operator[](std::size_t page) const {
    static const std::string none;
    const auto& text = texts_.at(page);
    return text ? *text : none;
}

// The first write to a page creates its string. A write to a string that another TResultsFragments
// still holds first makes a private copy, so the other holder keeps the old text.
std::string& TResultsFragments::operator[](std::size_t page) {
    auto& text = texts_.at(page);
    // Another record may read the shared text at any time: it is never written in place.
    if (!text)
        text = std::make_shared<std::string>();
    else if (text.use_count() > 1)
        text = std::make_shared<std::string>(*text);
    return *text;
}

// Swaps in a new pointer, so any record that still holds the old fragment goes on reading the old
// text unchanged.
void TResultsFragments::Set(std::size_t page, std::string text) {
    texts_.at(page) = std::make_shared<std::string>(std::move(text));
}

} // namespace ws
