/*
 * Builds the SQL text of each results report and dashboard panel from the tour rules and the
 * report options. PlainReportStatement sends a TReportKind to one builder. PlainRefreshStatements
 * first reads the fishing days from the file, then lists the statements for every report kind
 * except the discard list, putting FishDaysStatement in front of each report that has day columns.
 * PlainDashboardStatements returns the fixed dashboard queries with the team column and tour
 * direction filled in.
 */
#include "testkit/plain_report_statements.h"

#include "competition/comp_rec.h"
#include "db/fb_connection.h"
#include "db/sql_operations.h"
#include "results/dashboard.h"

namespace ws::testkit {
namespace {

std::string PlainDirection(const TTourRules& rules) {
    // gptype 0 sorts tour points from high to low and any other value sorts them from low to high.
    // The blanks around the word let it be appended straight after a column name.
    return rules.gptype == 0 ? " desc " : " asc ";
}

const char* const FlagColumn = "'<flag size=\"16\">' || a.T_DIVISION || '</flag>' as DIVISION ";

// "a.T_NAME as TEAM" with or without the anglers in brackets.
std::string TeamColumn(const TReportOptions& options, char team, char angler) {
    // team and angler are table aliases; without anglers only the team alias is used, so 'b' gives
    // "b.T_NAME as TEAM, ".
    return (options.WithAnglers ? TeamWithAnglersSql(team, angler)
                                : std::string(1, team) + ".T_NAME") +
           " as TEAM, ";
}

std::string OptionalTeamColumns(const TTourRules& rules) {
    std::string columns;
    // A team column appears only when the matching rule value is non-zero, always in the order
    // dead, short, length, weight, late.
    if (rules.deadfish != 0) columns += "a.T_DEAD as DEAD, ";
    if (rules.shortfish != 0) columns += "a.T_SHORT as SHORT, ";
    if (rules.fishlength != 0) columns += "a.T_LENGTH as LENGTH, ";
    if (rules.fishweight != 0) columns += "a.T_WEIGHT as WEIGHT, ";
    if (rules.latepoints != 0) columns += "a.T_LATE as PENALTY, ";
    return columns;
}

std::string OverallDayColumns(const TTourRules& rules, const std::vector<std::string>& days) {
    std::string columns;
    for (std::size_t i = 0; i < days.size(); ++i) {
        // tail closes a correlated subquery over the non-discarded weigh-ins of team a on day i +
        // 1, and it puts the day number into the alias, so the second day gives F2, P2 and so on.
        std::string tail = std::to_string(i + 1) +
                           " from WEIGHIN b where b.W_DISCARD = 0 and b.W_TEAM_LINK = a.T_ID and "
                           "Cast(b.W_WHEN as date) = " +
                           SQLQuote(days[i]) + "), ";
        // Fish and points columns are always present; dead, short, length and weight follow the
        // same rule values as OptionalTeamColumns.
        columns += "(select sum(b.W_FISH) as F" + tail;
        if (rules.deadfish != 0) columns += "(select sum(b.W_DEAD) as D" + tail;
        if (rules.shortfish != 0) columns += "(select sum(b.W_SHORT) as S" + tail;
        if (rules.fishlength != 0) columns += "(select sum(b.W_LENGTH) as L" + tail;
        if (rules.fishweight != 0) columns += "(select sum(b.W_WEIGHT) as W" + tail;
        columns += "(select sum(b.W_POINTS) as P" + tail;
    }
    return columns;
}

std::string Overall(const TTourRules& rules, const TReportOptions& options) {
    std::string sql = "Select " +
                      (options.WithAnglers ? TeamWithAnglersSql('a', 'c') + " as TEAM,  "
                                           : std::string("a.T_NAME as TEAM, ")) +
                      "a.T_TAG as TAG, " + FlagColumn + ",a.T_CATEGORY as CATEGORY, ";
    sql += OverallDayColumns(rules, options.Days);
    sql += "a.T_TOTALPOINTS as POINTS, a.T_GPPOINTS as Results ";
    // When rules.max is positive, tour points lead the order in the PlainDirection order, with
    // total points and tag breaking ties; otherwise total points lead. Teams without points still
    // appear when they carry a tag.
    if (rules.max > 0)
        return sql +
               "from team a where a.T_TOTALPOINTS > 0 or a.T_TAG <> '' order by a.T_GPPOINTS " +
               PlainDirection(rules) + ", a.T_TOTALPOINTS desc, a.T_TAG desc;";
    return sql + "from team a where a.T_TOTALPOINTS > 0 or a.T_TAG <> '' order by "
                 "a.T_TOTALPOINTS desc, a.T_TAG desc;";
}

std::string TeamHead(const TReportOptions& options) {
    return "Select " +
           (options.WithAnglers ? TeamWithAnglersSql('a', 'c') + " as TEAM,  "
                                : std::string("a.T_NAME as TEAM,  ")) +
           "a.T_CATEGORY as CATEGORY, " + FlagColumn + ", ";
}

std::string Category(const TTourRules& rules, const TReportOptions& options) {
    // Only teams with non-zero total points appear, grouped by category in ascending order.
    std::string sql = TeamHead(options) + "a.T_FISH as FISH, " + OptionalTeamColumns(rules) +
                      "a.T_TOTALPOINTS as Points,a.T_GPPoints as Results FROM TEAM a where "
                      "a.T_TOTALPOINTS <> 0 ";
    if (rules.max > 0)
        return sql + " order by a.T_CATEGORY asc,a.T_GPPoints " + PlainDirection(rules) + ";";
    return sql + " order by a.T_CATEGORY asc, Points desc ;";
}

std::string DivisionTeams(const TTourRules& rules, const TReportOptions& options) {
    std::string sql = TeamHead(options) + "a.T_FISH as FISH, " + OptionalTeamColumns(rules);
    // This report filters on tour points rather than total points. The sort key after division is
    // tour points or total points, chosen by rules.max, and both follow PlainDirection.
    sql += "a.T_TOTALPOINTS as POINTS, a.T_GPPoints as RESULTS FROM TEAM a where a.T_GPPoints "
           "<> 0  order by a.T_DIVISION asc, ";
    sql += rules.max > 0 ? "a.T_GPPoints " : "POINTS ";
    return sql + PlainDirection(rules) + ";";
}

std::string DivisionDaily(const TTourRules& rules, const TReportOptions& options) {
    std::string sql = std::string("Select ") + FlagColumn + ", ";
    for (std::size_t i = 0; i < options.Days.size(); ++i) {
        // Each day adds four correlated subqueries over that day's weigh-ins of every team in a's
        // division: fish, bag weight, average fish weight (0 without fish) and points. On the
        // first day they are aliased FISH1, BAG1, AVG1 and TOT1.
        std::string tail = std::to_string(i + 1) +
                           " from WEIGHIN f, Team g where (f.W_DISCARD = 0) and (g.T_ID = "
                           "f.W_TEAM_LINK) and (g.T_DIVISION = a.T_DIVISION) and (Cast(f.W_WHEN "
                           "as date) = " +
                           SQLQuote(options.Days[i]) + ") group by g.T_DIVISION), ";
        sql += " (select sum(f.W_FISH) as FISH" + tail;
        sql += " (select sum(f.W_WEIGHT) as BAG" + tail;
        sql += " (select case when sum(f.W_FISH) = 0 then 0 else sum(f.W_WEIGHT) / "
               "sum(f.W_FISH) end as AVG" +
               tail;
        sql += " (select sum(f.W_Points) as TOT" + tail;
    }
    // The totals add up the teams of a division, counting only teams with positive tour points; AV
    // avoids dividing by zero in the same way as the daily AVG.
    sql += " Sum(a.T_FISH) as FISH,Sum(a.T_WEIGHT) as BAG, Case when sum(a.T_FISH) = 0 then 0 "
           "else Sum(a.T_WEIGHT) / Sum(a.T_FISH) end as AV,Sum(a.T_TOTALPOINTS) as "
           "Total,Sum(a.T_GPPOINTS) as RESULTS from team a WHERE a.T_GPPOINTS > 0 Group by "
           "a.T_DIVISION order by ";
    sql += rules.max > 0 ? "RESULTS" : "TOTAL";
    return sql + PlainDirection(rules) + ", FISH desc, BAG desc;";
}

// Weigh-in columns shared by Weighed and DiscardList; each caller appends its own penalty, bonus,
// points and discard columns after the trailing comma.
const char* const WeighInColumns =
    " a.W_WHEN as Weighed,  c.S_NAME as Species,c.S_POINTS as SPoints, a.W_FISH as Fish, "
    "a.W_DEAD as Dead, a.W_SHORT as Short, a.W_LENGTH as Len, a.W_WEIGHT as Weight, ";

std::string Weighed(const TReportOptions& options) {
    // The discard column shows NO when W_DISCARD equals '0' and YES otherwise.
    return "Select " + TeamColumn(options, 'b', 'd') + WeighInColumns +
           "a.W_LATE as Bag_Penalty, a.W_OTHER as Tour_Bonus, a.W_POINTS as Points, "
           "iif(a.W_DISCARD = '0' ,'NO','YES') as Discard FROM WEIGHIN a, TEAM b, SPECIES c "
           "where b.T_ID = a.W_TEAM_LINK and c.S_ID=a.W_SPECIES_LINK  order by a.W_WHEN desc;";
}

std::string DiscardList(const TReportOptions& options) {
    // The discard column also carries a link whose query joins the weigh-in id and its current
    // flag with '|', as in discard?17|0. Its label reads Discard or Restore, depending on the
    // flag.
    std::string sql = "Select a.W_ID as Seq, " + TeamColumn(options, 'b', 'd') + WeighInColumns +
                      "a.W_LATE as Penalty, a.W_OTHER as Tour_Bonus, a.W_POINTS as Points, "
                      "iif(a.W_DISCARD = '0' ,'NO','YES') || ' <a class=\"discardlink\" "
                      "href=\"discard?' || a.W_ID || '|' || a.W_DISCARD || '\">' || "
                      "iif(a.W_DISCARD = '0' ,'<tl>Discard</tl>','<tl>Restore</tl>') || '</a>' "
                      "as Discard ";
    if (options.Reprint)
        sql += ", '<button class=\"doreprint\" value=\"' || a.W_ID || "
               "'\"><tl>Reprint</tl></button>' as Reprint ";
    return sql + " FROM WEIGHIN a, TEAM b, SPECIES c  where b.T_ID = a.W_TEAM_LINK and "
                 "c.S_ID=a.W_SPECIES_LINK order by a.W_WHEN desc;";
}

std::string HeaviestFish(TReportKind kind, const TReportOptions& options) {
    // Only non-discarded weigh-ins holding exactly one fish with positive points appear in these
    // lists.
    std::string sql =
        "Select " + TeamColumn(options, 'b', 'd') +
        " b.T_CATEGORY as Category,  '<flag size=\"16\">' || b.T_DIVISION || '</flag>' as "
        "DIVISION , c.S_NAME as Species,  a.W_WEIGHT as Weight FROM WEIGHIN a, team b, SPECIES "
        "c where (a.W_POINTS > 0) and (a.W_DISCARD=0) and (a.W_FISH=1) and (b.T_ID=a.W_TEAM_LINK) "
        "and (c.S_ID=a.W_SPECIES_LINK)";
    // The category and species kinds group the rows first and keep the heaviest first within each
    // group; the plain kind sorts by weight alone.
    if (kind == TReportKind::rkHeaviestFishByCategory)
        return sql + " order by b.T_CATEGORY asc, a.W_WEIGHT desc;";
    if (kind == TReportKind::rkHeaviestFishBySpecies)
        return sql + " order by c.S_NAME asc, a.W_WEIGHT desc;";
    return sql + " order by a.W_WEIGHT desc;";
}

std::string HeaviestBag(TReportKind kind, const TReportOptions& options) {
    // A bag is the team's total weight; teams with zero total points are left out.
    std::string sql = "Select " + TeamColumn(options, 'a', 'd') + "a.T_CATEGORY as Category,  " +
                      FlagColumn +
                      ", a.T_FISH as Fish,  a.T_WEIGHT as Bag FROM TEAM a  where "
                      "a.T_TOTALPOINTS <> 0 ";
    if (kind == TReportKind::rkHeaviestBagByCategory)
        return sql + " order by a.T_CATEGORY asc, a.T_WEIGHT desc;";
    return sql + " order by a.T_WEIGHT desc;";
}

// Sums over the weigh-ins that count. Live is fish minus dead, and the four extremes look only at
// single-fish, non-discarded weigh-ins.
const char* const StatisticsStatement =
    "SELECT Sum(a.W_FISH) as Fish, Sum(a.W_DEAD) as Dead, sum(a.W_SHORT) as Short, "
    "case when sum(a.W_FISH) = 0 then 0 else sum(a.W_WEIGHT) / sum(a.W_FISH) end as Average, "
    "Sum(a.W_FISH) - Sum(a.W_DEAD) as Live, (select "
    "Max(b.W_WEIGHT) from WEIGHIN b where b.W_FISH=1 and b.W_DISCARD=0) as Heaviest, (select "
    "Min(b.W_WEIGHT) from WEIGHIN b where b.W_FISH=1 and b.W_DISCARD=0) as Lightest, (select "
    "Max(b.W_LENGTH) from WEIGHIN b where b.W_FISH=1 and b.W_DISCARD=0) as Longest, (select "
    "Min(b.W_LENGTH) from WEIGHIN b where b.W_FISH=1 and b.W_DISCARD=0) as Shortest FROM WEIGHIN "
    "a where a.W_DISCARD=0 ";

// Gives one row per team and day, ordered by day and then by bag weight (column 4) from high to
// low; weigh-ins without fish are left out.
const char* const DailyBagsStatement =
    "Select Cast(a.W_WHEN as date) as OnDate, (select b.T_NAME from team b where "
    "b.T_ID=a.W_TEAM_LINK) as Team, sum(a.w_fish) as Fish,sum(a.W_Weight) "
    "Bag_Weight,sum(a.W_Weight) / sum(a.w_fish) as Average from WEIGHIN a where a.W_DISCARD = 0 "
    "and a.w_fish <> 0 group by a.W_TEAM_LINK, Cast(a.W_WHEN as date)order by 1 asc, 4 desc;";

// Gives the ten heaviest team-day bags over all days; unlike the daily list it keeps zero-fish
// rows and guards the average against them.
const char* const TopTenBagsStatement =
    "Select first 10 Cast(a.W_WHEN as date) as OnDate, (select b.T_NAME from team b where "
    "b.T_ID=a.W_TEAM_LINK) as Team, sum(a.w_fish) as Fish,sum(a.W_Weight) "
    "Bag_Weight,case when sum(a.w_fish) = 0 then 0 else sum(a.W_Weight) / sum(a.w_fish) end as "
    "Average from WEIGHIN a where a.W_DISCARD = 0 group by a.W_TEAM_LINK, Cast(a.W_WHEN as date) "
    "order by 4 desc;";

} // namespace

std::string PlainReportStatement(TReportKind kind, const TTourRules& rules,
                                 const TReportOptions& options) {
    // Rules shape only the team and division reports; the weigh-in, heaviest and statistics kinds
    // come from the options or from fixed text.
    switch (kind) {
    case TReportKind::rkOverall:
        return Overall(rules, options);
    case TReportKind::rkCategory:
        return Category(rules, options);
    case TReportKind::rkWeighed:
        return Weighed(options);
    case TReportKind::rkDiscardList:
        return DiscardList(options);
    case TReportKind::rkHeaviestFish:
    case TReportKind::rkHeaviestFishByCategory:
    case TReportKind::rkHeaviestFishBySpecies:
        return HeaviestFish(kind, options);
    case TReportKind::rkHeaviestBag:
    case TReportKind::rkHeaviestBagByCategory:
        return HeaviestBag(kind, options);
    case TReportKind::rkDivisionTeams:
        return DivisionTeams(rules, options);
    case TReportKind::rkDivisionDaily:
        return DivisionDaily(rules, options);
    case TReportKind::rkStatistics:
        return StatisticsStatement;
    case TReportKind::rkDailyBags:
        return DailyBagsStatement;
    case TReportKind::rkTopTenBags:
        return TopTenBagsStatement;
    }
    // A value outside the listed kinds gives an empty statement.
    return {};
}

std::vector<std::string> PlainRefreshStatements(const std::string& file, const TCompRec& record) {
    TTourRules rules(record.GPRules);
    TReportOptions options;
    // Anglers appear beside the team unless TeamMax is the text "1", which leaves only T_NAME.
    options.WithAnglers = record.TeamMax != "1";
    TfbConnection days(DatabaseInfoFor(file));
    // Null days are skipped, and a failed query leaves Days empty, so the day column builders add
    // no columns.
    if (days.OpenQuery(FishDaysStatement))
        for (; !days.Eof(); days.Next())
            if (!days.IsNull(0)) options.Days.push_back(days.AsString(0));
    std::vector<std::string> statements;
    // Kinds are taken by number, so the list follows the enum order, and each day-column report
    // comes right after its FishDaysStatement.
    for (int number = 0; number < ReportKindCount; ++number) {
        auto kind = static_cast<TReportKind>(number);
        if (kind == TReportKind::rkDiscardList) continue;
        if (HasDayColumns(kind)) statements.push_back(FishDaysStatement);
        statements.push_back(PlainReportStatement(kind, rules, options));
    }
    return statements;
}

std::vector<std::string> PlainDashboardStatements(const TCompRec& record) {
    // The same TeamMax rule as the reports decides the team column, and the tour direction matches
    // PlainDirection.
    std::string team = record.TeamMax != "1" ? TeamWithAnglersSql('a', 'd') : "a.T_NAME";
    const std::string tour = TTourRules(record.GPRules).gptype == 0 ? "desc" : "asc";
    // The panels in order are: the top eight teams by total points, CATEGORYWINNERS(20), all teams
    // by points, the top eight team-day bags and the eight heaviest single fish. Then come
    // division points, a division table and a team table, and both tables are led by tour points
    // in the tour direction.
    return {
        "SELECT first 8 " + team +
            " as TEAM , a.T_TOTALPOINTS FROM TEAM a order by a.T_TOTALPOINTS desc;",
        "SELECT * FROM CATEGORYWINNERS(20) p;",
        "SELECT a.T_NAME, a.T_TOTALPOINTS FROM TEAM a order by a.T_TOTALPOINTS desc;",
        "Select first 8 (select b.T_NAME from team b where b.T_ID=a.W_TEAM_LINK) as Team, "
        "sum(a.w_fish) as Fish,sum(a.W_Weight) Bag_Weight from WEIGHIN a where a.W_DISCARD = 0 "
        "group by a.W_TEAM_LINK, Cast(a.W_WHEN as date) order by 3 desc;",
        "SELECT first 8 b.T_NAME as Name, c.S_NAME as Species,  a.W_WEIGHT as Weight FROM "
        "WEIGHIN a, team b, SPECIES c where (a.W_POINTS > 0) and (a.W_DISCARD=0) and "
        "(a.W_FISH=1) and (b.T_ID=a.W_TEAM_LINK) and (c.S_ID=a.W_SPECIES_LINK) order by "
        "a.W_WEIGHT desc;",
        "SELECT first 8  '<flag size=\"16\">' || a.T_DIVISION || '</flag>' "
        ",sum(a.T_TOTALPOINTS) FROM TEAM a group by a.T_DIVISION order by 2 desc",
        "SELECT '<flag size=\"32\">' || a.T_DIVISION || '</flag>' as DIVISION "
        ",sum(a.T_GPPOINTS) as GP,sum(a.T_WEIGHT) WGHT, max(a.T_WEIGHT) as BAG,sum(a.T_FISH) as "
        "FISH, (select max(c.W_WEIGHT) from WEIGHIN c join TEAM b on b.T_ID=c.W_TEAM_LINK and "
        "a.T_DIVISION=b.T_DIVISION where c.W_FISH=1 and c.W_DISCARD=0 group by b.T_DIVISION) as "
        "BIG FROM TEAM a group by a.T_DIVISION order by 2 " +
            tour + ",3 desc,4 desc, 5 desc,6 desc",
        "SELECT a.T_NAME as TEAM,'<flag size=\"32\">'|| a.T_DIVISION || '</flag>' as "
        "DIV,a.T_GPPOINTS as GP,a.T_WEIGHT as WGHT,a.T_FISH as FISH, a.T_TOTALPOINTS as PNTS,  "
        "(select max(c.W_WEIGHT) from WEIGHIN c where c.W_TEAM_LINK=a.T_ID and c.W_FISH=1 and "
        "c.W_DISCARD=0 group by c.W_TEAM_LINK) as BIG  FROM TEAM a order by 3 " +
            tour + ",2 desc, 3 desc, 5 desc ;",
    };
}

} // namespace ws::testkit
