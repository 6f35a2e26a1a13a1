/*
 * Small HTML builders for page layout. They provide a titled fieldset, an optional self-reload
 * script, an optional upward-scrolling marquee wrapper and a help dialog whose title and text
 * elements start empty.
 */
#include "html/layout_pieces.h"

#include "support/text_utils.h"

namespace ws {

std::string SectionBox(const std::string& title, const std::string& content) {
    return "<fieldset><legend><tl>" + title + "</tl></legend>" + content + "</fieldset>";
}

std::string AutoRefresh(int seconds, bool enabled) {
    if (!enabled) return "";
    // The seconds become milliseconds for setInterval, so 30 gives 30000, and each tick reloads
    // the page's own URL.
    return JoinCrLf({"<script>", "function autoRefresh()", "{",
                     "\twindow.location = window.location.href;", "}",
                     " setInterval(\"autoRefresh()\", " + std::to_string(seconds * 1000) + ");",
                     "</script>"});
}

std::string Marquee(bool scroll, int scrollDelay, const std::string& content) {
    // With scrolling off, the content comes back unwrapped.
    if (!scroll) return content;
    return "<marquee class=\"myscroll\" direction=\"up\" scrolldelay=\"" +
           std::to_string(scrollDelay) + "\">" + content + "</marquee>";
}

std::string HelpDialog() {
    return JoinCrLf({"<dialog id=\"helpdialog\">",
                     "   <H1>Help </tl><span id=\"helptitle\"></span></H1>",
                     "      <div id=\"helptext\"></div>",
                     "   <right><button id=\"helpexit\" "
                     "onclick=\"helpdialog.style.display='none';\">(X)</button></right>",
                     "</dialog>"});
}

} // namespace ws
