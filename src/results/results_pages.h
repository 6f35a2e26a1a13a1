#pragma once
// Bodies of the results pages: the menu and a cached fragment; nothing here reads the
// database except the discard list, which is the operator's own page.
#include "competition/comp_rec.h"
#include "competition/results_page_table.h"

#include <string>

namespace ws {

// A framed results page. Its fragment follows the results: the page's script asks for it
// (FragmentRouteOf) with its entity tag every few seconds and swaps it when it changed. Readers
// on the network get the marquee (when autoScroll is on and the page scrolls) and, without
// scripts, a reload after a minute; the station itself gets neither.
std::string ResultsPageBody(const TCompRec& record, TResultsPage page, bool isLocal,
                            bool autoScroll, int scrollDelay);
// The route of a page's bare fragment, the one its page follows: "frag" + the page's route.
std::string FragmentRouteOf(const TResultsPageRow& row);
// The same fragment without the page frame, for other screens to embed.
std::string RawResultsBody(const TCompRec& record, TResultsPage page);

// The operator's list of weigh-ins with their discard links.
std::string DiscardListBody(const std::string& file, const TCompRec& record);

} // namespace ws
