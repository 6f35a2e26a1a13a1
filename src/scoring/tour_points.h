#pragma once
// Tour points: each team's rank in the competition turned into points on the tournament's
// scale, with tie rules, bonuses and points for teams present without fish.
#include "db/database_info.h"
#include "scoring/tour_awards.h"
#include "scoring/tour_rules.h"
#include "support/result.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ws {

// The step of the scale at a place.
double PointsForPlace(const std::vector<TPointInterval>& intervals, int place);

// One TEAM row as the ranking reads it.
struct TTeamStanding {
    std::string Id;
    std::string Tag;
    double Other = 0;
    std::string Category;
    double Total = 0;
    long long Fish = 0;
};

// Walks the teams in ranking order and builds the tour points list.
class TTourScale {
  public:
    explicit TTourScale(const TTourRules& rules);
    void Add(const TTeamStanding& team);
    // Resolves a tie group still open after the last team.
    void Finish();
    const TTourPointsList& Points() const { return points_; }
    TTourPointsList& Points() { return points_; }
    // The award of the last scoring team; none when no team scored.
    std::optional<double> MostRecentAward() const;
    double Limit() const { return limit_; }

  private:
    void AddScoringTeam(const TTeamStanding& team, double other);
    void ResolveGroup();
    void Append(const TTeamStanding& team, double points, double extras,
                std::optional<double> award);

    const TTourRules& rules_;
    double start_;
    double limit_;
    double value_;
    int place_ = 1;
    double previousTotal_ = -1;
    long long previousFish_ = -1;
    double lastAward_;
    double groupSum_ = 0;
    std::vector<std::size_t> group_;
    std::optional<std::string> previousCategory_;
    TTourPointsList points_;
    std::vector<double> extras_;                // other amount and attendance bonus per entry
    std::vector<std::optional<double>> awards_; // award per entry, scoring teams only
    std::optional<std::size_t> lastScoring_;
};

// The fixed tour points every present team without fish gets on top.
double NoFishValue(const TTourRules& rules, const TTourScale& scale);

// Computes and stores every team's T_GPPOINTS. With empty rules nothing changes. The caller
// holds the results lock.
TResult ComputeTourPoints(const TDatabaseInfo& database, std::string_view rulesText);
// The same reading on reader's transaction, which stays open for the caller (a refresh reads its
// reports on it afterwards); only a change is written, in a short transaction of its own.
TResult ComputeTourPoints(TfbConnection& reader, std::string_view rulesText);

// ComputeTourPoints under the results lock; skipped (a failure of class "TResultsLock") when
// the lock cannot be taken.
TResult ComputeTourPointsLocked(const TDatabaseInfo& database, std::string_view rulesText);

// Points as written into the list and the database: shortest decimal form with a point.
std::string TourPointsText(double value);

} // namespace ws
