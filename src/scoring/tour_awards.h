#pragma once
// Tour bonuses: the winners of the biggest fish, the heaviest bag and the best points, per
// weigh-in day or for the whole competition, and how a bonus changes the tour points list.
#include "db/fb_connection.h"

#include <optional>
#include <string>
#include <vector>

namespace ws {

// One team's tour points, in ranking order; -1 marks a tie group still open.
struct TTourPointsEntry {
    std::string TeamId;
    double Points = 0;
};
using TTourPointsList = std::vector<TTourPointsEntry>;

enum class TAwardKind { BigFish, HeaviestBag, BestPoints };

// Bonus frequencies of the rules.
inline constexpr int AwardNever = 0;
inline constexpr int AwardPerDay = 1;
inline constexpr int AwardOnce = 2;

// A date is "YYYY-MM-DD"; without one the whole competition counts. Team ids as text; a team
// may be listed more than once. A query that fails gives no winners.
std::vector<std::string> DailyWinners(TfbConnection& connection,
                                      const std::optional<std::string>& date);
std::vector<std::string> PointsWinners(TfbConnection& connection,
                                       const std::optional<std::string>& date);
std::vector<std::string> BigFishTeams(TfbConnection& connection,
                                      const std::optional<std::string>& date);
// The days on which fish were weighed, "YYYY-MM-DD".
std::vector<std::string> FishDates(TfbConnection& connection);

// Gives (or with subtract takes) amount to each winner, shared among them with split.
void TourAward(TfbConnection& connection, TAwardKind kind, double amount, bool subtract, bool split,
               int frequency, TTourPointsList& points);

} // namespace ws
