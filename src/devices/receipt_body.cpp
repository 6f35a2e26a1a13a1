/*
 * Reads one weigh-in and its team's totals from the competition database and turns them into
 * receipt lines. ReceiptBody resolves the id, using the highest W_ID when the id is empty, and
 * accepts only digits. It then runs two queries on one connection, closing each after use, and
 * joins the lines. ReceiptTeam resolves the id the same way and reads the weigh-in's team link.
 */
#include "devices/receipt.h"

#include "db/fb_connection.h"
#include "db/sql_operations.h"
#include "support/event_log.h"
#include "support/text_utils.h"

#include <algorithm>
#include <iterator>

namespace ws {
namespace {

// The weigh-in columns in the order of the query; each is also the phrase of its label.
const char* const WeighInLabels[] = {"CompID",       "Sequence",      "Team",   "Weighed_at",
                                     "Species",      "Specie_Points", "Fish",   "Dead",
                                     "Short",        "Len",           "Weight", "Bag_Penalty",
                                     "Tour_Penalty", "Points",        "Discard"};

std::string WeighInStatement(const std::string& quotedId) {
    return "select w_COMPGUID as CompID, a.W_ID as Sequence, b.T_NAME as Team, a.W_WHEN as "
           "Weighed_at, c.S_NAME as Species,c.S_POINTS as Specie_Points, a.W_FISH as Fish, "
           "a.W_DEAD as Dead, a.W_SHORT as Short, a.W_LENGTH as Len, a.W_WEIGHT as Weight, "
           "a.W_LATE as Bag_Penalty, a.W_Other as Tour_Penalty, a.W_POINTS as Points, "
           "iif(a.W_DISCARD = '0' ,'NO','YES') as Discard FROM WEIGHIN a, TEAM b, SPECIES c "
           "where a.W_ID = " +
           quotedId +
           " and b.T_ID = a.W_TEAM_LINK and c.S_ID=a.W_SPECIES_LINK  order by a.W_WHEN desc;";
}

// TEAM is joined through the weigh-in's team link, so these are the totals of that weigh-in's
// team.
std::string TotalsStatement(const std::string& quotedId) {
    return "select b.T_FISH, b.T_DEAD, b.T_SHORT, b.T_LATE, b.T_OTHER, B.T_WEIGHT,"
           "b.T_TOTALPOINTS  from  WEIGHIN a, TEAM b, SPECIES c where a.W_ID = " +
           quotedId +
           " and b.T_ID = a.W_TEAM_LINK and c.S_ID=a.W_SPECIES_LINK  order by a.W_WHEN desc;";
}

// The highest weigh-in id as text; empty when there is none or the query fails.
std::string LastWeighInId(TfbConnection& db) {
    std::string id;
    // The id stays empty when the query fails or returns no row.
    if (db.OpenQuery("SELECT MAX(f.W_ID) as WID FROM WEIGHIN f") && !db.Eof())
        id = Trim(db.AsString(0));
    db.CloseQuery();
    return id;
}

// Only ASCII digits pass. For example, "12a", "-3" and "" are all rejected.
bool IsWeighInId(const std::string& id) {
    return !id.empty() &&
           std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void AddWeighInLines(TfbConnection& db, const std::string& quotedId, const TReceiptLayout& layout,
                     std::vector<std::string>& lines) {
    if (db.OpenQuery(WeighInStatement(quotedId)) && !db.Eof()) {
        // The column count is capped at the 15 labels so that a wider result never indexes past
        // the array.
        int columns = std::min<int>(db.FieldCount(), static_cast<int>(std::size(WeighInLabels)));
        for (int column = 0; column < columns; ++column) {
            std::string value = Trim(db.AsString(column));
            // Empty values are skipped, so an unset field such as Len leaves no blank line on the
            // receipt.
            if (value.empty()) continue;
            // When no Translate is set, the column's own phrase is used as the label.
            std::string label = layout.Translate
                                    ? layout.Translate(WeighInLabels[column], layout.Language)
                                    : WeighInLabels[column];
            lines.push_back(ReceiptLine(label, value, layout.Width));
        }
    }
    // The query is closed even when opening it failed, so the next query on this connection starts
    // from a closed state.
    db.CloseQuery();
}

void AddTotalsLines(TfbConnection& db, const std::string& quotedId,
                    std::vector<std::string>& lines) {
    if (db.OpenQuery(TotalsStatement(quotedId)) && !db.Eof()) {
        std::vector<std::string> values;
        for (int column = 0; column < db.FieldCount(); ++column)
            values.push_back(Trim(db.AsString(column)));
        // TotalsLines receives the trimmed values in the order the query selects them.
        auto totals = TotalsLines(values);
        lines.insert(lines.end(), totals.begin(), totals.end());
    }
    db.CloseQuery();
}

} // namespace

std::string ReceiptBody(const std::string& weighInId, const std::string& databaseFile,
                        const TReceiptLayout& layout) {
    TfbConnection db(DatabaseInfoFor(databaseFile));
    std::string id = Trim(weighInId);
    if (id.empty()) id = LastWeighInId(db);
    // The NoLastWeighInText body comes only from an empty id with no last weigh-in. An id with
    // non-digits gets an empty body instead.
    if (id.empty()) return NoLastWeighInText;
    // The id comes from a page request: only a number reaches the statement.
    if (!IsWeighInId(id)) return {};
    std::string quotedId = SQLQuote(id);
    std::vector<std::string> lines;
    AddWeighInLines(db, quotedId, layout, lines);
    AddTotalsLines(db, quotedId, lines);
    // Errors from either query are logged, but the lines already gathered are still returned, so
    // the body may be partial.
    if (!db.ErrorMessage().empty())
        LogEvent(TEventLevel::Error, "Receipt: " + db.LastError().KindAndMessage());
    return JoinReceiptLines(lines);
}

std::optional<long long> ReceiptTeam(const std::string& weighInId,
                                     const std::string& databaseFile) {
    TfbConnection db(DatabaseInfoFor(databaseFile));
    std::string id = Trim(weighInId);
    if (id.empty()) id = LastWeighInId(db);
    // A non-digit id, or an empty id with no last weigh-in, gives no team.
    if (!IsWeighInId(id)) return std::nullopt;
    std::optional<long long> team;
    // The team stays empty when the query fails or no weigh-in has this id.
    if (db.OpenQuery("SELECT W_TEAM_LINK FROM WEIGHIN WHERE W_ID = " + SQLQuote(id)) && !db.Eof())
        team = db.AsInteger(0);
    db.CloseQuery();
    return team;
}

} // namespace ws
