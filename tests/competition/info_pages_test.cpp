#include "competition/info_pages.h"
#include "competition/info_texts.h"
#include "station_fixture.h"

namespace ws::testing_station {
namespace {

using InfoPages = StationTest;

TEST_F(InfoPages, AHelpTopicIsCreatedOnceAndThenReadBack) {
    TPageRequest request;
    request.Params = {"compnamehelp"};
    EXPECT_EQ(Call("gethelp", request, true), "<tl>Sorry no help on this yet </tl>");
    ASSERT_TRUE(std::filesystem::exists(StationPaths()->Help() + "compnamehelp.txt"));
    dir.Write("help/compnamehelp.txt", "The name\r\ncomes from the tournament\r\n");
    EXPECT_EQ(Call("gethelp", request, true), "The name\r\ncomes from the tournament");

    EXPECT_EQ(Call("gethelp", TPageRequest{}, true), "<tl>No Help on this</tl>");
    request.Params = {"..%2F..%2Fetc%2Fpasswd"};
    EXPECT_EQ(Call("gethelp", request, true), "<tl>Sorry no help on this yet </tl>");
    request.Params = {"../outside"};
    Call("gethelp", request, true);
    EXPECT_FALSE(std::filesystem::exists(dir.File("outside.txt")));
}

TEST_F(InfoPages, TheHelpPageOfALanguageFileWinsOverTheBuiltInText) {
    EXPECT_TRUE(Has(HelpPage("ENGLISH_ZA"), "Category vs Division in teams"));
    dir.Write("html/ENGLISH_ZA.help", "<p>Our own help</p>");
    TPageRequest request;
    request.Language = "ENGLISH_ZA";
    std::string page = Call("help", request);
    EXPECT_TRUE(Has(page, "<legend><tl>Help</tl></legend><p>Our own help</p>")) << page;
}

TEST_F(InfoPages, PicturesBelowSubdirectoriesKeepTheirPathAndAnEmptyListSaysSo) {
    PicturesPage();
    EXPECT_EQ(PictureAnswer(), "Sorry no pictures loaded");
    dir.Write("pictures/day1/boat.jpg", "x");
    dir.Write("pictures/notes.txt", "x");
    dir.Write("pictures/LOUD.JPG", "x");
    std::string page = PicturesPage();
    EXPECT_TRUE(Has(page, "url        : \"getapicture?\""));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(PictureAnswer(), "<img id=\"pictureimage\"  src=\"pictures/day1/boat.jpg\" />");
}

TEST_F(InfoPages, TextPagesShowTheCurrentCompetitionOrAnEmptySection) {
    EXPECT_EQ(SponsorsPage(), "<fieldset><legend><tl>Sponsors</tl></legend></fieldset>");
    std::string file = NewCompetition("Bass Cup");
    Run(file, "UPDATE COMPETITION SET C_SPONSORS = '<b>Rods</b>', C_RULES = 'No nets', "
              "C_ANNOUNCEMENTS = 'Weigh-in at 3'");
    PublishCurrentCompetition(TCurrentCompetition{file, GetCompInfo(file)});
    EXPECT_TRUE(Has(SponsorsPage(), "<b>Rods</b>"));
    std::string rules = RulesPage();
    EXPECT_LT(rules.find("Competition Info"), rules.find("No nets"));
    std::string announcements = AnnouncementsPage();
    EXPECT_TRUE(Has(announcements, "Weigh-in at 3"));
    EXPECT_TRUE(Has(announcements, "setInterval(\"autoRefresh()\", 60000);"));
}

TEST_F(InfoPages, DefaultTextsKeepTheirFixedParts) {
    std::string rules = DefaultRules();
    EXPECT_TRUE(rules.starts_with("<ol><li>Only officially registered and paid up competitors "
                                  "will be allowed to enter the competition. </li>"));
    EXPECT_TRUE(rules.ends_with("their decision will be final.</li></ol>"));
    std::size_t items = 0;
    for (auto at = rules.find("<li>"); at != std::string::npos; at = rules.find("<li>", at + 1))
        ++items;
    EXPECT_EQ(items, 36u);
    std::string banner = PhotoBanner();
    std::size_t images = 0;
    for (auto at = banner.find("<img"); at != std::string::npos; at = banner.find("<img", at + 1))
        ++images;
    EXPECT_EQ(images, 10u);
    EXPECT_TRUE(Has(banner, "\t    \t<img src=\"html/image-6.jpg\" alt=\"\" />\r\n"));
}

} // namespace
} // namespace ws::testing_station
