/*
 * Reads one stored weigh-in together with its team's standing and renders it three ways: a status
 * banner, a table panel and a one-line strip. ReadStoredFacts runs a single query and copies its
 * six columns as text. The file-taking StoredWeighInBanner chains that read with the catch's
 * thumbnail. The other renderers take facts already read, so one read can feed several outputs.
 * Every field is HTML-escaped on output, and units changes only the weight suffix.
 */
#include "weighin/stored_banner.h"

#include "competition/catch_photos.h"
#include "db/database_info.h"
#include "db/fb_connection.h"
#include "html/html_text.h"

namespace ws {
namespace {

// The weigh-in and its team's place by total points, ties sharing the better place.
std::string FactsStatement(long long weighInId) {
    // Place counts the teams with strictly more total points, plus one. With totals 10, 8, 8 and
    // 5, both teams on 8 are place 2 and the team on 5 is place 4. The last column counts every
    // team.
    return "SELECT t.T_NAME, w.W_FISH, w.W_WEIGHT, w.W_POINTS, (SELECT COUNT(*) FROM TEAM b "
           "WHERE b.T_TOTALPOINTS > t.T_TOTALPOINTS) + 1, (SELECT COUNT(*) FROM TEAM) FROM "
           "WEIGHIN w JOIN TEAM t ON t.T_ID = w.W_TEAM_LINK WHERE w.W_ID = " +
           std::to_string(weighInId);
}

std::string Part(const std::string& id, const std::string& html) {
    return "<span id=\"" + id + "\">" + html + "</span>";
}

// Only 1 means pounds; every other value, not just 0, is shown as kg.
const char* Unit(int units) {
    return units == 1 ? "lb" : "kg";
}

std::string Row(const std::string& label, const std::string& cellClass, const std::string& html) {
    return "<tr><td><tl>" + label + "</tl></td><td class=\"" + cellClass + "\">" + html +
           "</td></tr>";
}

} // namespace

std::optional<TStoredFacts> ReadStoredFacts(const std::string& file, long long weighInId) {
    TfbConnection db(DatabaseInfoFor(file));
    // A failed query and a weigh-in id with no row both yield nullopt, and the query is closed on
    // either path.
    if (!db.OpenQuery(FactsStatement(weighInId)) || db.Eof()) {
        db.CloseQuery();
        return std::nullopt;
    }
    // The column order of FactsStatement fixes the field order: team, fish, weight, points, place,
    // team count.
    TStoredFacts facts{db.AsString(0), db.AsString(1), db.AsString(2),
                       db.AsString(3), db.AsString(4), db.AsString(5)};
    db.CloseQuery();
    return facts;
}

std::string StoredWeighInBanner(const std::string& file, long long weighInId, int units) {
    auto facts = ReadStoredFacts(file, weighInId);
    // The photo is looked up only when the facts were found; otherwise the result is an empty
    // string.
    return facts ? StoredWeighInBanner(
                       *facts, units,
                       CatchPhotoHtml(file, std::to_string(weighInId), TPhotoSize::Thumb))
                 : std::string();
}

std::string StoredWeighInBanner(const TStoredFacts& f, int units, const std::string& photoHtml) {
    // Each part of the banner carries an id (storedteam, storedfish, ...) so the page can address
    // it alone. StoredResultPanel uses the same names as cell classes instead, and the strip uses
    // lw-prefixed classes.
    return "<div id=\"storedbanner\" class=\"storedbanner\" role=\"status\" "
           "style=\"background:#e6f4ea;"
           "border:2px solid #2e7d32;border-radius:4px;padding:6px 10px;margin:4px 0;"
           "font-size:1.2em\"><b><tl>Stored</tl>:</b> " +
           Part("storedteam", EscapeHTML(f.Team)) + " &middot; " +
           Part("storedfish", EscapeHTML(f.Fish) + " <tl>fish</tl>") + " &middot; " +
           Part("storedweight", EscapeHTML(f.Weight) + " " + Unit(units)) + " &middot; " +
           Part("storedpoints", EscapeHTML(f.Points) + " <tl>points</tl>") + " &middot; " +
           Part("storedplace",
                "<tl>place</tl> " + EscapeHTML(f.Place) + " <tl>of</tl> " + EscapeHTML(f.Teams)) +
           photoHtml + "</div>";
}

// The weight cell gets the scaleweight class, the same class ScaleInfoTable puts on the posted
// weight.
std::string StoredResultPanel(const TStoredFacts& f, int units, const std::string& photoHtml) {
    return "<div class=\"storedresult\" id=\"storedresult\"><div class=\"storedheading\"><tl>"
           "Weighed</tl></div><table>" +
           Row("Team", "storedteam", EscapeHTML(f.Team)) +
           Row("Fish", "storedfish", EscapeHTML(f.Fish)) +
           Row("Weight", "storedweight",
               "<span class=\"scaleweight\">" + EscapeHTML(f.Weight) + " " + Unit(units) +
                   "</span>") +
           Row("Points", "storedpoints", EscapeHTML(f.Points)) +
           Row("Place", "storedplace",
               EscapeHTML(f.Place) + " <tl>of</tl> " + EscapeHTML(f.Teams)) +
           "</table>" + photoHtml + "</div>";
}

std::string LastWeighInStrip(const TStoredFacts& f, int units, long long weighInId) {
    auto part = [](const char* partClass, const std::string& html) {
        return std::string("<span class=\"") + partClass + "\">" + html + "</span>";
    };
    // Unlike the banner and the panel, the strip takes no photo.
    return "<div class=\"lastweighin\" data-id=\"" + std::to_string(weighInId) + "\">" +
           part("lwteam", EscapeHTML(f.Team)) +
           part("lwfish", EscapeHTML(f.Fish) + " <tl>fish</tl>") +
           part("lwweight", EscapeHTML(f.Weight) + " " + Unit(units)) +
           part("lwpoints", EscapeHTML(f.Points) + " <tl>points</tl>") +
           part("lwplace",
                "<tl>place</tl> " + EscapeHTML(f.Place) + " <tl>of</tl> " + EscapeHTML(f.Teams)) +
           "</div>";
}

} // namespace ws
