/*
 * Builds the winners presentation as one self-contained HTML document: a section per category that
 * has places, each an ordered list of place items, wrapped in an inline stylesheet and an inline
 * script. Every section is emitted hidden and every place invisible, and the script alone decides
 * what shows. Per category it makes one step for the title and one more per place; place i is
 * shown when i >= count - shown. For three places, step shown=1 reveals index 2 (the last place)
 * and shown=3 reveals all three. So the order of TPrizeCategory::Places is the markup order,
 * revealed from the bottom up.
 */
#include "results/presentation_page.h"

#include "html/html_text.h"

namespace ws {
namespace {

const char* const PresentationStyle = R"(<style>
html,body{margin:0;height:100%;background:#0b2340;color:#fff;font-family:'DejaVu Sans',sans-serif}
#presentation{display:flex;flex-direction:column;height:100vh;width:100vw;box-sizing:border-box;
padding:2vh 4vw;cursor:pointer;outline:none}
#compname{font-size:5vh;margin:0 0 2vh;text-align:center;color:#ffd54a}
.category{flex:1;display:flex;flex-direction:column}
.category[hidden]{display:none}
.category h2{font-size:6vh;margin:0 0 3vh;text-align:center}
.places{list-style:none;margin:0;padding:0}
.place{display:flex;align-items:baseline;gap:3vw;font-size:5vh;padding:1.5vh 2vw;margin-bottom:1.5vh;
border-radius:1vh;background:rgba(255,255,255,.08);visibility:hidden}
.place.shown{visibility:visible}
.place .pos{min-width:12vw;color:#ffd54a;font-weight:bold}
.place .team{flex:1;font-weight:bold}
.place .anglers{display:block;font-size:3vh;font-weight:normal;color:#cfd8e3}
.place .figure{white-space:nowrap}
#stepinfo{font-size:2vh;color:#8fa3b8;text-align:right}
#sponsors{max-height:16vh;overflow:hidden;text-align:center}
#sponsors img{max-height:14vh}
</style>)";

// Steps: each category's title first, then its places from the last up to the first.
const char* const PresentationScript = R"(<script>
(function () {
  var sections = Array.prototype.slice.call(document.querySelectorAll('.category'));
  var steps = [];
  sections.forEach(function (section, s) {
    var count = section.querySelectorAll('.place').length;
    for (var shown = 0; shown <= count; shown++) steps.push({ section: s, shown: shown });
  });
  var step = 0;
  function show() {
    var now = steps[step];
    sections.forEach(function (section, s) {
      section.hidden = !now || s !== now.section;
      var places = section.querySelectorAll('.place');
      for (var i = 0; i < places.length; i++)
        places[i].classList.toggle('shown', !!now && s === now.section && i >= places.length - now.shown);
    });
    document.getElementById('stepinfo').textContent = steps.length ? (step + 1) + ' / ' + steps.length : '';
  }
  function move(by) {
    step = Math.max(0, Math.min(steps.length - 1, step + by));
    show();
  }
  document.addEventListener('keydown', function (e) {
    if (['PageDown', 'ArrowRight', 'ArrowDown', ' ', 'Enter'].indexOf(e.key) >= 0) { move(1); e.preventDefault(); }
    else if (['PageUp', 'ArrowLeft', 'ArrowUp', 'Backspace'].indexOf(e.key) >= 0) { move(-1); e.preventDefault(); }
    else if (e.key === 'f' && document.documentElement.requestFullscreen) document.documentElement.requestFullscreen().catch(function () {});
  });
  document.getElementById('presentation').addEventListener('click', function () {
    if (!document.fullscreenElement && document.documentElement.requestFullscreen)
      document.documentElement.requestFullscreen().catch(function () {});
    move(1);
  });
  show();
})();
</script>)";

// The ordinal sits in .pos. The anglers sit on a second line nested inside .team. The figure is
// the points, followed by the tour result when the rules rank by one, e.g. "12.5 points · 3".
std::string PlaceItem(const TPrizePlace& place) {
    const std::string anglers = AnglerNames(place);
    std::string figure = place.Points + " points";
    if (!place.Result.empty()) figure += " · " + place.Result;
    // The anglers span is left out entirely when the place has none, so no empty second line is
    // drawn under the team.
    return "<li class=\"place\" data-place=\"" + std::to_string(place.Place) +
           "\"><span class=\"pos\">" + OrdinalPlace(place.Place) + "</span><span class=\"team\">" +
           EscapeHTML(place.Team) +
           (anglers.empty() ? "" : "<span class=\"anglers\">" + EscapeHTML(anglers) + "</span>") +
           "</span><span class=\"figure\">" + EscapeHTML(figure) + "</span></li>";
}

// The section starts hidden so nothing shows before the script's first step.
std::string CategorySection(const TPrizeCategory& category) {
    std::string items;
    for (const auto& place : category.Places)
        items += PlaceItem(place);
    return "<section class=\"category\" hidden><h2>" + EscapeHTML(category.Name) +
           "</h2><ol class=\"places\">" + items + "</ol></section>";
}

} // namespace

std::string PresentationPage(const TCompRec& record, const std::vector<TPrizeCategory>& standings,
                             const std::string& sponsorsBanner) {
    std::string sections;
    // Empty categories are skipped because each would still cost the presenter a title step with
    // nothing under it.
    for (const auto& category : standings)
        if (!category.Places.empty()) sections += CategorySection(category);
    // This fallback section has no places, so the script builds exactly one step for it (shown 0)
    // and the counter reads "1 / 1".
    if (sections.empty())
        sections = "<section class=\"category\"><h2>No team has scored yet.</h2></section>";
    // The script comes after the presentation div so its queries find every section already
    // parsed. The sponsors' banner is inserted as markup, unescaped, while the competition name is
    // escaped in both the title and the heading.
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
           "content=\"width=device-width, initial-scale=1\"><title>" +
           EscapeHTML(record.CompName) + "</title>" + PresentationStyle +
           "</head><body><div id=\"presentation\" tabindex=\"0\"><h1 id=\"compname\">" +
           EscapeHTML(record.CompName) + "</h1>" + sections +
           "<div id=\"stepinfo\"></div><footer id=\"sponsors\">" + sponsorsBanner +
           "</footer></div>" + PresentationScript + "</body></html>";
}

} // namespace ws
