#pragma once
// The banner after Submit: what was stored, so the weigh master sees it at a glance.
#include <string>

namespace ws {

// "Stored: <team> · 2 fish · 4.35 kg · 6 points · place 1 of 30" as HTML with markers; empty
// when the weigh-in cannot be read. units: 0 metric (kg), 1 imperial (lb).
std::string StoredWeighInBanner(const std::string& file, long long weighInId, int units);

} // namespace ws
