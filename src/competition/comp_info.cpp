/*
 * Reads a competition database into a TCompRec over one connection: the first COMPETITION row, the
 * team and species lists as comma-separated text lines, the list of team ids, and the highest
 * weigh-in id. ReadInto starts from CompDefaults and overwrites only what it reads, so an empty
 * COMPETITION table gives the defaults and success. ReadCompInfo passes a read failure on, while
 * GetCompInfo logs it and returns whatever had been filled. ReadLastWeighInID reads only the
 * weigh-in id, on the caller's connection or on a new one opened for a file name.
 */
#include "competition/comp_info.h"

#include "db/fb_connection.h"
#include "db/sql_operations.h"
#include "html/rich_text.h"
#include "support/event_log.h"
#include "support/text_utils.h"

#include <sstream>

namespace ws {
namespace {

// Used when a team holds one angler: the team name as stored, and the division wrapped in a
// 16-size flag tag.
const char* const SingleAnglerTeams =
    "SELECT a.T_NAME, a.T_TAG,a.T_CATEGORY,'<flag size=\"16\">' || a.T_DIVISION || '</flag>' as "
    "T_DIVISION, T_ID FROM TEAM a order by a.T_NAME;";
// Same columns as SingleAnglerTeams, but T_NAME is built by TeamWithAnglersSql from aliases a and
// d with " - " between parts.
std::string TeamsWithAnglers() {
    return "SELECT " + TeamWithAnglersSql('a', 'd', " - ") +
           " as T_NAME, a.T_TAG,a.T_CATEGORY,'<flag size=\"16\">' || a.T_DIVISION || '</flag>' "
           "as T_DIVISION, T_ID FROM TEAM a order by a.T_NAME;";
}
const char* const SpeciesQuery = "SELECT S_NAME, S_POINTS,S_ID FROM SPECIES ORDER BY S_NAME";
const char* const TeamIdsQuery = "select list(a.T_ID) as Teamids FROM TEAM a";
const char* const LastWeighInQuery = "SELECT MAX(f.W_ID) as WID FROM WEIGHIN f";

// The value of one key of the rules text (lines of key=value, keys without regard to case).
std::string RulesValue(const std::string& rules, const std::string& key) {
    // Example: a line "Expression = a+b" with key "expression" gives "a+b". The first matching
    // line wins, and a missing key gives empty.
    std::istringstream lines(rules);
    std::string line;
    while (std::getline(lines, line)) {
        auto equals = line.find('=');
        if (equals != std::string::npos && SameText(Trim(line.substr(0, equals)), key))
            return Trim(line.substr(equals + 1));
    }
    return "";
}

void CopyCompetitionRow(const TfbConnection& db, TCompRec& r) {
    r.CompGUID = db.AsString("C_COMPGUID");
    // Only the first ten characters are kept, and a NULL date keeps the default.
    r.CompDate = db.IsNull("C_DATE") ? r.CompDate : db.AsString("C_DATE").substr(0, 10);
    r.StartTime = db.AsString("C_STARTTIME");
    r.EndTime = db.AsString("C_ENDTIME");
    r.CompName = db.AsString("C_NAME");
    r.Country = db.AsString("C_COUNTRY");
    r.Province = db.AsString("C_PROVINCE");
    r.Venue = db.AsString("C_VENUE");
    r.ShortPoints = db.AsString("C_SHORT_POINTS");
    r.DeadPoints = db.AsString("C_DEAD_POINTS");
    r.LengthPoints = db.AsString("C_LENGTH_POINTS");
    r.WeightPoints = db.AsString("C_WEIGHT_POINTS");
    r.LatePoints = db.AsString("C_LATE_POINTS");
    r.GPRules = db.AsString("C_GRAND_PRIX_RULES");
    // Files saved before the texts were cleaned on the way in are cleaned here.
    r.Announcements = CleanRichText(db.AsString("C_ANNOUNCEMENTS"));
    r.Organisors = CleanRichText(db.AsString("C_ORGANISORS"));
    r.Sponsors = CleanRichText(db.AsString("C_SPONSORS"));
    r.Rules = CleanRichText(db.AsString("C_RULES"));
    r.Comments = CleanRichText(db.AsString("C_COMMENTS"));
    r.Categories = db.AsString("C_CATEGORIES");
    r.Divisions = db.AsString("C_DIVISIONS");
    r.TourLink = db.AsString("C_TOURNAMENT_LINK");
    r.TeamMin = db.AsString("C_TEAM_MIN");
    r.TeamMax = db.AsString("C_TEAM_MAX");
    r.Version = db.AsString("C_VERSION");
    std::string expression = RulesValue(r.GPRules, "expression");
    // A missing or empty expression falls back to DefaultFormula.
    r.Expression = expression.empty() ? std::string(DefaultFormula) : expression;
}

// Runs a query and appends each row as its columns' texts, each followed by a comma.
bool ReadLines(TfbConnection& db, const std::string& query, const std::vector<std::string>& columns,
               std::string& lines) {
    // On a failed open, lines is left as it was. Example: columns S_NAME, S_POINTS, S_ID give rows
    // such as "Bass,10,3,\r\n", with a trailing comma before the CRLF.
    if (!db.OpenQuery(query)) return false;
    for (; !db.Eof(); db.Next()) {
        for (const auto& column : columns)
            lines += db.AsString(column) + ",";
        lines += "\r\n";
    }
    db.CloseQuery();
    return true;
}

bool ReadTeamsAndSpecies(TfbConnection& db, TCompRec& r) {
    long long teamMax = 1;
    try {
        // A TeamMax that is not a number or is out of range counts as 1. Leading digits still
        // parse, so "12x" gives 12.
        teamMax = std::stoll(Trim(r.TeamMax));
    } catch (...) {
        teamMax = 1;
    }
    // Any value other than 1, including 0, selects the query that lists anglers with the team.
    if (!ReadLines(db, teamMax == 1 ? SingleAnglerTeams : TeamsWithAnglers(),
                   {"T_ID", "T_NAME", "T_CATEGORY", "T_DIVISION", "T_TAG"}, r.TeamList))
        return false;
    if (!ReadLines(db, SpeciesQuery, {"S_NAME", "S_POINTS", "S_ID"}, r.SpeciesList)) return false;
    if (!db.OpenQuery(TeamIdsQuery)) return false;
    // list() returns all ids as one comma-separated value; with no row it stays empty.
    r.TeamIDs = db.Eof() ? "" : db.AsString(0);
    db.CloseQuery();
    std::string ids = r.TeamIDs;
    std::string first = Trim(GetToken(ids, ','));
    // Example: "5,8,9" gives "5". With no teams the token is empty, so FirstTeamID becomes "-1".
    r.FirstTeamID = first.empty() ? "-1" : first;
    return true;
}

} // namespace

namespace {

TResult DatabaseFailure(const TfbConnection& db) {
    return TResult::Failure(db.ErrorKind(), db.LastError().KindAndMessage());
}

// Fills record from the file; what could not be read keeps its default.
TResult ReadInto(const std::string& fileName, TCompRec& record) {
    // Reset first, so that fields not found in the file keep their defaults.
    record = CompDefaults();
    TfbConnection db(DatabaseInfoFor(fileName));
    if (!db.OpenQuery("SELECT First 1 * FROM COMPETITION;")) return DatabaseFailure(db);
    bool found = !db.Eof();
    if (found) CopyCompetitionRow(db, record);
    db.CloseQuery();
    // Teams and species are read only when a competition row exists, and a failure there fails the
    // whole read.
    if (found && !ReadTeamsAndSpecies(db, record)) return DatabaseFailure(db);
    // On the same attachment: a second one costs as much as the rest of the read.
    if (found && db.OpenQuery(LastWeighInQuery)) {
        record.LastWeighInID = db.Eof() ? "" : Trim(db.AsString(0));
        db.CloseQuery();
    }
    return TResult::Success();
}

} // namespace

TValueOr<TCompRec> ReadCompInfo(const std::string& fileName) {
    TCompRec record;
    if (TResult read = ReadInto(fileName, record); !read) return read;
    return record;
}

TCompRec GetCompInfo(const std::string& fileName) {
    TCompRec record;
    if (TResult read = ReadInto(fileName, record); !read)
        LogEvent(TEventLevel::Error,
                 "GetCompInfo: FileName=" + fileName + " Error=" + read.Message);
    return record;
}

std::string ReadLastWeighInID(TfbConnection& db) {
    // Empty both when the query fails and when it returns no row.
    if (!db.OpenQuery(LastWeighInQuery)) return "";
    std::string id = db.Eof() ? "" : Trim(db.AsString(0));
    db.CloseQuery();
    return id;
}

std::string ReadLastWeighInID(const std::string& fileName) {
    // Opens a connection of its own just for this one query.
    TfbConnection db(DatabaseInfoFor(fileName));
    return ReadLastWeighInID(db);
}

} // namespace ws
