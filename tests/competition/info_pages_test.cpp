/*
 * Checks the help, picture, text and video pages served to the station and to devices. Help comes
 * from text files in the help directory, from built-in texts and from a language help file. The
 * tests write files into the temporary station directory with dir.Write and call handlers through
 * Call, or directly through CompetitionDataRoutes. Several pages take a flag saying whether the
 * station itself is asking, which decides whether local paths and edit links appear.
 */
#include "competition/comp_info.h"
#include "competition/comp_pages.h"
#include "competition/help_texts.h"
#include "competition/info_pages.h"
#include "competition/info_texts.h"
#include "competition/teams.h"
#include "station_fixture.h"

namespace ws {
namespace {

using testkit::Has;
using testkit::StationTest;

using InfoPages = StationTest;

// An unknown topic asked from a station page leaves a help file to fill in. Once filled, its text
// is returned without the trailing CR LF.
TEST_F(InfoPages, AHelpTopicIsCreatedOnceAndThenReadBack) {
    TPageRequest request;
    request.Params = {"nosuchtopic"};
    request.FromStationPage = true; // a help file is made only for the station's own pages
    EXPECT_EQ(Call("gethelp", request, true), "<tl>Sorry no help on this yet </tl>");
    ASSERT_TRUE(std::filesystem::exists(StationPaths()->Help() + "nosuchtopic.txt"));
    dir.Write("help/nosuchtopic.txt", "The name\r\ncomes from the tournament\r\n");
    EXPECT_EQ(Call("gethelp", request, true), "The name\r\ncomes from the tournament");

    // A request naming no topic gets its own answer, distinct from an unknown topic.
    EXPECT_EQ(Call("gethelp", TPageRequest{}, true), "<tl>No Help on this</tl>");
    // Encoded or plain parent steps in the topic are answered as an unknown topic, and no file
    // appears outside the help directory.
    request.Params = {"..%2F..%2Fetc%2Fpasswd"};
    EXPECT_EQ(Call("gethelp", request, true), "<tl>Sorry no help on this yet </tl>");
    request.Params = {"../outside"};
    Call("gethelp", request, true);
    EXPECT_FALSE(std::filesystem::exists(dir.File("outside.txt")));
}

// Which text a topic gets: a file that says something wins; a missing file, or one holding only
// the "Sorry" line, falls back to the built-in text; only the station itself leaves a file.
TEST_F(InfoPages, HelpFilesOverrideTheBuiltInTextsUnlessTheyOnlySaySorry) {
    // DefaultHelpText gives the built-in text for a topic, or empty text when there is none.
    const std::string builtIn = DefaultHelpText("stationhelp");
    ASSERT_THAT(builtIn, HasSubstr("<h2 class=\"helptopic\"><tl>Weighing in</tl></h2>"));
    struct Case {
        const char* name;
        const char* topic;
        const char* file; // nullptr: no file
        bool local;
        std::string expected;
        bool fileAfter;
    } cases[] = {
        {"built-in, no file", "stationhelp", nullptr, true, builtIn, false},
        {"sorry file counts as absent", "stationhelp", "<tl>Sorry no help on this yet </tl>\r\n",
         true, builtIn, true},
        {"sorry file without markers", "stationhelp", "  Sorry no help on this yet\n", false,
         builtIn, true},
        {"own file wins", "stationhelp", "Our own words\r\n", false, "Our own words", true},
        {"unknown topic, station", "othertopic", nullptr, true,
         "<tl>Sorry no help on this yet </tl>", true},
        {"unknown topic, device", "othertopic", nullptr, false,
         "<tl>Sorry no help on this yet </tl>", false},
    };
    // Each case removes the help file first, so a file left by the previous case does not count.
    // The handler is found by name in the route table and called directly. local sets both IsLocal
    // and FromStationPage.
    for (const auto& c : cases) {
        std::string path = StationPaths()->Help() + c.topic + ".txt";
        std::filesystem::remove(path);
        if (c.file) dir.Write(std::string("help/") + c.topic + ".txt", c.file);
        TPageRequest request;
        request.Params = {c.topic};
        request.IsLocal = c.local;
        request.FromStationPage = c.local;
        request.Document = "gethelp";
        TPageResponse response;
        std::string answer;
        for (const auto& route : CompetitionDataRoutes())
            if (route.Name == "gethelp") answer = route.Handler(request, response);
        EXPECT_EQ(answer, c.expected) << c.name;
        // The station leaves a file for a topic without one, a device leaves none, and a file
        // already there stays.
        EXPECT_EQ(std::filesystem::exists(path), c.fileAfter) << c.name;
    }
}

// Every help marker the pages write has a built-in text.
TEST_F(InfoPages, EveryHelpMarkerOfThePagesHasABuiltInText) {
    std::string file = NewCompetition("Bass Cup");
    // With the link at -1, as for the local competition in the editor test, the pages show what a
    // locally run competition shows.
    Run(file, "UPDATE COMPETITION SET C_TOURNAMENT_LINK = -1");
    std::string pages = CompetitionListPage("") + CompetitionForm(file) + TeamEditPage(file);
    std::vector<std::string> markers;
    // Each marker is found by its help class, and its topic is the value of the next id attribute
    // after it.
    for (auto at = pages.find("class=\"help"); at != std::string::npos;
         at = pages.find("class=\"help", at + 1)) {
        auto id = pages.find("id=\"", at);
        markers.push_back(pages.substr(id + 4, pages.find('"', id + 4) - id - 4));
    }
    // Requiring at least ten markers keeps the check from passing on a scan that found nothing.
    EXPECT_GE(markers.size(), 10u);
    for (const auto& topic : markers)
        EXPECT_FALSE(DefaultHelpText(topic).empty()) << topic;
    // These two topics are checked by name as well.
    for (const char* topic : {"stationhelp", "discardhelp"})
        EXPECT_FALSE(DefaultHelpText(topic).empty()) << topic;
}

// A .help file for the language in the html directory replaces the built-in help page.
TEST_F(InfoPages, TheHelpPageOfALanguageFileWinsOverTheBuiltInText) {
    EXPECT_THAT(HelpPage("ENGLISH_ZA"), HasSubstr("Category vs Division in teams"));
    dir.Write("html/ENGLISH_ZA.help", "<p>Our own help</p>");
    TPageRequest request;
    request.Language = "ENGLISH_ZA";
    std::string page = Call("help", request);
    EXPECT_THAT(page, HasSubstr("<legend><tl>Help</tl></legend><p>Our own help</p>")) << page;
}

// The first call finds no pictures and sets the sorry answer. Later only day1/boat.jpg is picked:
// it keeps its subdirectory in the src, while notes.txt and the upper-case LOUD.JPG never come up.
TEST_F(InfoPages, PicturesBelowSubdirectoriesKeepTheirPathAndAnEmptyListSaysSo) {
    PicturesPage();
    EXPECT_EQ(PictureAnswer(), "Sorry no pictures loaded");
    dir.Write("pictures/day1/boat.jpg", "x");
    dir.Write("pictures/notes.txt", "x");
    dir.Write("pictures/LOUD.JPG", "x");
    std::string page = PicturesPage();
    EXPECT_THAT(page, HasSubstr("url        : \"getapicture?\""));
    // Five answers in a row give the same picture, the only one picked.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(PictureAnswer(), "<img id=\"pictureimage\"  src=\"pictures/day1/boat.jpg\" />");
}

// Only the station is shown the pictures folder, and only while it is empty; the device page never
// shows the base path.
TEST_F(InfoPages, OnlyTheStationIsToldWhichFolderThePicturesGoInAndOnlyWhileThereAreNone) {
    const std::string folder = "<code>" + StationPaths()->Pictures() + "</code>";
    EXPECT_THAT(PicturesPage(true), HasSubstr(folder));
    EXPECT_THAT(PicturesPage(false), Not(HasSubstr(StationPaths()->Base)));
    dir.Write("pictures/day1/boat.jpg", "x");
    std::string page = PicturesPage(true);
    EXPECT_THAT(page, Not(HasSubstr(folder))) << page;
    EXPECT_THAT(page, HasSubstr("getapicture?"));
}

// With nothing selected the sponsors page shows an empty note. Once a competition is published,
// its stored markup is shown as it is, with no empty note for the station.
TEST_F(InfoPages, TextPagesShowTheCurrentCompetitionOrAnEmptySection) {
    EXPECT_THAT(SponsorsPage(),
                HasSubstr("<legend><tl>Sponsors</tl></legend><p class=\"emptynote\"><tl>No "
                          "competition is selected.</tl></p></fieldset>"));
    std::string file = NewCompetition("Bass Cup");
    Run(file, "UPDATE COMPETITION SET C_SPONSORS = '<b>Rods</b>', C_RULES = 'No nets', "
              "C_ANNOUNCEMENTS = 'Weigh-in at 3'");
    PublishCurrentCompetition(TCurrentCompetition{file, GetCompInfo(file)});
    EXPECT_THAT(SponsorsPage(), HasSubstr("<b>Rods</b>"));
    EXPECT_THAT(SponsorsPage(true), Not(HasSubstr("emptynote")));
    std::string rules = RulesPage();
    // The rules text comes after the Competition Info heading.
    EXPECT_LT(rules.find("Competition Info"), rules.find("No nets"));
    std::string announcements = AnnouncementsPage();
    EXPECT_THAT(announcements, HasSubstr("Weigh-in at 3"));
    // The announcements page reloads itself every 60000 ms through setInterval.
    EXPECT_THAT(announcements, HasSubstr("setInterval(\"autoRefresh()\", 60000);"));
}

// An empty text says what belongs on the page; the station itself also gets the place to enter
// it: the competition form, or (rules and organisers from the online service) the list to Sync.
TEST_F(InfoPages, EmptyTextsSayWhatGoesThereAndTheStationGetsTheEditor) {
    // A new competition here gets its rules and organisers from the online service, so the station
    // is pointed to Sync for those two.
    std::string online = NewCompetition("Online Cup");
    PublishCurrentCompetition(TCurrentCompetition{online, GetCompInfo(online)});
    const std::string edit = "href=\"changecomp?";
    struct Case {
        const char* name;
        std::string (*page)(bool);
        const char* note;
        bool editsHere;
    } cases[] = {
        {"announcements", AnnouncementsPage, "No announcements yet", true},
        {"sponsors", SponsorsPage, "No sponsors have been entered yet", true},
        {"organisers", OrganisersPage, "No organisers have been entered yet", false},
        {"rules", RulesPage, "No rules have been entered yet", false},
    };
    for (const auto& c : cases) {
        // Devices get only the note. The station gets a link to the form for texts it edits, or a
        // pointer to Sync for the rest.
        std::string device = c.page(false), station = c.page(true);
        EXPECT_THAT(device, HasSubstr(c.note)) << c.name;
        EXPECT_THAT(device, Not(HasSubstr("editlink"))) << c.name;
        EXPECT_THAT(device, Not(HasSubstr("Sync"))) << c.name;
        EXPECT_EQ(Has(station, edit), c.editsHere) << c.name;
        EXPECT_EQ(Has(station, "use Sync"), !c.editsHere) << c.name;
    }
    std::string local = NewCompetition("Local Cup");
    // With the link at -1, rules and organisers are edited at the station, so both pages link to
    // the form.
    Run(local, "UPDATE COMPETITION SET C_TOURNAMENT_LINK = -1");
    PublishCurrentCompetition(TCurrentCompetition{local, GetCompInfo(local)});
    EXPECT_THAT(OrganisersPage(true), HasSubstr(edit));
    EXPECT_THAT(RulesPage(true), HasSubstr(edit));
    // Devices see the video note without a folder path; the station sees the videos path.
    EXPECT_THAT(VideoListPage(false), HasSubstr("No videos yet"));
    EXPECT_THAT(VideoListPage(true), HasSubstr("videos/"));
    EXPECT_THAT(VideoListPage(false), Not(HasSubstr("<code>")));
}

TEST_F(InfoPages, DefaultTextsKeepTheirFixedParts) {
    // The default rules keep their first and last items and 36 list items in all.
    std::string rules = DefaultRules();
    EXPECT_TRUE(rules.starts_with("<ol><li>Only officially registered and paid up competitors "
                                  "will be allowed to enter the competition. </li>"));
    EXPECT_TRUE(rules.ends_with("their decision will be final.</li></ol>"));
    std::size_t items = 0;
    for (auto at = rules.find("<li>"); at != std::string::npos; at = rules.find("<li>", at + 1))
        ++items;
    EXPECT_EQ(items, 36u);
    // The banner keeps ten images, and one of its lines is matched with its exact tabs, spaces and
    // CR LF.
    std::string banner = PhotoBanner();
    std::size_t images = 0;
    for (auto at = banner.find("<img"); at != std::string::npos; at = banner.find("<img", at + 1))
        ++images;
    EXPECT_EQ(images, 10u);
    EXPECT_THAT(banner, HasSubstr("\t    \t<img src=\"html/image-6.jpg\" alt=\"\" />\r\n"));
}

} // namespace
} // namespace ws
