#include "weighin/stored_banner.h"

#include "competition/catch_photos.h"
#include "db/database_info.h"
#include "db/fb_connection.h"
#include "html/html_text.h"

namespace ws {
namespace {

// The weigh-in and its team's place by total points, ties sharing the better place.
std::string BannerStatement(long long weighInId) {
    return "SELECT t.T_NAME, w.W_FISH, w.W_WEIGHT, w.W_POINTS, (SELECT COUNT(*) FROM TEAM b "
           "WHERE b.T_TOTALPOINTS > t.T_TOTALPOINTS) + 1, (SELECT COUNT(*) FROM TEAM) FROM "
           "WEIGHIN w JOIN TEAM t ON t.T_ID = w.W_TEAM_LINK WHERE w.W_ID = " +
           std::to_string(weighInId);
}

std::string Part(const std::string& id, const std::string& html) {
    return "<span id=\"" + id + "\">" + html + "</span>";
}

} // namespace

std::string StoredWeighInBanner(const std::string& file, long long weighInId, int units) {
    TfbConnection db(DatabaseInfoFor(file));
    if (!db.OpenQuery(BannerStatement(weighInId)) || db.Eof()) {
        db.CloseQuery();
        return {};
    }
    const char* unit = units == 1 ? "lb" : "kg";
    std::string html =
        "<div id=\"storedbanner\" class=\"storedbanner\" role=\"status\" "
        "style=\"background:#e6f4ea;"
        "border:2px solid #2e7d32;border-radius:4px;padding:6px 10px;margin:4px 0;"
        "font-size:1.2em\"><b><tl>Stored</tl>:</b> " +
        Part("storedteam", EscapeHTML(db.AsString(0))) + " &middot; " +
        Part("storedfish", EscapeHTML(db.AsString(1)) + " <tl>fish</tl>") + " &middot; " +
        Part("storedweight", EscapeHTML(db.AsString(2)) + " " + unit) + " &middot; " +
        Part("storedpoints", EscapeHTML(db.AsString(3)) + " <tl>points</tl>") + " &middot; " +
        Part("storedplace", "<tl>place</tl> " + EscapeHTML(db.AsString(4)) + " <tl>of</tl> " +
                                EscapeHTML(db.AsString(5))) +
        CatchPhotoHtml(file, std::to_string(weighInId), TPhotoSize::Thumb) + "</div>";
    db.CloseQuery();
    return html;
}

} // namespace ws
