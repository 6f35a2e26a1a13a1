/*
 * Supplies the fixed texts of the information pages: the sponsor photo banner, a default list of
 * rules, the help page, per-topic help texts and the weather widget. Help texts come in layers. A
 * file in the help directory wins unless it holds only the "Sorry" line. Next comes the built-in
 * text from DefaultHelpText, and last the "Sorry" line itself. HelpText may create that
 * placeholder file, and HoldsOnlyNoHelpLine later treats it as no file, so a placeholder never
 * hides a built-in text.
 */
#include "competition/info_texts.h"

#include "competition/help_texts.h"
#include "support/event_log.h"
#include "support/file_utils.h"
#include "support/station_paths.h"
#include "support/text_utils.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>
#include <vector>

namespace ws {
namespace {

// The placeholder line, written to new help files and returned when no text exists.
// HoldsOnlyNoHelpLine matches it after stripping the <tl> tags and whitespace, so its trailing
// space does not matter.
const char* const NoHelpLine = "<tl>Sorry no help on this yet </tl>";

// DefaultRules turns each item into one <li>, in this order.
const char* const RuleItems[] = {
    "Only officially registered and paid up competitors will be allowed to enter the "
    "competition. ",
    "Every competitor signs the indemnity form before the start of the competition.",
    "Competitors fish at their own risk; the organisers accept no liability for loss, damage or "
    "injury.",
    "Every boat carries a working life jacket for each person on board, and life jackets are "
    "worn while the main engine is running.",
    "Every boat carries a valid certificate of fitness and the safety equipment its category "
    "requires.",
    "The kill switch is attached to the driver whenever the main engine is running.",
    "Every boat has a working, aerated live well large enough to keep a full bag alive.",
    "No boat leaves the launch area before the official start signal.",
    "Only artificial lures may be used; no live or dead bait, scents on bait or chumming.",
    "Only one rod may be used at a time; other rods may be rigged but stay in the boat.",
    "Fish must be caught by casting or trolling with a rod and reel held in the hand.",
    "Juniors are anglers under 18 on the 1st July of the year of the competition.",
    "Juniors fish with an adult partner who holds the boat's skipper licence.",
    "Fish must be at least 30cm long, measured from the closed mouth to the tip of the tail.",
    "Undersized fish must be released immediately and may not be brought to the scale.",
    "Only the species listed for the competition count; all others must be released.",
    "The bag limit is the number of fish per team per day set in the tournament rules.",
    "Fish must be brought to the scale alive in a weigh bag with water.",
    "Every weighed fish is tested for life in the release tank; dead fish earn the dead-fish "
    "points of the rules.",
    "Fish may not be culled once the bag limit is reached, unless the rules allow it.",
    "Teams must be back at the weigh-in point before the end of the fishing period.",
    "Late teams are penalised by the penalty points of the rules for every minute late.",
    "A team more than 15 minutes late forfeits its catch for the day.",
    "Teams stay at least 50 metres away from another anchored boat unless invited closer.",
    "No fishing is allowed within 50 metres of the launch area or of marked swimming areas.",
    "No alcohol may be consumed on the water during the competition.",
    "Competitors may not receive fish, lures or help from anyone outside their team.",
    "Pre-fishing is not allowed in the 48 hours before the competition.",
    "Boats obey the speed limits and navigation rules of the waterway at all times.",
    "A team whose boat breaks down may be towed back; its catch still counts.",
    "Anglers keep their fishing spot clean and take all litter back to shore.",
    "Ties are decided by the next biggest fish, then by the flip of a coin.",
    "Objections must be made in writing within 30 minutes after the fishing period.",
    "Objections are heard by the competition executive committee before the prize giving.",
    "A competitor who breaks a rule may be disqualified by the competition executive "
    "committee.",
    "If any doubt exists regarding any angling rules or regulations or their interpretation, "
    "this will be decided by the competition executive committee and their decision will be "
    "final."};

// A heading and body of the built-in help page. Both are inserted without escaping, so a body may
// carry markup such as <br>.
struct THelpSection {
    const char* Title;
    const char* Body;
};

// HelpPage shows these in order when no language .help file can be read.
const THelpSection HelpSections[] = {
    {"Tallyfin - Weigh station Software",
     "The weigh station runs on this computer and serves every page to browsers on the local "
     "network. Some features (competitions, weighing and discards) work only from a browser on "
     "the station's own computer."},
    {"Steps to follow to get a competition going.",
     "1. Open Competitions and press New Competition (or import a tournament).<br>2. Enter the "
     "species and their points, then the teams and their anglers.<br>3. Select the competition "
     "so it becomes the current one.<br>4. Weigh fish."},
    {"Format for Teams and Species",
     "Team and species names must not contain commas. A CSV file of teams has a header row "
     "with the columns name, tag, category, division and one or more angler columns."},
    {"Announcement", "Announcements are shown on the announcements page, which reloads every "
                     "minute. Any text including HTML markup may be used."},
    {"Rules and Regulations:?", "The competition rules are shown with the competition "
                                "information on the rules page."},
    {"Organisers", "The organisers text is shown on the organisers page."},
    {"Sponsors", "The sponsors text is shown on the sponsors page; the photo banner shows the "
                 "pictures html/image-1.jpg to html/image-6.jpg."},
    {"Tallyfin Comments", "Comments are for the tallyfin and tournament directors only and are "
                          "not shown on public pages."},
    {"Weigh station fields", "The weigh station asks only for the values the scoring rules use: "
                             "fish, dead and short fish, weight, length and penalty units."},
    {"Restricted Access to local PC", "Competitions, the weigh station and discards can only be "
                                      "used from the station's own computer."},
    {"Automatic Screen Refresh times",
     "Results pages on other devices reload every minute (reload the page to see a weigh-in "
     "at once); dashboards and the last at the scale follow within a few seconds; the clock "
     "every second; rules and organisers every 5 minutes, announcements every minute."},
    {"Deleting a competition", "Deleted and completed competitions are zipped into the backup "
                               "directory. The Backups page lists them, opens a completed one "
                               "read-only and restores one."},
    {"Current result reports", "The results menu lists every report of the current "
                               "competition; reports are rebuilt after every weigh-in."},
    {"Uploading a database to Tallyfin net", "Complete a competition to send its final results "
                                             "and database to Tallyfin Net."},
    {"Default Settings - For the technical amongst us",
     "The web port and auto-scroll are set in the settings file beside the program:<br>"
     "[SETTINGS]<br>PORT=1080<br>AUTOSCROLL=0<br><br>Restart the program after a change."},
    {"Test Connection with Tallyfin Net", "The main window shows whether Tallyfin Net can be "
                                          "reached; it checks every five minutes."},
    {"Category vs Division in teams",
     "A category groups teams by kind (juniors, ladies); a division groups them by region and "
     "is shown as a flag."}};

// Topic and language names go into file paths, so only letters, digits, '_' and '-', up to 64
// characters, are accepted; separators and dots cannot appear. isalnum gets an unsigned char so
// bytes above 127 are passed in its valid range.
bool IsPlainTopic(const std::string& topic) {
    return !topic.empty() && topic.size() <= 64 &&
           std::all_of(topic.begin(), topic.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-'; });
}

} // namespace

// Builds the banner as lines joined with CRLF. The first img, image-1, carries the class "first".
std::string PhotoBanner() {
    std::vector<std::string> lines{"<div id=\"container\">", "<div class=\"photobanner\">",
                                   "<img class=\"first\" src=\"html/image-1.jpg\" alt=\"\" />"};
    // After image-6 the sequence starts over at image-1, giving ten img tags in all.
    const int images[] = {2, 3, 4, 5, 6, 1, 2, 3, 4};
    for (int n : images)
        lines.push_back("\t    \t<img src=\"html/image-" + std::to_string(n) +
                        ".jpg\" alt=\"\" />");
    lines.push_back("\t</div>");
    lines.push_back("</div>");
    std::string text;
    for (const auto& line : lines)
        text += line + "\r\n";
    return text;
}

std::string DefaultRules() {
    std::string html = "<ol>";
    for (const char* item : RuleItems)
        html += std::string("<li>") + item + "</li>";
    return html + "</ol>";
}

// Example: "  <tl>Sorry no help on this yet </tl>\r\n" is trimmed, loses both tags, is trimmed
// again and matches. Any other word in the file makes it a real help text.
bool HoldsOnlyNoHelpLine(const std::string& content) {
    std::string text = Trim(content);
    // Each inner loop removes every occurrence of the tag, searching again from the start after
    // each erase.
    for (const char* marker : {"<tl>", "</tl>"})
        for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker))
            text.erase(at, std::string(marker).size());
    return Trim(text) == "Sorry no help on this yet";
}

std::string HelpText(const std::string& topic, bool mayCreate) {
    // A topic that fails the plain-word rule never touches the file system.
    if (!IsPlainTopic(topic)) return NoHelpLine;
    std::string file = StationPaths()->Help() + topic + ".txt";
    std::string content;
    // hasFile records whether the file could be read, so an existing placeholder is never written
    // over below.
    bool hasFile = ReadFileText(file, content);
    if (hasFile && !HoldsOnlyNoHelpLine(content)) {
        std::istringstream lines(content);
        std::string joined;
        // Lines are rejoined with CRLF after dropping a trailing CR, so a file saved with either
        // line ending gives the same text, with no line break after the last line.
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            joined += (joined.empty() ? "" : "\r\n") + line;
        }
        return joined;
    }
    std::string builtIn = DefaultHelpText(topic);
    if (!builtIn.empty()) return builtIn;
    // Only the station itself leaves a file for an author to fill in: a device on the network
    // must not be able to create files.
    if (!hasFile && mayCreate) {
        std::error_code error;
        // A failure to create the directory is not checked here; the write below then fails, and
        // that failure is logged as a warning while the reader still gets the "Sorry" line.
        std::filesystem::create_directories(StationPaths()->Help(), error);
        if (TResult written = WriteFileText(file, std::string(NoHelpLine) + "\r\n"); !written)
            LogEvent(TEventLevel::Warning, "Help: " + written.Message);
    }
    // Also reached when the file exists but holds only the placeholder and the topic has no
    // built-in text.
    return NoHelpLine;
}

// A readable html/<language>.help file is returned as it stands. A non-plain or unreadable
// language falls back to the built-in sections.
std::string HelpPage(const std::string& language) {
    std::string content;
    if (IsPlainTopic(language) &&
        ReadFileText(StationPaths()->Html() + language + ".help", content))
        return content;
    std::string html;
    for (const auto& section : HelpSections)
        html += std::string("<div class=\"topheader\">") + section.Title + "</div><blockquote>" +
                section.Body + "</blockquote>";
    return html;
}

// The location, Celsius unit and layout are fixed by the data attributes, and the page loads the
// provider's script from the internet.
std::string WeatherWidget() {
    // The provider's loader fills the anchor; without internet the link text stays visible.
    return "<center><p><tl>The forecast needs an internet connection.</tl></p>"
           "<a href=\"https://www.accuweather.com/en/za/johannesburg/305448/weather-forecast/"
           "305448\" class=\"aw-widget-legal\"></a>"
           "<!--By accessing and/or using this code snippet, you agree to AccuWeather's terms and "
           "conditions (in English) which can be found at "
           "https://www.accuweather.com/en/free-weather-widgets/terms and AccuWeather's Privacy "
           "Statement (in English) which can be found at "
           "https://www.accuweather.com/en/privacy.-->"
           "<div id=\"awtd1\" class=\"aw-widget-36hour\" data-locationkey=\"305448\" "
           "data-unit=\"c\" data-language=\"en-us\" data-useip=\"false\" data-uid=\"awtd1\" "
           "data-editlocation=\"true\" data-lifestyle=\"fishing\"></div>"
           "<script type=\"text/javascript\" "
           "src=\"https://oap.accuweather.com/launch.js\"></script>"
           "</center>";
}

} // namespace ws
