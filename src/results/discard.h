#pragma once
// Taking a weigh-in out of the results and putting it back.
#include <string>
#include <vector>

namespace ws {

// Parameters by position: the weigh-in id and its current discard state; the new state is
// "1" when the current one is "0", else "0". The id must be a whole number, anything else is
// refused without touching the database. Without parameters nothing changes and the result is
// success. On failure errorHtml says why.
bool ToggleDiscard(const std::string& file, const std::vector<std::string>& params,
                   std::string& errorHtml);

} // namespace ws
