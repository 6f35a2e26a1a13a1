/*
 * Reads a competition file and returns the members of a tournament archive as a map from member
 * name to text, without writing any file. The single COMPETITION row gives a key=value info member
 * and five members holding column text as stored. Lines then turns each of the TEAM, ANGLERS and
 * SPECIES tables into comma-separated lines, using one row writer per table. All queries share one
 * connection, so each query is closed before the next one opens. Any query that fails, or a
 * missing competition row, ends the export with a failure.
 */
#include "competition/archive_export.h"

#include "db/database_info.h"
#include "db/fb_connection.h"
#include "scoring/tour_rules.h"
#include "support/file_utils.h"
#include "support/station_paths.h"
#include "support/text_utils.h"
#include "support/url_coding.h"

namespace ws {
namespace {

// One field of a comma-separated line.
std::string Field(const std::string& text) {
    // Builds the field character by character: a comma becomes ";" and CR or LF becomes a blank,
    // so "Smith, J" is written as "Smith; J" and stays a single field on a single line.
    std::string field;
    for (char c : text) {
        if (c == ',')
            field += ';';
        else if (c == '\r' || c == '\n')
            field += ' ';
        else
            field += c;
    }
    return field;
}

// One value of a "key=value" line.
std::string LineValue(const std::string& text) {
    std::string value;
    for (char c : text)
        value += c == '\r' || c == '\n' ? ' ' : c;
    return value;
}

// The rest of an angler line: every byte that would end the line or could be read as an
// escape is percent-encoded.
std::string EncodedInfo(const std::string& text) {
    // The predicate chooses the bytes to encode: control bytes (line ends included), "%", "," and
    // DEL. Every other byte is copied unchanged. On import, DecodeAnglerInfo reverses this.
    return PercentEncode(
        text, [](unsigned char c) { return c < 0x20 || c == '%' || c == ',' || c == 0x7F; });
}

using TRowWriter = std::string (*)(const TfbConnection&, const std::string& tourLink);

// Appends one writer line plus CRLF for each row of statement. It returns false only when the
// query does not open; in that case nothing is appended.
bool Lines(TfbConnection& db, const std::string& statement, const std::string& tourLink,
           TRowWriter writer, std::string& text) {
    if (!db.OpenQuery(statement)) return false;
    for (; !db.Eof(); db.Next())
        text += writer(db, tourLink) + "\r\n";
    db.CloseQuery();
    return true;
}

// Column order is id, tour link, name, category, division, tag, line. This is the order TeamScript
// reads on import. An empty T_LINE is written as "0", which is how import also reads an empty line
// field.
std::string TeamLine(const TfbConnection& db, const std::string& tourLink) {
    std::string line = db.AsString(5);
    return db.AsString(0) + "," + tourLink + "," + Field(db.AsString(1)) + "," +
           Field(db.AsString(2)) + "," + Field(db.AsString(3)) + "," + Field(db.AsString(4)) + "," +
           (line.empty() ? "0" : line);
}

std::string AnglerLine(const TfbConnection& db, const std::string&) {
    // A NULL link column is written as "-1". The import then accepts it as a whole number.
    auto id = [&](int column) { return db.IsNull(column) ? "-1" : db.AsString(column); };
    return id(0) + "," + Field(db.AsString(1)) + "," + id(2) + "," + id(3) + "," +
           EncodedInfo(db.AsString(4));
}

std::string SpeciesLine(const TfbConnection& db, const std::string&) {
    // Written as name, points, id. SpeciesScript on import reads the id from the third field and
    // the points from the second.
    return Field(db.AsString(0)) + "," + db.AsString(1) + "," + db.AsString(2);
}

// The translation file of the rules' term set travels with them.
void AddTermSet(const std::string& rulesText, std::map<std::string, std::string>& members) {
    // rulesText is the grand-prix rules text. A term set named empty, "NONE" or not a plain name
    // adds nothing. The .lang file is stored under its own name, without the prefix, and a file
    // that cannot be read is skipped without a failure.
    TTourRules rules(rulesText);
    if (rules.tourterm.empty() || rules.tourterm == "NONE" || !IsPlainName(rules.tourterm)) return;
    std::string text;
    if (ReadFileText(StationPaths()->Lingo() + rules.tourterm + ".lang", text))
        members[rules.tourterm + ".lang"] = text;
}

} // namespace

TValueOr<std::map<std::string, std::string>> TournamentArchiveMembers(const std::string& file,
                                                                      const std::string& prefix) {
    std::map<std::string, std::string> members;
    TfbConnection db(DatabaseInfoFor(file));
    // Eof right after opening means there is no competition row. The failure message is then fixed
    // text, unless the database reported a message of its own.
    if (!db.OpenQuery("SELECT C_NAME, C_COUNTRY, C_PROVINCE, C_VENUE, C_STARTTIME, C_ENDTIME, "
                      "C_TOURNAMENT_LINK, C_TEAM_MIN, C_TEAM_MAX, C_RULES, C_ORGANISORS, "
                      "C_CATEGORIES, C_DIVISIONS, C_GRAND_PRIX_RULES FROM COMPETITION") ||
        db.Eof())
        return TResult::Failure(TErrorKind::Archive, db.ErrorMessage().empty()
                                                         ? "The competition has no record"
                                                         : db.ErrorMessage());
    // A NULL tournament link becomes "-1". The same value goes into the TourID key and into every
    // team line.
    const std::string tourLink = db.IsNull(6) ? "-1" : db.AsString(6);
    const char* const keys[] = {"Name",   "Country",        "Province",
                                "Venue",  "CompStart",      "CompEnd",
                                "TourID", "MinTeamMembers", "MaxTeamMembers"};
    std::string info;
    // keys[i] names column i for columns 0 to 8. Index 6 uses tourLink so that a NULL link reads
    // "-1" and not an empty string.
    for (int i = 0; i < 9; ++i)
        info += std::string(keys[i]) + "=" + LineValue(i == 6 ? tourLink : db.AsString(i)) + "\r\n";
    members[prefix + "_tournament.txt"] = info;
    members[prefix + "_rules.txt"] = db.AsString(9);
    members[prefix + "_organisors.txt"] = db.AsString(10);
    members[prefix + "_categories.txt"] = db.AsString(11);
    members[prefix + "_divisions.txt"] = db.AsString(12);
    members[prefix + "_gprules.txt"] = db.AsString(13);
    // The term set is named in column 13, the grand-prix rules, so it is added from that column's
    // text.
    AddTermSet(db.AsString(13), members);
    // This query must be closed before Lines opens the next one on the same connection.
    db.CloseQuery();

    std::string teams, anglers, species;
    // The three exports are chained with ||, so the first table that fails stops the later ones.
    // The failure then carries that query's database message.
    if (!Lines(db,
               "SELECT T_ID, T_NAME, T_CATEGORY, T_DIVISION, T_TAG, T_LINE FROM TEAM ORDER BY T_ID",
               tourLink, TeamLine, teams) ||
        !Lines(db,
               "SELECT A_TEAM_MEMBER_LINK, A_NAME, A_TEAM_LINK, A_ANGLER_LINK, A_INFO FROM "
               "ANGLERS ORDER BY A_ID",
               tourLink, AnglerLine, anglers) ||
        !Lines(db, "SELECT S_NAME, S_POINTS, S_ID FROM SPECIES ORDER BY S_ID", tourLink,
               SpeciesLine, species))
        return TResult::Failure(TErrorKind::Archive, db.ErrorMessage());
    members[prefix + "_teams.txt"] = teams;
    members[prefix + "_anglers.txt"] = anglers;
    members[prefix + "_species.txt"] = species;
    return members;
}

} // namespace ws
