#pragma once
// The results pages, one row each: where they are served, how the menu and the published
// document name them and which reports they show. Everything that lists the pages reads this
// table; a new page is a new enumerator and a new row.
#include "competition/report_kinds.h"

#include <array>
#include <memory>
#include <span>
#include <string>

namespace ws {

// In the order of the published results document.
enum class TResultsPage {
    Overall,
    Category,
    Weighed,
    HeavyFish,
    HeavyBag,
    OnScale,
    DivResult,
    DivTotal,
};
inline constexpr int ResultsPageCount = static_cast<int>(TResultsPage::DivTotal) + 1;

// The cached fragment of each page, indexed by the page. A fragment is megabytes at a large
// competition and the current record is copied whenever any field of it changes, so records
// share their fragments; a fragment is copied only when one is written while shared.
class TResultsFragments {
  public:
    const std::string& operator[](std::size_t page) const;
    std::string& operator[](std::size_t page);
    // Replaces a fragment without copying the one it replaces.
    void Set(std::size_t page, std::string text);

  private:
    std::array<std::shared_ptr<std::string>, ResultsPageCount> texts_;
};

// One titled report of a page.
struct TPageSection {
    const char* Title;
    TReportKind Kind;
};

enum class TFragmentLayout {
    Sections,     // each section framed, one after the other
    SectionLines, // each section framed, every line of the frame followed by a line break
    LastWeighed,  // the last weigh-in as a table, boxed under the menu label; no reports
};

struct TResultsPageRow {
    TResultsPage Page;
    const char* Route;    // the page with the menu, marquee and reload
    const char* RawRoute; // the fragment for other screens to embed
    const char* Marker;   // where the fragment starts in the published document
    const char* MenuLabel;
    int MenuPosition; // the menu's order, which is not the document's
    bool Scrolls;     // in a marquee for network readers who asked for scrolling
    TFragmentLayout Layout;
    std::span<const TPageSection> Sections;
};

// Every page, in the order of TResultsPage.
std::span<const TResultsPageRow> ResultsPageRows();
const TResultsPageRow& ResultsPageRow(TResultsPage page);

} // namespace ws
