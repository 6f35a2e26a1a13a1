/*
 * Holds the built-in help for each topic key and renders one topic on request. The texts sit in a
 * constant table of key, title and body. DefaultHelpText scans the table for an exact key match
 * and returns the title as a heading marked for translation, followed by the body. An unknown
 * topic yields an empty string, so callers can tell a missing topic from a found one.
 */
#include "competition/help_texts.h"

namespace ws {
namespace {

// One help entry; all three members point at string literals with static storage, so plain
// pointers need no ownership.
struct THelpTopic {
    // The key matched exactly and with case against the requested topic, for example "teamhelp".
    const char* Topic;
    // Placed between translation marks inside the heading without escaping, so it must already be
    // valid HTML text.
    const char* Title;
    // Inserted unchanged after the heading, so the caller receives it exactly as written in the
    // table.
    const char* Body;
};

// Each body is HTML; its phrases are marked for translation like the rest of a page.
const THelpTopic Topics[] = {
    {"setuphelp", "Setting up the station",
     "<p><tl>The station is this computer: it serves every page to browsers on this computer "
     "and on the venue network. Pages that change a competition (competitions, weigh-in, "
     "discards, translations) open only in a browser on this computer; tablets may weigh in "
     "when the settings allow several devices.</tl></p>"
     "<p><tl>Other devices open the address of this computer with the port of the settings "
     "(1080 unless changed), for example http://192.168.1.10:1080/results. Connect a scale to "
     "a serial port and a receipt printer in the setup dialog; restart the station after "
     "changing the settings.</tl></p>"
     "<p><tl>Public screens: put the results, dashboard or scale pages on a browser in full "
     "screen; they refresh by themselves.</tl></p>"},
    {"complisthelp", "Competitions",
     "<p><tl>Each competition is one file on this computer. New Competition makes one here, "
     "Import a Tournament Archive makes one from a file of the online service, Sync brings the "
     "latest tournament details when you are logged in.</tl></p>"
     "<ul><li><tl>Edit: date, times, venue and the texts shown on the information pages.</tl>"
     "</li><li><tl>Teams: the teams and their anglers.</tl></li><li><tl>Select: makes it the "
     "competition that is weighed in and shown on every screen.</tl></li><li><tl>Update "
     "Online: sends the results to the online service now.</tl></li><li><tl>Complete: when the "
     "results are checked and final; the competition is archived in the backup folder with its "
     "audit trail.</tl></li><li><tl>Delete: for test competitions; the file is zipped into the "
     "backup folder and can be restored from there.</tl></li></ul>"},
    {"compnamehelp", "Competition name",
     "<p><tl>The name shown in the page header and on every results page. A competition made "
     "on this station keeps the name it was created with; one from the online service takes "
     "its name from the tournament.</tl></p>"},
    {"countryhelp", "Country",
     "<p><tl>The country of the venue, used by the online service to list the results. It is "
     "set when the competition is created.</tl></p>"},
    {"announcementshelp", "Announcements",
     "<p><tl>Notices for anglers and spectators: weigh-in times, changes, prize giving. They "
     "appear on the Announcements page, which reloads every minute on public screens. Plain "
     "text or simple formatting (bold, lists, links) may be used.</tl></p>"},
    {"sponsorshelp", "Sponsors",
     "<p><tl>Thank the sponsors: names, links and pictures. Pictures placed in the html folder "
     "of the station can be shown, for example html/image-1.jpg.</tl></p>"},
    {"commentshelp", "Tallyfin Comments",
     "<p><tl>Notes for the organisers and tournament directors only. They are not shown on "
     "any public page.</tl></p>"},
    {"ruleshelp", "Rules",
     "<p><tl>The competition rules as the anglers should read them on the Rules page. For a "
     "competition from the online service they come from the tournament and a Sync replaces "
     "them. The scoring itself (points, bag size, formula) is set under Scoring Rules.</tl></p>"},
    {"organisershelp", "Organisers",
     "<p><tl>Who runs the competition and how to reach them: club, officials, phone numbers. "
     "Shown on the Organisers page. A Sync replaces them for a competition from the online "
     "service.</tl></p>"},
    {"teamhelp", "Teams and the CSV format",
     "<p><tl>Each row is one team: its name, tag number (the number on the team's weigh bag or "
     "boat), category and division. Anglers are written after the name, separated by commas. "
     "A team that has weighed in cannot be deleted.</tl></p>"
     "<p><tl>A CSV file for Import teams has a header row and one team per line:</tl></p>"
     "<pre>name,tag,category,division,angler1,angler2\nHooked,11,Open,North,Ann,Bob</pre>"
     "<p><tl>Only the name column is required; commas or semicolons separate the columns, and "
     "names may be put in double quotes.</tl></p>"},
    {"stationhelp", "Weighing in",
     "<ol><li><tl>Type the tag number or pick the team; its totals appear on the right.</tl>"
     "</li><li><tl>Pick the species and enter the number of fish and the other values the "
     "rules ask for.</tl></li><li><tl>Read the weight from the scale (it fills in by itself "
     "when a scale is connected) or type it.</tl></li><li><tl>Submit: the catch is stored, "
     "the results and screens follow and a receipt is printed.</tl></li></ol>"
     "<p><tl>Bag Limit! flashes when the team would go over the bag size of the day. Discard "
     "takes the last weigh-in of the station out of the results, whichever team is selected; "
     "the question names it. Use Discard Mistakes for older weigh-ins.</tl></p>"},
    {"discardhelp", "Discards",
     "<p><tl>A discarded weigh-in stays in the list but no longer counts in any result. "
     "Discard and Restore ask before they change anything and name the weigh-in. Every "
     "discard and restore is written to the audit trail with the time and the device.</tl></p>"},
    {"resultsscreenshelp", "Results screens",
     "<p><tl>All Results shows the standings with a menu of the other reports; Dashboard and "
     "Mini Dashboard fit one big screen; Scale Full and Scale Mini show the catch on the "
     "scale. Screens update themselves after every weigh-in.</tl></p>"
     "<p><tl>Each report can be copied (Copy to Clipboard), downloaded as a CSV file for a "
     "spreadsheet, or printed from the browser.</tl></p>"},
    {"dayshelp", "Days of a competition",
     "<p><tl>Province and Venue are required, as are the fields marked *. The date is the "
     "first day of the competition. Every weigh-in is stamped with the weigh-in date of the "
     "station, which follows the calendar: on day 2 it is day 2 by itself. To weigh in for "
     "another day (a late weigh-in after midnight, or day 2 entered on the evening of day 1), "
     "set the weigh-in date in the window or on the Setup page; a date set by hand is kept "
     "through a restart of the station on the same day and is shown in the status lines. A "
     "new day starts with the calendar again.</tl></p>"
     "<p><tl>Results show each day and the total; the bag limit counts per day.</tl></p>"},
    {"tagshelp", "Tags",
     "<p><tl>A tag is the number on a team's weigh bag or boat. At the scale typing the tag "
     "picks the team, so each team needs its own tag. The tag filter of the settings limits "
     "the teams a station offers (for example Zone A*).</tl></p>"},
    {"baglimithelp", "Bag limit",
     "<p><tl>Bag size is the most fish a team may bring to the scale in one day. The weigh "
     "station flashes Bag Limit! when a weigh-in would take the team over it; the rules of "
     "the competition decide what counts. 0 means no limit.</tl></p>"},
    {"formulahelp", "Scoring formula",
     "<p><tl>The formula gives the points of one weigh-in. It may use the values of the "
     "weigh-in: numfish, numshort, numdead, numpenalty (counts), valweight, vallen, valline "
     "(measures), and the points of the rules: pntspecies (of the species), pntweight, pntlen, "
     "pntshort, pntdead, pntpenalty. Use + - * / and brackets, or the words plus, minus, times "
     "and divide. The line under the formula checks it as you type.</tl></p>"
     "<p><tl>Example</tl>: <code>numfish * 10 + valweight * pntweight</code></p>"},
    {"translationhelp", "Translation",
     "<p><tl>Every phrase of the pages can be translated. The translation editor (menu "
     "Manage, Translations) lists the phrases of a language file; type the translation next "
     "to each phrase and save. A phrase left empty is shown in English. Readers choose their "
     "language with the selector in the page header.</tl></p>"},
};

} // namespace

// A linear scan over the small fixed table, where the first entry with the key wins. Example:
// "teamhelp" gives <h2 class="helptopic"><tl>Teams and the CSV format</tl></h2> followed by that
// entry's body.
std::string DefaultHelpText(const std::string& topic) {
    // Comparing std::string with const char* compares content, not pointers.
    for (const auto& entry : Topics)
        if (topic == entry.Topic)
            return std::string("<h2 class=\"helptopic\"><tl>") + entry.Title + "</tl></h2>" +
                   entry.Body;
    // Empty when no entry has the key; this empty string is the not-found signal.
    return "";
}

} // namespace ws
