#pragma once
// The winners presentation: a full-screen page that reveals the prize places category by
// category, from the last prize place up to the first, one step per click or key press (a
// presenter's remote sends page-down), with the competition's name and its sponsors' banner.
#include "competition/comp_rec.h"
#include "results/prize_standings.h"

#include <string>
#include <vector>

namespace ws {

// A whole HTML document (no station frame, menu or footer).
std::string PresentationPage(const TCompRec& record, const std::vector<TPrizeCategory>& standings,
                             const std::string& sponsorsBanner);

} // namespace ws
