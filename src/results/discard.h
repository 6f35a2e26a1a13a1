#pragma once
// Taking a weigh-in out of the results and putting it back.
#include "support/result.h"

#include <string>
#include <vector>

namespace ws {

// Parameters by position: the weigh-in id and its current discard state; the new state is
// "1" when the current one is "0", else "0". The id must be a whole number, anything else is
// refused without touching the database. Without parameters nothing changes and the result is
// success.
TResult ToggleDiscard(const std::string& file, const std::vector<std::string>& params);

// As ToggleDiscard, and a weigh-in whose state changed is written to the competition's audit
// trail as a discard or a restore by the device at address.
TResult ToggleDiscardAudited(const std::string& file, const std::vector<std::string>& params,
                             const std::string& address);

// What an official needs to recognise one weigh-in.
struct TWeighInFacts {
    bool Found = false;
    bool Discarded = false;
    std::string Id, Team, Species, Fish, Weight, When;
    // "Hooked, Bass, 2 fish, 3.2, 2026-03-07 10:22:33" (plain text, not escaped).
    std::string Text() const;
};
TWeighInFacts ReadWeighIn(const std::string& file, const std::string& id);

} // namespace ws
