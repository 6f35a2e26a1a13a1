/*
 * Builds the SQL text of each results table from the tournament rules and the report options;
 * ReportStatement picks one builder per kind. Team and day columns come in two forms. One is full
 * expressions and per-cell subqueries. The other, with TeamIds or DayKeys, is bare keys that the
 * table writer replaces with names and sums read once through LinkedTeamsStatement,
 * AnglerNamesStatement and DaySumsStatement. Optional columns appear only when their rule is
 * nonzero, and rules.max and gptype decide the sort.
 */
#include "results/report_statements.h"

#include "competition/comp_rec.h"
#include "db/sql_operations.h"

namespace ws {

// gptype 0 sorts tour points from high to low, and any other value from low to high. The spaces on
// both sides let callers splice the result between column names.
std::string TourDirection(const TTourRules& rules) {
    return rules.gptype == 0 ? " desc " : " asc ";
}

namespace {

// Wraps the division in a flag tag. It ends without a comma because every caller writes its own
// separator right after it.
const char* const FlagColumn = "'<flag size=\"16\">' || a.T_DIVISION || '</flag>' as DIVISION ";

// In place of the name with the anglers, a key by which the writer finds the name read once
// for all reports: "L" and the team's link, or "N" and the name of a team without a link (whose
// anglers cannot be found). It reads the same two columns the name does, so the database sorts
// the same records and rows of equal rank keep their order.
std::string TeamKey(char team) {
    // For team alias 'a' this yields iif(a.T_TOUR_TEAM_LINK is null, 'N' || a.T_NAME, 'L' ||
    // a.T_TOUR_TEAM_LINK).
    std::string t(1, team);
    return "iif(" + t + ".T_TOUR_TEAM_LINK is null, 'N' || " + t + ".T_NAME, 'L' || " + t +
           ".T_TOUR_TEAM_LINK)";
}

// "a.T_NAME as TEAM" with or without the anglers in brackets, or the team's key.
std::string TeamColumn(const TReportOptions& options, char team, char angler) {
    // WithAnglers is tested first, so TeamIds has no effect unless anglers are asked for. Each
    // form ends in a comma and a space for the column that follows.
    if (!options.WithAnglers) return std::string(1, team) + ".T_NAME as TEAM, ";
    if (options.TeamIds) return TeamKey(team) + " as TEAM, ";
    return TeamWithAnglersSql(team, angler) + " as TEAM, ";
}

std::string OptionalTeamColumns(const TTourRules& rules) {
    std::string columns;
    // Each column is added only when its rule is nonzero, and each ends with a comma, so the
    // result may be empty and still fit between any two columns.
    if (rules.deadfish != 0) columns += "a.T_DEAD as DEAD, ";
    if (rules.shortfish != 0) columns += "a.T_SHORT as SHORT, ";
    if (rules.fishlength != 0) columns += "a.T_LENGTH as LENGTH, ";
    if (rules.fishweight != 0) columns += "a.T_WEIGHT as WEIGHT, ";
    if (rules.latepoints != 0) columns += "a.T_LATE as PENALTY, ";
    return columns;
}

// With DayKeys a day column holds the row's key (the same column its subquery would read, so
// the database sorts the same records) and the writer puts in the day sum read once for all rows.
std::string DayColumn(const TReportOptions& options, const std::string& key,
                      const std::string& subquery, const std::string& name) {
    // The subquery form already carries its alias and trailing comma in its own text; only the key
    // form gets the alias and comma added here.
    return options.DayKeys ? key + " as " + name + ", " : subquery;
}

std::string OverallDayColumns(const TTourRules& rules, const TReportOptions& options) {
    std::string columns;
    // Days are numbered from 1 in the order of options.Days. With two days and no optional rules
    // this yields F1, P1, F2, P2, each a sum over the team's weigh-ins with W_DISCARD 0 on that
    // date.
    for (std::size_t i = 0; i < options.Days.size(); ++i) {
        std::string k = std::to_string(i + 1);
        // Completes each subquery with the alias's day number and a filter to this team's counted
        // weigh-ins on day i, closing the bracket and adding the comma.
        std::string tail = k +
                           " from WEIGHIN b where b.W_DISCARD = 0 and b.W_TEAM_LINK = a.T_ID and "
                           "Cast(b.W_WHEN as date) = " +
                           SQLQuote(options.Days[i]) + "), ";
        auto add = [&](const char* column, const char* name) {
            columns +=
                DayColumn(options, "a.T_ID",
                          "(select sum(b." + std::string(column) + ") as " + name + tail, name + k);
        };
        // Fish and points are always present. Dead, short, length and weight follow their rules in
        // the same letter order that DaySumNames gives for rkOverall.
        add("W_FISH", "F");
        if (rules.deadfish != 0) add("W_DEAD", "D");
        if (rules.shortfish != 0) add("W_SHORT", "S");
        if (rules.fishlength != 0) add("W_LENGTH", "L");
        if (rules.fishweight != 0) add("W_WEIGHT", "W");
        add("W_POINTS", "P");
    }
    return columns;
}

// Teams without points stay in when they have a tag. With rules.max above zero, rows follow tour
// points in TourDirection order; otherwise they follow total points, highest first. Ties fall to
// total points and then the tag, both descending.
std::string Overall(const TTourRules& rules, const TReportOptions& options) {
    std::string sql = "Select " + TeamColumn(options, 'a', 'c') + "a.T_TAG as TAG, " + FlagColumn +
                      ",a.T_CATEGORY as CATEGORY, ";
    sql += OverallDayColumns(rules, options);
    sql += "a.T_TOTALPOINTS as POINTS, a.T_GPPOINTS as Results ";
    if (rules.max > 0)
        return sql +
               "from team a where a.T_TOTALPOINTS > 0 or a.T_TAG <> '' order by a.T_GPPOINTS " +
               TourDirection(rules) + ", a.T_TOTALPOINTS desc, a.T_TAG desc;";
    return sql + "from team a where a.T_TOTALPOINTS > 0 or a.T_TAG <> '' order by "
                 "a.T_TOTALPOINTS desc, a.T_TAG desc;";
}

// The shared start of the category and division team tables; its trailing comma expects the next
// column.
std::string TeamHead(const TReportOptions& options) {
    return "Select " + TeamColumn(options, 'a', 'c') + " a.T_CATEGORY as CATEGORY, " + FlagColumn +
           ", ";
}

// Only teams with nonzero total points appear. Rows are grouped by category, which the writer
// needs because it restarts numbering at each new category. Within a category, rows follow tour
// points when rules.max is above zero, else the Points alias from highest.
std::string Category(const TTourRules& rules, const TReportOptions& options) {
    std::string sql = TeamHead(options) + "a.T_FISH as FISH, " + OptionalTeamColumns(rules) +
                      "a.T_TOTALPOINTS as Points,a.T_GPPoints as Results FROM TEAM a where "
                      "a.T_TOTALPOINTS <> 0 ";
    if (rules.max > 0)
        return sql + " order by a.T_CATEGORY asc,a.T_GPPoints " + TourDirection(rules) + ";";
    return sql + " order by a.T_CATEGORY asc, Points desc ;";
}

// Unlike Category, this filters on nonzero tour points, and it groups rows by division for the
// writer's subtotal rows. TourDirection applies whether the sort is on tour points or on POINTS.
std::string DivisionTeams(const TTourRules& rules, const TReportOptions& options) {
    std::string sql = TeamHead(options) + "a.T_FISH as FISH, " + OptionalTeamColumns(rules);
    sql += "a.T_TOTALPOINTS as POINTS, a.T_GPPoints as RESULTS FROM TEAM a where a.T_GPPoints "
           "<> 0  order by a.T_DIVISION asc, ";
    sql += rules.max > 0 ? "a.T_GPPoints " : "POINTS ";
    return sql + TourDirection(rules) + ";";
}

// The day columns of the divisional standings: name and sum, in their order.
const std::pair<const char*, const char*> DivisionDaySums[] = {
    {"FISH", "sum(f.W_FISH)"},
    {"BAG", "sum(f.W_WEIGHT)"},
    {"AVG", "case when sum(f.W_FISH) = 0 then 0 else sum(f.W_WEIGHT) / sum(f.W_FISH) end"},
    {"TOT", "sum(f.W_Points)"},
};

// Sums the teams of each division that have positive tour points. Each day cell is a subquery over
// that division's counted weigh-ins on the day, or with DayKeys just a.T_DIVISION. The writer
// trims that key with DivisionKey before looking up the sums.
std::string DivisionDaily(const TTourRules& rules, const TReportOptions& options) {
    std::string sql = std::string("Select ") + FlagColumn + ", ";
    for (std::size_t i = 0; i < options.Days.size(); ++i) {
        std::string k = std::to_string(i + 1);
        std::string tail = k +
                           " from WEIGHIN f, Team g where (f.W_DISCARD = 0) and (g.T_ID = "
                           "f.W_TEAM_LINK) and (g.T_DIVISION = a.T_DIVISION) and (Cast(f.W_WHEN "
                           "as date) = " +
                           SQLQuote(options.Days[i]) + ") group by g.T_DIVISION), ";
        // Four columns per day in DivisionDaySums order; with two days this gives FISH1, BAG1,
        // AVG1, TOT1, FISH2 and so on.
        for (const auto& [name, sum] : DivisionDaySums)
            sql += DayColumn(options, "a.T_DIVISION",
                             " (select " + std::string(sum) + " as " + name + tail, name + k);
    }
    // The AV expression returns 0 for a division with no fish instead of dividing by zero.
    sql += " Sum(a.T_FISH) as FISH,Sum(a.T_WEIGHT) as BAG, Case when sum(a.T_FISH) = 0 then 0 "
           "else Sum(a.T_WEIGHT) / Sum(a.T_FISH) end as AV,Sum(a.T_TOTALPOINTS) as "
           "Total,Sum(a.T_GPPOINTS) as RESULTS from team a WHERE a.T_GPPOINTS > 0 Group by "
           "a.T_DIVISION order by ";
    // RESULTS and TOTAL are the aliases above. Ties go to more fish and then to the heavier bag.
    sql += rules.max > 0 ? "RESULTS" : "TOTAL";
    return sql + TourDirection(rules) + ", FISH desc, BAG desc;";
}

// Both weigh-in lists use this. It starts with a space and ends with a comma so it fits between
// the team column and each list's own columns.
const char* const WeighInColumns =
    " a.W_WHEN as Weighed,  c.S_NAME as Species,c.S_POINTS as SPoints, a.W_FISH as Fish, "
    "a.W_DEAD as Dead, a.W_SHORT as Short, a.W_LENGTH as Len, a.W_WEIGHT as Weight, ";

// Lists every weigh-in, discarded ones included, newest first. Discard shows YES for any W_DISCARD
// other than '0'.
std::string Weighed(const TReportOptions& options) {
    return "Select " + TeamColumn(options, 'b', 'd') + WeighInColumns +
           "a.W_LATE as Bag_Penalty, a.W_OTHER as Tour_Bonus, a.W_POINTS as Points, "
           "iif(a.W_DISCARD = '0' ,'NO','YES') as Discard FROM WEIGHIN a, TEAM b, SPECIES c "
           "where b.T_ID = a.W_TEAM_LINK and c.S_ID=a.W_SPECIES_LINK  order by a.W_WHEN desc;";
}

// Each Discard cell holds a link to discard?id|flag whose label switches between Discard and
// Restore with the flag. The writer copies this column and Reprint without escaping them.
std::string DiscardList(const TReportOptions& options) {
    std::string sql = "Select a.W_ID as Seq, " + TeamColumn(options, 'b', 'd') + WeighInColumns +
                      "a.W_LATE as Penalty, a.W_OTHER as Tour_Bonus, a.W_POINTS as Points, "
                      "iif(a.W_DISCARD = '0' ,'NO','YES') || ' <a class=\"discardlink\" "
                      "href=\"discard?' || a.W_ID || '|' || a.W_DISCARD || '\">' || "
                      "iif(a.W_DISCARD = '0' ,'<tl>Discard</tl>','<tl>Restore</tl>') || '</a>' "
                      "as Discard ";
    // The reprint button is added as an extra last column only when options.Reprint is set.
    if (options.Reprint)
        sql += ", '<button class=\"doreprint\" value=\"' || a.W_ID || "
               "'\"><tl>Reprint</tl></button>' as Reprint ";
    return sql + " FROM WEIGHIN a, TEAM b, SPECIES c  where b.T_ID = a.W_TEAM_LINK and "
                 "c.S_ID=a.W_SPECIES_LINK order by a.W_WHEN desc;";
}

// Only counted single-fish weigh-ins with positive points appear. The by-category and by-species
// kinds sort by their group first and then heaviest first; the plain kind sorts by weight alone.
std::string HeaviestFish(TReportKind kind, const TReportOptions& options) {
    std::string sql =
        "Select " + TeamColumn(options, 'b', 'd') +
        " b.T_CATEGORY as Category,  '<flag size=\"16\">' || b.T_DIVISION || '</flag>' as "
        "DIVISION , c.S_NAME as Species,  a.W_WEIGHT as Weight FROM WEIGHIN a, team b, SPECIES "
        "c where (a.W_POINTS > 0) and (a.W_DISCARD=0) and (a.W_FISH=1) and (b.T_ID=a.W_TEAM_LINK) "
        "and (c.S_ID=a.W_SPECIES_LINK)";
    if (kind == TReportKind::rkHeaviestFishByCategory)
        return sql + " order by b.T_CATEGORY asc, a.W_WEIGHT desc;";
    if (kind == TReportKind::rkHeaviestFishBySpecies)
        return sql + " order by c.S_NAME asc, a.W_WEIGHT desc;";
    return sql + " order by a.W_WEIGHT desc;";
}

// Works on team totals rather than weigh-ins: every team with nonzero total points, heaviest bag
// first. For rkHeaviestBagByCategory, rows are sorted by category first.
std::string HeaviestBag(TReportKind kind, const TReportOptions& options) {
    std::string sql = "Select " + TeamColumn(options, 'a', 'd') + "a.T_CATEGORY as Category,  " +
                      FlagColumn +
                      ", a.T_FISH as Fish,  a.T_WEIGHT as Bag FROM TEAM a  where "
                      "a.T_TOTALPOINTS <> 0 ";
    if (kind == TReportKind::rkHeaviestBagByCategory)
        return sql + " order by a.T_CATEGORY asc, a.T_WEIGHT desc;";
    return sql + " order by a.T_WEIGHT desc;";
}

// One pass over the counted weigh-ins: the single fish' extremes are taken in the same pass as
// the sums instead of four more passes of their own (over the same weigh-ins: counted, one fish).
const char* const StatisticsStatement =
    "SELECT Sum(a.W_FISH) as Fish, Sum(a.W_DEAD) as Dead, sum(a.W_SHORT) as Short, "
    "case when sum(a.W_FISH) = 0 then 0 else sum(a.W_WEIGHT) / sum(a.W_FISH) end as Average, "
    "Sum(a.W_FISH) - Sum(a.W_DEAD) as Live, "
    "Max(iif(a.W_FISH = 1, a.W_WEIGHT, null)) as Heaviest, "
    "Min(iif(a.W_FISH = 1, a.W_WEIGHT, null)) as Lightest, "
    "Max(iif(a.W_FISH = 1, a.W_LENGTH, null)) as Longest, "
    "Min(iif(a.W_FISH = 1, a.W_LENGTH, null)) as Shortest FROM WEIGHIN a where a.W_DISCARD=0 ";

// Gives one row per team and day over counted weigh-ins with fish, ordered by date and then by bag
// weight, heaviest first (columns 1 and 4). Weigh-ins with no fish are filtered out here.
const char* const DailyBagsStatement =
    "Select Cast(a.W_WHEN as date) as OnDate, (select b.T_NAME from team b where "
    "b.T_ID=a.W_TEAM_LINK) as Team, sum(a.w_fish) as Fish,sum(a.W_Weight) "
    "Bag_Weight,sum(a.W_Weight) / sum(a.w_fish) as Average from WEIGHIN a where a.W_DISCARD = 0 "
    "and a.w_fish <> 0 group by a.W_TEAM_LINK, Cast(a.W_WHEN as date)order by 1 asc, 4 desc;";

// The ten heaviest team-day bags overall. There is no fish filter here, so the average keeps its
// guard against zero fish.
const char* const TopTenBagsStatement =
    "Select first 10 Cast(a.W_WHEN as date) as OnDate, (select b.T_NAME from team b where "
    "b.T_ID=a.W_TEAM_LINK) as Team, sum(a.w_fish) as Fish,sum(a.W_Weight) "
    "Bag_Weight,case when sum(a.w_fish) = 0 then 0 else sum(a.W_Weight) / sum(a.w_fish) end as "
    "Average from WEIGHIN a where a.W_DISCARD = 0 group by a.W_TEAM_LINK, Cast(a.W_WHEN as date) "
    "order by 4 desc;";

} // namespace

std::vector<std::string> DaySumNames(TReportKind kind) {
    // These letters follow, one to one and in order, the sum columns of the rkOverall
    // DaySumsStatement: fish, dead, short, length, weight, points. Every other kind gets the
    // division names.
    if (kind == TReportKind::rkOverall) return {"F", "D", "S", "L", "W", "P"};
    std::vector<std::string> names;
    for (const auto& [name, sum] : DivisionDaySums)
        names.push_back(name);
    return names;
}

// Key and date come first, then one sum per name of DaySumNames in the same order, covering all
// days at once. Every kind other than rkOverall gets the division form.
std::string DaySumsStatement(TReportKind kind) {
    if (kind == TReportKind::rkOverall)
        return "Select b.W_TEAM_LINK, Cast(b.W_WHEN as date), sum(b.W_FISH), sum(b.W_DEAD), "
               "sum(b.W_SHORT), sum(b.W_LENGTH), sum(b.W_WEIGHT), sum(b.W_POINTS) from WEIGHIN b "
               "where b.W_DISCARD = 0 group by b.W_TEAM_LINK, Cast(b.W_WHEN as date)";
    std::string sql = "Select g.T_DIVISION, Cast(f.W_WHEN as date)";
    for (const auto& [name, sum] : DivisionDaySums)
        sql += ", " + std::string(sum);
    return sql + " from WEIGHIN f, Team g where (f.W_DISCARD = 0) and (g.T_ID = f.W_TEAM_LINK) "
                 "group by g.T_DIVISION, Cast(f.W_WHEN as date)";
}

std::string ReportStatement(TReportKind kind, const TTourRules& rules,
                            const TReportOptions& options) {
    // Each kind has a case. The empty string after the switch is returned only for a value outside
    // the enumeration.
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
    return {};
}

} // namespace ws
