/*
 * Computes each team's tour points from its ranking and the tour rules, then writes the changes to
 * T_GPPOINTS. Teams are read in ranking order and fed one at a time to TTourScale::Add, which
 * moves a scale value from start toward limit per place and handles ties. Finish must follow the
 * last Add before Points or MostRecentAward is read, because averaged tie groups are written only
 * then. Bonuses are applied to the finished list, and only changed values are written, in batched
 * blocks.
 */
#include "scoring/tour_points.h"

#include "db/fb_connection.h"
#include "db/sql_operations.h"
#include "scoring/limits.h"
#include "scoring/results_lock.h"
#include "support/text_utils.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>

namespace ws {
namespace {

constexpr double OpenGroupPlaceholder = -1;

const char* RankingQuery(bool perCategory) {
    // Per category, rows are grouped by category, so the scale's reset sees each category as one
    // run.
    if (perCategory)
        return " SELECT a.T_ID,  a.T_TAG, T_OTHER, a.T_CATEGORY,a.T_TOTALPOINTS,a.T_FISH FROM "
               "TEAM a order by a.T_CATEGORY, a.T_TOTALPOINTS desc,a.T_FISH desc";
    return " SELECT a.T_ID,  a.T_TAG, T_OTHER, a.T_TOTALPOINTS,a.T_FISH FROM TEAM a order by "
           "a.T_TOTALPOINTS desc,a.T_FISH desc";
}

TResult ReadStandings(TfbConnection& connection, bool perCategory,
                      std::vector<TTeamStanding>& teams) {
    if (!connection.OpenQuery(RankingQuery(perCategory))) return connection.LastError();
    for (; !connection.Eof(); connection.Next()) {
        TTeamStanding team;
        team.Id = connection.AsString("T_ID");
        team.Tag = connection.AsString("T_TAG");
        team.Other = connection.AsFloat("T_OTHER");
        if (perCategory) team.Category = connection.AsString("T_CATEGORY");
        team.Total = connection.AsFloat("T_TOTALPOINTS");
        team.Fish = connection.AsInteger("T_FISH");
        teams.push_back(std::move(team));
    }
    connection.CloseQuery();
    return TResult::Success();
}

void ApplyBonuses(TfbConnection& connection, const TTourRules& rules, TTourPointsList& points) {
    if (rules.bonusfrequency == AwardNever) return;
    // With a non-zero gptype the scale climbs from min to max, so a bonus is taken off instead of
    // added. Tie rule 1, which averages tied places, also splits a bonus among tied winners.
    const bool subtract = rules.gptype != 0;
    const bool split = rules.tie == 1;
    const std::pair<TAwardKind, double> bonuses[] = {{TAwardKind::BigFish, rules.bonusbigfish},
                                                     {TAwardKind::HeaviestBag, rules.bonusbigbag},
                                                     {TAwardKind::BestPoints, rules.dailywinner}};
    for (const auto& [kind, amount] : bonuses)
        if (amount != 0)
            TourAward(connection, kind, amount, subtract, split, rules.bonusfrequency, points);
}

using TStoredPoints = std::unordered_map<std::string, double>;

// The tour points as stored now, by team id; teams without a value are left out.
TStoredPoints ReadStoredPoints(TfbConnection& connection) {
    TStoredPoints stored;
    // A failed read gives an empty map, and then every team is written.
    if (!connection.OpenQuery("SELECT T_ID, T_GPPOINTS FROM TEAM")) return stored;
    for (; !connection.Eof(); connection.Next())
        if (!connection.IsNull(1)) stored[connection.AsString(0)] = connection.AsFloat(1);
    connection.CloseQuery();
    return stored;
}

// Whether the update for present teams without fish can change a row: it adds nothing when its
// value is 0, and it touches only tagged teams without fish (a tag of blanks, which the statement
// does not count as one, is counted here, so the update is never left out wrongly).
bool NoFishUpdateChanges(double noFishValue, const std::vector<TTeamStanding>& teams) {
    if (noFishValue == 0) return false;
    return std::any_of(teams.begin(), teams.end(), [](const TTeamStanding& team) {
        return !team.Tag.empty() && team.Fish == 0;
    });
}

// Each team's update as one statement of a block. A team already holding exactly its new value
// is left out; a row whose value equals the new one once converted to the column's scale (as the
// assignment would) is not written either.
std::vector<std::string> StoreStatements(const TTourPointsList& points, double noFishValue,
                                         bool noFishUpdate, const TStoredPoints& stored) {
    std::vector<std::string> statements;
    statements.reserve(points.size() + 1);
    for (const auto& entry : points) {
        auto now = stored.find(entry.TeamId);
        // A stored 12.5 against a new 12.5 skips the team entirely. The CAST in the statement also
        // leaves rows alone when they are equal at three decimals, for example stored 12.345
        // against a new 12.3451.
        if (now != stored.end() && now->second == entry.Points + 0.0) continue;
        std::string value = SQLQuote(TourPointsText(entry.Points));
        statements.push_back(
            "UPDATE TEAM SET T_GPPOINTS = " + value + " WHERE T_ID = " + SQLQuote(entry.TeamId) +
            " AND T_GPPOINTS IS DISTINCT FROM CAST(" + value + " AS DECIMAL(10,3));");
    }
    // The no-fish update comes last and adds to the column, so it lands on top of the values set
    // by the team updates before it.
    if (noFishUpdate)
        statements.push_back("UPDATE TEAM SET T_GPPOINTS = T_GPPOINTS + " +
                             TourPointsText(noFishValue) +
                             " WHERE T_TAG <> '' and  coalesce(T_FISH,0)=0;");
    return statements;
}

// The updates go to the database as a few blocks instead of one statement per team: each
// statement sent costs a round of preparing, and there is one per team at every refresh.
TResult StorePoints(const TDatabaseInfo& database, const std::vector<std::string>& statements) {
    TResult stored = RunInTransactionWithRetry(database, [&statements](TfbConnection& db) {
        // For example, 250 statements go as blocks of 100, 100 and 50. A failing block returns
        // false, and the remaining blocks are not sent.
        for (std::size_t first = 0; first < statements.size();
             first += scoring_limits::TourPointsUpdatesPerBlock) {
            std::size_t last =
                std::min(statements.size(), first + scoring_limits::TourPointsUpdatesPerBlock);
            std::string block = "EXECUTE BLOCK AS BEGIN\n";
            for (std::size_t i = first; i < last; ++i)
                block += statements[i] + "\n";
            if (!db.ExecSQL(block + "END")) return false;
            db.CloseQuery();
        }
        return true;
    });
    if (stored) return stored;
    return TResult::Failure(TErrorKind::Connection, "ERROR With SQL Error is:" + stored.Message +
                                                        " class:" + std::string(stored.KindName()));
}

} // namespace

double PointsForPlace(const std::vector<TPointInterval>& intervals, int place) {
    // Without intervals, every place moves the scale by 1, and a single interval applies to every
    // place whatever its range. With several, such as 1-3 worth 10 and 4-10 worth 5, place 2 gives
    // 10, and place 12, which is in no range, falls back to the last one, 5.
    if (intervals.empty()) return scoring_limits::TourScaleDefaultStep;
    if (intervals.size() > 1)
        for (const auto& interval : intervals)
            if (interval.From <= place && place <= interval.To) return interval.Points;
    return intervals.back().Points;
}

std::string TourPointsText(double value) {
    char buffer[400];
    // Uses shortest fixed notation: 12.5 gives "12.5", 0.1 gives "0.1", and adding 0.0 makes -0
    // print as "0".
    auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value + 0.0, std::chars_format::fixed);
    return error == std::errc() ? std::string(buffer, end) : "0";
}

TTourScale::TTourScale(const TTourRules& rules)
    : rules_(rules), start_(rules.gptype == 0 ? rules.max : rules.min),
      limit_(rules.gptype == 0 ? rules.min : rules.max), value_(start_), lastAward_(start_) {}

void TTourScale::Add(const TTeamStanding& team) {
    if (rules_.reset && previousCategory_ != team.Category) {
        value_ = start_;
        previousCategory_ = team.Category;
    }
    const double other = team.Other * rules_.tourpenalty;
    // A team without a positive total takes the limit plus its penalty and attendance extras. It
    // holds no award and does not use up a place or change the tie state.
    if (team.Total <= 0) {
        // A tag marks a team as present.
        double attendance = team.Tag.empty() ? 0 : rules_.attendancebonus;
        Append(team, limit_ + other + attendance, other + attendance, std::nullopt);
        return;
    }
    AddScoringTeam(team, other);
    double step = PointsForPlace(rules_.pointintervals, place_);
    // The value moves on for every scoring team, tied or not, and stops at the limit. Starting
    // from 100 with step 5 and limit 10, the places get 100, 95, and so on down to 10.
    value_ = rules_.gptype == 0 ? std::max(value_ - step, limit_) : std::min(value_ + step, limit_);
    ++place_;
    previousTotal_ = team.Total;
    previousFish_ = team.Fish;
}

void TTourScale::AddScoringTeam(const TTeamStanding& team, double other) {
    const double extras = other + rules_.attendancebonus;
    const bool tie = team.Total == previousTotal_;
    // With tie rule 0, totals of 50, 50 and 40, starting from 100 in steps of 5, give 100, 100 and
    // 90: the tied team repeats the last award, and its place is still used up. Tie rule 2 does
    // the same only when the fish counts also match. Any other tie value treats equal totals as
    // distinct places.
    if (tie && (rules_.tie == 0 || (rules_.tie == 2 && team.Fish == previousFish_))) {
        Append(team, lastAward_ + extras, extras, lastAward_);
    } else if (tie && rules_.tie == 1) {
        // With tie rule 1 the same totals give the first two teams (100 + 95) / 2 = 97.5 each,
        // once the third team, with 90, resolves the group.
        groupSum_ += value_;
        group_.push_back(points_.size());
        Append(team, OpenGroupPlaceholder, extras, std::nullopt);
    } else {
        lastAward_ = value_;
        ResolveGroup();
        groupSum_ = value_;
        group_.assign(1, points_.size());
        Append(team, value_ + extras, extras, value_);
    }
    lastScoring_ = points_.size() - 1;
}

void TTourScale::ResolveGroup() {
    if (group_.size() > 1) {
        const double average = groupSum_ / static_cast<double>(group_.size());
        for (std::size_t member : group_) {
            points_[member].Points = average + extras_[member];
            awards_[member] = average;
        }
    }
    group_.clear();
}

void TTourScale::Finish() {
    ResolveGroup();
}

void TTourScale::Append(const TTeamStanding& team, double points, double extras,
                        std::optional<double> award) {
    points_.push_back({team.Id, points});
    extras_.push_back(extras);
    awards_.push_back(award);
}

std::optional<double> TTourScale::MostRecentAward() const {
    // This is empty when no team has scored, as when every team's total is zero.
    if (!lastScoring_) return std::nullopt;
    return awards_[*lastScoring_];
}

double NoFishValue(const TTourRules& rules, const TTourScale& scale) {
    switch (rules.nofishbonustype) {
    case 1:
        return rules.nofishbonus;
    case 2: {
        // Halfway between the last award and the limit; nothing when no team scored.
        auto award = scale.MostRecentAward();
        // With a last award of 30 and a limit of 10, this gives (30 + 1 + 10) * 0.5 = 20.5. Types
        // other than 1 and 2 give 0.
        return award ? (*award + 1 + scale.Limit()) * 0.5 : 0;
    }
    default:
        return 0;
    }
}

TResult ComputeTourPoints(TfbConnection& reader, std::string_view rulesText) {
    // Blank rules mean no tour scoring, so nothing is read or written.
    if (Trim(rulesText).empty()) return TResult::Success();
    TTourRules rules(rulesText);
    TTourScale scale(rules);
    TStoredPoints stored = ReadStoredPoints(reader);
    std::vector<TTeamStanding> teams;
    TResult read = ReadStandings(reader, rules.reset, teams);
    if (!read) return read;
    for (const auto& team : teams)
        scale.Add(team);
    scale.Finish();
    ApplyBonuses(reader, rules, scale.Points());
    if (scale.Points().empty()) return TResult::Success();
    const double noFish = NoFishValue(rules, scale);
    auto statements =
        StoreStatements(scale.Points(), noFish, NoFishUpdateChanges(noFish, teams), stored);
    // Nothing to change: no write transaction at all.
    if (statements.empty()) return TResult::Success();
    return StorePoints(reader.Info(), statements);
}

TResult ComputeTourPoints(const TDatabaseInfo& database, std::string_view rulesText) {
    TfbConnection reader(database);
    TResult result = ComputeTourPoints(reader, rulesText);
    reader.Rollback(); // read only
    return result;
}

TResult ComputeTourPointsLocked(const TDatabaseInfo& database, std::string_view rulesText) {
    TResultsLockGuard guard = TryLockResults();
    // The lock stays held through both the read and the write and is released when guard leaves
    // scope. If the lock is busy, this refresh is skipped with a ResultsBusy failure.
    if (!guard.owns_lock())
        return TResult::Failure(TErrorKind::ResultsBusy,
                                "The results are being refreshed; tour points were skipped");
    return ComputeTourPoints(database, rulesText);
}

} // namespace ws
