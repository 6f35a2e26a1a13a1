/*
 * Builds the HTML of the competition's information pages (announcements, rules, organisers,
 * sponsors), the weather and help sections, and the picture and video pages, each wrapped in
 * SectionBox. The text pages read the current competition and fall back to a note when its text is
 * blank; the local flag decides whether notes add edit links and folder paths. PicturesPage scans
 * the pictures folder, shuffles the list and publishes it in a shared snapshot. PictureAnswer,
 * which the page's polling script reaches through "getapicture", picks from whichever list
 * PicturesPage published last.
 */
#include "competition/info_pages.h"

#include "competition/comp_info_html.h"
#include "competition/current_competition.h"
#include "competition/info_texts.h"
#include "competition/limits.h"
#include "competition/teams.h"
#include "html/html_text.h"
#include "html/layout_pieces.h"
#include "support/snapshot.h"
#include "support/station_paths.h"
#include "support/text_utils.h"
#include "support/url_coding.h"

#include <filesystem>
#include <memory>
#include <random>
#include <vector>

namespace fs = std::filesystem;

namespace ws {
namespace {

using TPictureList = std::vector<std::string>;

// The list the pictures page made last, in its shuffled order.
TSnapshot<TPictureList>& Pictures() {
    // One snapshot for the whole process, created on the first call and shared between the page
    // build that publishes a list and the answers that read it.
    static TSnapshot<TPictureList> pictures;
    return pictures;
}

std::mt19937& Random() {
    // Each thread gets its own generator, seeded once from random_device, so shuffling and picking
    // never share generator state across threads.
    thread_local std::mt19937 generator{std::random_device{}()};
    return generator;
}

// Files below directory whose extension (as written) occurs in the list, relative to the base
// directory with "/" separators.
std::vector<std::string> MediaFiles(const std::string& directory, const std::string& extensions) {
    // An error when opening the folder leaves the list empty, so a missing folder gives no files
    // rather than a failure.
    std::vector<std::string> files;
    std::error_code error;
    const fs::path base = StationPaths()->Base;
    for (fs::recursive_directory_iterator it(directory, error), end; !error && it != end;
         it.increment(error)) {
        std::string extension = it->path().extension().string();
        if (extension.empty() || !it->is_regular_file(error)) continue;
        // The test is a plain substring search in the list: ".jpg" is found in
        // ".png;.gif;.jpg;.bmp", and case must match, so ".JPG" is left out. Files without an
        // extension are skipped before this test.
        if (extensions.find(extension) == std::string::npos) continue;
        // The relative, forward-slash path is what ends up in the src attributes of the picture
        // and video pages.
        files.push_back(it->path().lexically_relative(base).generic_string());
    }
    return files;
}

enum class TInfoText { Announcements, Rules, Organisers, Sponsors };

const char* EmptyNote(TInfoText kind) {
    switch (kind) {
    case TInfoText::Announcements:
        return "<tl>No announcements yet. Notices of the organisers (weigh-in times, changes, "
               "the prize giving) appear here.</tl>";
    case TInfoText::Rules:
        return "<tl>No rules have been entered yet. The competition rules for the anglers "
               "appear here.</tl>";
    case TInfoText::Organisers:
        return "<tl>No organisers have been entered yet. The club or officials running the "
               "competition and how to reach them appear here.</tl>";
    case TInfoText::Sponsors:
        return "<tl>No sponsors have been entered yet. The sponsors of the competition, with "
               "their names and pictures, appear here.</tl>";
    }
    // Reached only for a value outside the four enumerators.
    return "";
}

// Where the station's operator enters the text; rules and organisers of a competition from the
// online service come from its tournament.
std::string EditLink(const TCurrentCompetition& current, TInfoText kind) {
    // When IsLocalCompetition is false for the tournament link, rules and organisers are not
    // edited here, but announcements and sponsors still get the edit link.
    bool fromService = !IsLocalCompetition(current.CompInfo.TourLink);
    if (fromService && (kind == TInfoText::Rules || kind == TInfoText::Organisers))
        return "<p><tl>They come from the tournament on the online service: use Sync on the "
               "competition list to bring them.</tl> <a href=\"selectcomp\"><tl>Competitions</tl>"
               "</a></p>";
    // The competition file is URL-encoded into the changecomp query, followed by a '|'.
    return "<p><a class=\"editlink\" href=\"changecomp?" + UrlEncode(current.CompFile) +
           "|\"><tl>Edit this text</tl></a></p>";
}

// The text, or when it is empty a note saying what belongs here and, for the station itself,
// where to enter it.
std::string TextOrEmptyNote(const TCurrentCompetition& current, const std::string& text,
                            TInfoText kind, bool local) {
    // A text of only whitespace counts as empty. An empty CompFile means no competition is
    // selected, and that note takes precedence over the kind's own note.
    if (!Trim(text).empty()) return text;
    if (current.CompFile.empty())
        return std::string("<p class=\"emptynote\"><tl>No competition is selected.</tl></p>") +
               (local ? "<p><a class=\"editlink\" href=\"selectcomp\"><tl>Competitions</tl></a></p>"
                      : "");
    return std::string("<p class=\"emptynote\">") + EmptyNote(kind) + "</p>" +
           (local ? EditLink(current, kind) : "");
}

} // namespace

// Only this page adds an automatic reload, every AnnouncementsRefreshSeconds (60), so new notices
// reach readers without a manual reload.
std::string AnnouncementsPage(bool local) {
    auto current = CurrentCompetition();
    return SectionBox("Announcements", TextOrEmptyNote(*current, current->CompInfo.Announcements,
                                                       TInfoText::Announcements, local)) +
           AutoRefresh(competition_limits::AnnouncementsRefreshSeconds, true);
}

std::string RulesPage(bool local) {
    auto current = CurrentCompetition();
    // The competition information section sits above the rules text, both inside one outer box.
    return SectionBox("Competition Rules",
                      CompetitionInfoSection(current->CompInfo) +
                          SectionBox("Rules", TextOrEmptyNote(*current, current->CompInfo.Rules,
                                                              TInfoText::Rules, local)));
}

std::string OrganisersPage(bool local) {
    auto current = CurrentCompetition();
    return SectionBox("Organisers", TextOrEmptyNote(*current, current->CompInfo.Organisors,
                                                    TInfoText::Organisers, local));
}

std::string SponsorsPage(bool local) {
    auto current = CurrentCompetition();
    return SectionBox("Sponsors", TextOrEmptyNote(*current, current->CompInfo.Sponsors,
                                                  TInfoText::Sponsors, local));
}

std::string WeatherPage() {
    return SectionBox("Weather", WeatherWidget());
}

std::string HelpPageSection(const std::string& language) {
    // An empty language falls back to ENGLISH_ZA, whose .help file HelpPage looks for before using
    // the built-in English sections.
    return SectionBox("Help", HelpPage(language.empty() ? "ENGLISH_ZA" : language));
}

std::string PicturesPage(bool local) {
    // The list is rebuilt on each visit, so pictures added to the folder appear the next time this
    // page is opened.
    const std::string folder = StationPaths()->Pictures();
    TPictureList list = MediaFiles(folder, ".png;.gif;.jpg;.bmp");
    // The folder path is shown only to the local station, and only when no picture was found.
    const std::string note =
        local && list.empty()
            ? "<p class=\"emptynote\" id=\"picturefolder\"><tl>No pictures yet. Put pictures "
              "(.jpg, .png, .gif or .bmp files, also in folders of their own) into this folder "
              "of the station, then open this page again:</tl> <code>" +
                  EscapeHTML(folder) + "</code></p>\r\n"
            : std::string();
    // Fisher–Yates shuffle from the front: position i swaps with a random position from i to the
    // end. With 3 pictures, i=0 picks from 0..2, i=1 from 1..2, and the last stays. Writing i + 1
    // < size also keeps an empty list from reaching size() - 1.
    for (std::size_t i = 0; i + 1 < list.size(); ++i) {
        std::uniform_int_distribution<std::size_t> pick(i, list.size() - 1);
        std::swap(list[i], list[pick(Random())]);
    }
    // Publishing replaces the list that every later PictureAnswer call reads.
    Pictures().Publish(std::move(list));
    // The script fetches a picture once at page load and then every PictureSeconds (10) seconds; a
    // 401 answer stops the timer.
    std::string script = "<div id=\"pictures\"></div>\r\n\r\n<script>\r\n"
                         "function getnextpicture() {\r\n"
                         "   $.ajax({\r\n"
                         "     type       : \"GET\",\r\n"
                         "     url        : \"getapicture?\",\r\n"
                         "     async\t    : true, // This must be true in this instance\r\n"
                         "     success    : function( data )  { $(\"#pictures\").html(data) },\r\n"
                         "     statusCode : { 401: function() { cleartimer(picturetimer); }}\r\n"
                         "  });\r\n"
                         "};\r\n\r\n"
                         "$(document).ready(function() { picturetimer  = setInterval(function () { "
                         "getnextpicture(); }, " +
                         std::to_string(competition_limits::PictureSeconds) +
                         " * 1000); getnextpicture(); });\r\n"
                         "</script>\r\n";
    return SectionBox("Pictures", note + script);
}

std::string PictureAnswer() {
    auto list = Pictures().Get();
    // This text goes into the same div in place of an image tag.
    if (list->empty()) return "Sorry no pictures loaded";
    // Each answer picks at random rather than stepping through the shuffled order, so one picture
    // can appear twice in a row.
    std::uniform_int_distribution<std::size_t> pick(0, list->size() - 1);
    return "<img id=\"pictureimage\"  src=\"" + EscapeHTML((*list)[pick(Random())]) + "\" />";
}

std::string VideoListPage(bool local) {
    std::string html;
    // Each video links to showvideo with its relative path, while only the file name is shown as
    // the title.
    for (const auto& video : MediaFiles(StationPaths()->Videos(), ".mp4;.ogg"))
        html += "<h2><a href=\"showvideo?src=" + EscapeHTML(video) + "&\">" +
                EscapeHTML(fs::path(video).filename().string()) + "</a></h2>";
    if (html.empty()) {
        html = "<p class=\"emptynote\"><tl>No videos yet. Videos (.mp4 or .ogg files) placed "
               "in the videos folder of the station appear here.</tl></p>";
        if (local)
            html += "<p><tl>The videos folder of this station</tl>: <code>" +
                    EscapeHTML(StationPaths()->Videos()) + "</code></p>";
    }
    return SectionBox("Videos", html);
}

std::string VideoPage(const std::string& source) {
    // The source is decoded once and escaped, then used in both source tags and as the caption;
    // the browser plays whichever type it supports.
    std::string src = EscapeHTML(PercentDecode(source));
    return SectionBox("Video", "<center><video width=\"1062\" height=\"600\" controls autoplay>"
                               "\r\n  <source src=\"" +
                                   src + "\" type=\"video/mp4\">\r\n  <source src=\"" + src +
                                   "\" type=\"video/ogg\">\r\n  Your browser does not support "
                                   "HTML5 video.\r\n</video><h3>" +
                                   src + "</h3></center>");
}

} // namespace ws
