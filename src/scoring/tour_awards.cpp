/*
 * Finds the teams that win the biggest-fish, heaviest-bag and best-points bonuses, either for one
 * weigh-in day or for the whole competition, and credits or debits them in a tour points list.
 * TourAward gets the days from FishDates, Winners dispatches to the query for the kind, and Adjust
 * applies the amount. Discarded weigh-ins are left out of every winner query. A failing query
 * yields no winners rather than an error.
 */
#include "scoring/tour_awards.h"

#include "db/sql_operations.h"

#include <algorithm>
#include <cstdio>

namespace ws {
namespace {

std::string DateCondition(const char* column, const std::optional<std::string>& date) {
    // Without a date the condition is empty, so the query covers every day.
    if (!date) return "";
    return std::string(" and Cast(") + column + " as date) = " + SQLQuote(*date);
}

// The leading rows whose DailyWinner equals the first row's; none when that is empty.
std::vector<std::string> LeadingTeams(TfbConnection& connection, const std::string& query) {
    // Rows arrive sorted by DailyWinner, descending, and are compared as text. With rows (7,
    // 12.5), (3, 12.5) and (9, 10.0), the result is 7 and 3.
    std::vector<std::string> teams;
    if (!connection.OpenQuery(query)) return teams;
    std::string best = connection.Eof() ? "" : connection.AsString("DailyWinner");
    for (; !best.empty() && !connection.Eof(); connection.Next()) {
        if (connection.AsString("DailyWinner") != best) break;
        teams.push_back(connection.AsString("TEAMID"));
    }
    connection.CloseQuery();
    return teams;
}

std::string FirstValue(TfbConnection& connection, const std::string& query) {
    if (!connection.OpenQuery(query)) return "";
    std::string value = connection.Eof() ? "" : connection.AsString(0);
    connection.CloseQuery();
    return value;
}

long long FirstCount(TfbConnection& connection, const std::string& query) {
    if (!connection.OpenQuery(query)) return 0;
    long long count = connection.Eof() ? 0 : connection.AsInteger(0);
    connection.CloseQuery();
    return count;
}

std::vector<std::string> Winners(TfbConnection& connection, TAwardKind kind,
                                 const std::optional<std::string>& date) {
    switch (kind) {
    case TAwardKind::BigFish:
        return BigFishTeams(connection, date);
    case TAwardKind::HeaviestBag:
        return DailyWinners(connection, date);
    case TAwardKind::BestPoints:
        return PointsWinners(connection, date);
    }
    return {};
}

void Adjust(TTourPointsList& points, const std::vector<std::string>& winners, double amount,
            bool subtract, bool split) {
    if (winners.empty()) return;
    // With split the amount is shared equally, so 10 among 3 winners is about 3.333 each. A team
    // listed twice is credited twice. A winner missing from the list is appended with 0 first, so
    // subtracting can leave it negative.
    double share = split ? amount / static_cast<double>(winners.size()) : amount;
    for (const std::string& team : winners) {
        auto entry = std::find_if(points.begin(), points.end(),
                                  [&](const TTourPointsEntry& e) { return e.TeamId == team; });
        if (entry == points.end()) entry = points.insert(points.end(), {team, 0});
        entry->Points += subtract ? -share : share;
    }
}

} // namespace

std::vector<std::string> DailyWinners(TfbConnection& connection,
                                      const std::optional<std::string>& date) {
    if (date)
        return LeadingTeams(connection,
                            "Select a.T_ID as TEAMID, (select sum(b.W_WEIGHT) as DailyWinner "
                            "from WEIGHIN b where b.W_DISCARD = 0 and b.W_TEAM_LINK = a.T_ID and "
                            "Cast(b.W_WHEN as date) = " +
                                SQLQuote(*date) + ") from team a order by 2 desc;");
    // Without a date, the rows are per team and per day. The top row is therefore the heaviest
    // single-day bag, and a team that reaches it on two days is listed twice.
    return LeadingTeams(connection,
                        "Select a.W_TEAM_LINK as TEAMID,sum(a.W_Weight) as DailyWinner from "
                        "WEIGHIN a where a.W_DISCARD = 0 group by a.W_TEAM_LINK, Cast(a.W_WHEN "
                        "as date) order by 2 desc;");
}

std::vector<std::string> PointsWinners(TfbConnection& connection,
                                       const std::optional<std::string>& date) {
    return LeadingTeams(
        connection, "Select a.T_ID as TEAMID, (select sum(b.W_POINTS) as DailyWinner from "
                    "WEIGHIN b where b.W_DISCARD = 0 and b.W_TEAM_LINK = a.T_ID" +
                        DateCondition("b.W_WHEN", date) + ")" + " from team a order by 2 desc;");
}

std::vector<std::string> BigFishTeams(TfbConnection& connection,
                                      const std::optional<std::string>& date) {
    std::vector<std::string> teams;
    const std::string condition = DateCondition("a.W_WHEN", date);
    // Only weigh-ins of exactly one fish count. The maximum comes back as text and is matched
    // again by weight, so every weigh-in at that weight, by any team, is a winner; an empty value
    // means there are no winners.
    std::string big = FirstValue(connection, "select max(a.W_Weight) as BigFish from WEIGHIN a "
                                             "where a.W_DISCARD = 0 and a.W_FISH = 1" +
                                                 condition);
    if (big.empty()) return teams;
    const std::string heaviest =
        " FROM WEIGHIN a where a.W_DISCARD = 0 and a.W_FISH = 1 and a.W_WEIGHT = " + SQLQuote(big) +
        condition;
    if (FirstCount(connection, " SELECT count(*) as Total" + heaviest) <= 0) return teams;
    if (!connection.OpenQuery("SELECT a.W_TEAM_LINK" + heaviest)) return teams;
    for (; !connection.Eof(); connection.Next())
        teams.push_back(connection.AsString(0));
    connection.CloseQuery();
    return teams;
}

std::vector<std::string> FishDates(TfbConnection& connection) {
    std::vector<std::string> dates;
    if (!connection.OpenQuery("SELECT distinct Cast(a.W_WHEN as Date) as FishDate FROM WEIGHIN a;"))
        return dates;
    for (; !connection.Eof(); connection.Next()) {
        // Days are formatted from their date parts so they can be passed straight back as the date
        // condition. Weigh-ins with no W_WHEN are skipped, while discarded weigh-ins still produce
        // a day here.
        if (connection.IsNull(0)) continue;
        TDbDateTime day = connection.AsDateTime(0);
        char text[32];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", day.Year, day.Month, day.Day);
        dates.push_back(text);
    }
    connection.CloseQuery();
    return dates;
}

void TourAward(TfbConnection& connection, TAwardKind kind, double amount, bool subtract, bool split,
               int frequency, TTourPointsList& points) {
    // Any other frequency value, AwardNever among them, changes nothing.
    if (frequency == AwardOnce) {
        Adjust(points, Winners(connection, kind, std::nullopt), amount, subtract, split);
    } else if (frequency == AwardPerDay) {
        for (const std::string& date : FishDates(connection))
            Adjust(points, Winners(connection, kind, date), amount, subtract, split);
    }
}

} // namespace ws
