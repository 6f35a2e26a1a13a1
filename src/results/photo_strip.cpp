/*
 * Builds an HTML strip of catch-photo thumbnails and can cut that strip back off a page fragment.
 * CatchPhotoStrip takes the ids that have photos from the competition file. It then walks the
 * counted weigh-ins, latest first, and writes one figure for each id in that set, with an escaped
 * caption of team, species and time. WithoutCatchPhotoStrip depends on the strip always being
 * appended last.
 */
#include "results/photo_strip.h"

#include "competition/catch_photos.h"
#include "html/html_text.h"

#include <set>
#include <string_view>

namespace ws {
namespace {

// Latest weigh-in first; weigh-ins with the same time go higher id first.
constexpr const char* CountedWeighIns =
    "SELECT w.W_ID, t.T_NAME, s.S_NAME, w.W_WHEN FROM WEIGHIN w JOIN TEAM t ON t.T_ID = "
    "w.W_TEAM_LINK JOIN SPECIES s ON s.S_ID = w.W_SPECIES_LINK WHERE w.W_DISCARD = '0' ORDER BY "
    "w.W_WHEN DESC, w.W_ID DESC";

// The strip's first bytes; it is always the last thing of its fragment.
constexpr std::string_view StripStart = "<div class=\"topheader\"><tl>Catch Photos</tl></div>";

} // namespace

std::string CatchPhotoStrip(TfbConnection& connection, const std::string& compFile) {
    std::vector<std::string> withPhotos = WeighInsWithPhotos(compFile);
    // With no photos at all, the database is never queried.
    if (withPhotos.empty()) return "";
    std::set<std::string> ids(withPhotos.begin(), withPhotos.end());
    std::string figures;
    // A query that fails to open gives no strip, the same as having no photos.
    if (!connection.OpenQuery(CountedWeighIns)) return "";
    for (; !connection.Eof(); connection.Next()) {
        std::string id = connection.AsString(0);
        if (!ids.contains(id)) continue;
        figures += "<figure class=\"catchfigure\" data-wid=\"" + id + "\">" +
                   CatchPhotoHtml(compFile, id, TPhotoSize::Thumb) + "<figcaption>" +
                   EscapeHTML(connection.AsString(1)) + " &middot; " +
                   EscapeHTML(connection.AsString(2)) + " &middot; " +
                   EscapeHTML(connection.AsString(3)) + "</figcaption></figure>";
    }
    connection.CloseQuery();
    // If no photographed id belongs to a counted weigh-in, no header is written either.
    if (figures.empty()) return "";
    return std::string(StripStart) + "<div id=\"catchphotos\" class=\"catchphotos\">" + figures +
           "</div>";
}

std::string WithoutCatchPhotoStrip(const std::string& fragment) {
    // When the header is absent, rfind gives npos and substr returns the whole fragment. Otherwise
    // everything from the last header onward is cut.
    return fragment.substr(0, fragment.rfind(StripStart));
}

} // namespace ws
