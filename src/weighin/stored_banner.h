#pragma once
// What was stored by a weigh-in, as the weigh master's banner after Submit and as the result the
// scale screens show until the next team is chosen.
#include <optional>
#include <string>

namespace ws {

// A stored weigh-in and its team's place by total points after it, as the database writes them.
struct TStoredFacts {
    std::string Team, Fish, Weight, Points, Place, Teams;
};
std::optional<TStoredFacts> ReadStoredFacts(const std::string& file, long long weighInId);

// "Stored: <team> · 2 fish · 4.35 kg · 6 points · place 1 of 30" as HTML with markers; empty
// when the weigh-in cannot be read. units: 0 metric (kg), 1 imperial (lb).
std::string StoredWeighInBanner(const std::string& file, long long weighInId, int units);
// photoHtml: the catch's photo, or empty.
std::string StoredWeighInBanner(const TStoredFacts& facts, int units,
                                const std::string& photoHtml = {});

// The same facts for the public scale screens: one line of HTML with markers, large type.
std::string StoredResultPanel(const TStoredFacts& facts, int units,
                              const std::string& photoHtml = {});
// The same facts on one line for the stream overlay's lower third, marked with the weigh-in's id
// so the overlay tells a new weigh-in from the one it showed.
std::string LastWeighInStrip(const TStoredFacts& facts, int units, long long weighInId);

} // namespace ws
