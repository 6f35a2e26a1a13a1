#pragma once
// The organiser's prize-giving page: holding the public standings back and lifting the hold,
// and the way to the winners presentation, certificates, result sheets and team cards.
#include "results/dashboard.h"
#include "support/page_request.h"

#include <optional>
#include <string>

namespace ws {

// "hh:mm" as that time of now's day (local time); nothing when it is not a time of day.
std::optional<TDisplayClock::time_point> TimeOfToday(const std::string& text,
                                                     TDisplayClock::time_point now);

// Applies a posted hold ("hold" = freeze, hide or lift; "from" = hh:mm, empty for at once) and
// shows the page.
std::string PrizeGivingPage(const TPageRequest& request, TDisplayClock::time_point now);

} // namespace ws
