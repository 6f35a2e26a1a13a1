/*
 * Builds team profile HTML from the database and steps a rotation through a competition's teams.
 * TeamInformation reads a team's name and each angler's stored text, and shapes that text per mode
 * with ExtractElement. NextTeamInformation shows one team and then advances the record's position
 * with NextId. NextTeamOfCurrentCompetition works on a copy of the current record and keeps its
 * position in a process-wide snapshot tied to the competition file.
 */
#include "results/team_profile.h"

#include "competition/current_competition.h"
#include "db/fb_connection.h"
#include "db/sql_operations.h"
#include "html/html_text.h"
#include "html/rich_text.h"
#include "support/number_text.h"
#include "support/snapshot.h"
#include "support/text_utils.h"

#include <optional>

namespace ws {
namespace {

// SideBySide falls out of the switch into a two-column table, with the angler part on the left and
// the scores part on the right.
std::string AnglerLine(const std::string& info, TProfileMode mode) {
    switch (mode) {
    case TProfileMode::WholeText:
        return info;
    case TProfileMode::Angler:
        return ExtractElement(info, "angler");
    case TProfileMode::Scores:
        return ExtractElement(info, "scores");
    case TProfileMode::SideBySide:
        break;
    }
    return "<table><tr><td width=\"50%\" valign=\"top\">" + ExtractElement(info, "angler") +
           "</td><td width=\"50%\" valign=\"top\">" + ExtractElement(info, "scores") +
           "</td></tr></table>";
}

// The item of a comma-separated list that follows id; the first item after the last one.
std::string NextId(const std::string& ids, const std::string& id) {
    // With ids "3,5,9" and id "5", ",3,5,9" holds ",5,", and the rest after it is "9", so "9"
    // comes next. For "9" no comma follows, the search fails and the first id "3" comes back; an
    // id not in the list also gives the first.
    std::string rest = ids;
    std::string first = GetToken(rest, ',');
    auto at = ("," + ids).find("," + id + ",");
    if (at == std::string::npos) return first;
    std::string after = ids.substr(at + id.size() + 1);
    std::string next = GetToken(after, ',');
    return next.empty() ? first : next;
}

// Where the rotating team profile screens are: the next team of this competition file.
struct TProfileRotation {
    std::string File;
    std::string NextId;
};

TSnapshot<TProfileRotation>& Rotation() {
    static TSnapshot<TProfileRotation> rotation;
    return rotation;
}

} // namespace

std::string ExtractElement(const std::string& text, const std::string& tag) {
    std::string open = "<" + tag + ">", close = "</" + tag + ">";
    auto start = text.find(open);
    // Without a closing tag the element runs to the end of text.
    if (start == std::string::npos) return open + close;
    start += open.size();
    auto end = text.find(close, start);
    std::string part =
        text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    return open + part + close;
}

std::string TeamInformation(const std::string& file, const std::string& teamId, TProfileMode mode) {
    // The id must parse as an integer before it goes into the statement.
    if (!ParseInteger(teamId)) return {};
    TfbConnection connection(DatabaseInfoFor(file));
    // The left join gives a team without anglers one row with a null A_INFO, so its name still
    // shows, followed by one empty angler part.
    if (!connection.OpenQuery("select a.T_NAME, b.A_ANGLER_LINK, b.A_NAME,b.A_INFO FROM TEAM a "
                              "left join anglers b on b.A_TEAM_LINK=a.T_TOUR_TEAM_LINK where "
                              "a.T_ID=" +
                              SQLQuote(Trim(teamId)) + ";") ||
        connection.Eof())
        return {};
    std::string text =
        "<div class=\"topheader\">" + EscapeHTML(connection.AsString("T_NAME")) + "</div>";
    for (; !connection.Eof(); connection.Next())
        text += "\r\n" + AnglerLine(CleanRichText(connection.AsString("A_INFO")), mode);
    connection.CloseQuery();
    return RemoveControlChars(text);
}

std::string NextTeamInformation(TCompRec& record, const std::string& file) {
    if (record.FirstTeamID == "-1") return {};
    std::string result = TeamInformation(file, record.FirstTeamID, TProfileMode::SideBySide);
    record.FirstTeamID = NextId(record.TeamIDs, record.FirstTeamID);
    return result;
}

std::string NextTeamOfCurrentCompetition() {
    auto current = CurrentCompetition();
    TCompRec record = current->CompInfo;
    auto rotation = Rotation().Get();
    // The stored position is used only for the same competition file, and only while the
    // competition has teams.
    if (rotation->File == current->CompFile && !rotation->NextId.empty() &&
        record.FirstTeamID != "-1")
        record.FirstTeamID = rotation->NextId;
    // Keeping the id shown now lets the update below tell whether another request stored a
    // position after this one read it.
    std::string shown = record.FirstTeamID;
    std::string result = NextTeamInformation(record, current->CompFile);
    Rotation().Update([&](const TProfileRotation& now) -> std::optional<TProfileRotation> {
        // A request that raced past us has already moved on; keep its position.
        if (now.File == current->CompFile && !now.NextId.empty() && now.NextId != shown)
            return std::nullopt;
        return TProfileRotation{current->CompFile, record.FirstTeamID};
    });
    return result;
}

} // namespace ws
