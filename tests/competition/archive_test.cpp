/*
 * Checks that tournament archives become competition databases: the fixture writes member files
 * named by ArchivePrefix, zips them, and hands the zip to CreateFromArchive, ApplyTournament or
 * ImportArchivePage. The tests then read the result back through GetCompInfo and raw SQL via
 * Value. They cover a full import, the cleaning of rich texts, a second import that keeps locally
 * edited texts, the tag filter, and refusals for bad lines, missing members and files that are no
 * zip. TearDown publishes default settings, so a TAGFILTER set by one test cannot change the teams
 * another test imports.
 */
#include "competition/archive_import.h"
#include "competition/comp_files.h"
#include "competition/comp_info.h"
#include "station_fixture.h"
#include "support/program_state.h"
#include "support/settings.h"

namespace ws {
namespace {

using ::testing::Not;
using testkit::StationTest;

class ArchiveImport : public StationTest {
  protected:
    // Writes the members (suffix -> text) with the prefix and zips them as name.
    std::string Archive(const std::string& name, std::map<std::string, std::string> members) {
        std::vector<std::string> files;
        for (const auto& [suffix, text] : members) {
            std::string path = dir.File("src/" + ArchivePrefix(name) + suffix);
            dir.Write("src/" + ArchivePrefix(name) + suffix, text);
            files.push_back(path);
        }
        std::string zip = dir.File("tmp/" + name);
        EXPECT_TRUE(ZipFiles(files, zip));
        return zip;
    }
    // A complete, valid set of members that tests change by overriding or erasing single entries.
    // Team 501 has tag a12 and team 502 has tag B3, which the tag-filter test relies on. The
    // gprules values deadfish=-2 and bagsize=4 are expected back as C_DEAD_POINTS and C_BAGSIZE.
    std::map<std::string, std::string> Tournament() {
        return {
            {"_tournament.txt", "Name=Dam Derby\nCountry=South Africa\nProvince=Free "
                                "State\nVenue=Gariep\nCompStart=06:00\nCompEnd=15:00\n"
                                "TourID=4711\nMinTeamMembers=1\nMaxTeamMembers=2\n"},
            {"_rules.txt", "  <ol><li>Be kind</li></ol>  "},
            {"_organisors.txt", "Club"},
            {"_categories.txt", "Open\nJunior\n"},
            {"_divisions.txt", "ZA\n"},
            {"_gprules.txt", "deadfish=-2\nbagsize=4\ndownloadtags=1\n"
                             "expression=numfish * 3\n"},
            {"_teams.txt", "501,4711,Hooked,Open,ZA,a12,0.5\n502,4711,Sinkers,Junior,ZA,B3,0\n"},
            {"_species.txt", "Bass,1,9\nCarp,2,10\n"}};
    }
    // Returns "" unless exactly one competition exists, so ASSERT_FALSE(file.empty()) fails both
    // when the import created nothing and when it created a second file.
    std::string OnlyCompetition() {
        auto files = CompetitionFiles();
        return files.size() == 1 ? files.front() : "";
    }
    // Settings are published globally, so they are reset before the base fixture tears down.
    void TearDown() override {
        TSettings settings;
        PublishSettings(settings);
        StationTest::TearDown();
    }
};

TEST_F(ArchiveImport, CreatesACompetitionWithTeamsAnglersAndSpecies) {
    auto members = Tournament();
    // %2C is expected to decode to a comma, and a % that ends a line joins the next line onto it,
    // so Ann's info reads "Skipper, 20 yearsof fishing". Bob has an empty info field and is still
    // expected as an angler of team 501.
    members["_anglers.txt"] = "1,Ann,501,91,Skipper%2C 20 years%\nof fishing\n2,Bob,501,92,\n";
    std::string page = CreateFromArchive(Archive("gettournament_4711.zip", members));
    std::string file = OnlyCompetition();
    ASSERT_FALSE(file.empty()) << page;
    // A successful import answers with a page that links to the competition's update form.
    EXPECT_THAT(page, HasSubstr("updatecomp?")) << page;

    TCompRec r = GetCompInfo(file);
    EXPECT_EQ(r.CompName, "Dam Derby");
    EXPECT_EQ(r.TourLink, "4711");
    EXPECT_EQ(r.Venue, "Gariep");
    // The spaces around the rules text are trimmed before it is stored.
    EXPECT_EQ(r.Rules, "<ol><li>Be kind</li></ol>");
    EXPECT_EQ(r.TeamMax, "2");
    // The tournament member carries no date, so the competition is dated today.
    EXPECT_EQ(r.CompDate, DateText(Today()));
    EXPECT_EQ(Value(file, "SELECT C_DEAD_POINTS FROM COMPETITION"), "-2");
    EXPECT_EQ(Value(file, "SELECT C_BAGSIZE FROM COMPETITION"), "4");
    // The team list shows each team's anglers in brackets after its name.
    EXPECT_THAT(r.TeamList, HasSubstr("501,Hooked (Ann - Bob),Open")) << r.TeamList;
    EXPECT_EQ(Value(file, "SELECT T_TAG FROM TEAM WHERE T_ID = 501"), "a12");
    EXPECT_EQ(Value(file, "SELECT A_INFO FROM ANGLERS WHERE A_NAME = 'Ann'"),
              "Skipper, 20 yearsof fishing");
    EXPECT_THAT(r.SpeciesList, HasSubstr("Carp,2,10,"));
    // Nothing of the archive stays in the temporary directory but the archive itself.
    int left = 0;
    // Anything in tmp other than the zip itself would be an unpacked member left behind.
    for (const auto& entry : std::filesystem::directory_iterator(StationPaths()->Tmp()))
        left += entry.path().extension() != ".zip";
    EXPECT_EQ(left, 0);
}

// Rich texts of an archive are stored cleaned, so the file itself holds no script.
TEST_F(ArchiveImport, RichTextsAreStoredCleaned) {
    auto members = Tournament();
    // The rules carry an event handler and a script element, the organisers a javascript: link,
    // and the angler info an img with onerror. The expectations below show handlers, scripts and
    // the link target removed, while the img keeps a quoted src.
    members["_rules.txt"] = "<ol><li onclick=\"x()\">Be kind</li></ol><script>alert(1)</script>";
    members["_organisors.txt"] = "<a href=\"javascript:alert(2)\">Club</a>";
    members["_anglers.txt"] = "1,Ann,501,91,<angler>Ann<img src=x onerror=alert(3)></angler>\n";
    std::string page = CreateFromArchive(Archive("gettournament_4711.zip", members));
    std::string file = OnlyCompetition();
    ASSERT_FALSE(file.empty()) << page;
    EXPECT_EQ(Value(file, "SELECT C_RULES FROM COMPETITION"), "<ol><li>Be kind</li></ol>");
    EXPECT_EQ(Value(file, "SELECT C_ORGANISORS FROM COMPETITION"), "<a>Club</a>");
    EXPECT_EQ(Value(file, "SELECT A_INFO FROM ANGLERS WHERE A_NAME = 'Ann'"),
              "<angler>Ann<img src=\"x\"></angler>");
}

// A first import without an anglers member gives zero anglers. After two texts are edited on the
// station, a second archive with a new name, a new venue and only team 502 is applied to the same
// file.
TEST_F(ArchiveImport, WithoutAnglersTheCompetitionHasNoneAndASyncKeepsLocalTexts) {
    std::string page = CreateFromArchive(Archive("gettournament_4711.zip", Tournament()));
    std::string file = OnlyCompetition();
    ASSERT_FALSE(file.empty()) << page;
    EXPECT_EQ(Value(file, "SELECT COUNT(*) FROM ANGLERS"), "0");

    // These local edits must survive the second archive.
    Run(file, "UPDATE COMPETITION SET C_VENUE = 'Changed here', C_ANNOUNCEMENTS = 'Hello'");
    auto members = Tournament();
    members["_teams.txt"] = "502,4711,Sinkers,Junior,ZA,B3,0\n";
    members["_tournament.txt"] = "Name=Dam Derby II\nVenue=Elsewhere\nTourID=4711\n";
    page = ApplyTournament(Archive("gettournament_4711.zip", members), file, false);
    TCompRec r = GetCompInfo(file);
    // The name follows the archive, but the venue and announcements keep the station's values, and
    // team 501, absent from the new team list, is gone.
    EXPECT_EQ(r.CompName, "Dam Derby II");
    EXPECT_EQ(r.Venue, "Changed here");
    EXPECT_EQ(r.Announcements, "Hello");
    EXPECT_EQ(Value(file, "SELECT LIST(T_ID) FROM TEAM"), "502");
}

TEST_F(ArchiveImport, TagFilterKeepsTeamsWhoseTagStartsWithIt) {
    TSettings settings;
    // With TAGFILTER "a", tag a12 passes and B3 does not, so only Hooked is imported.
    settings.TAGFILTER = "a";
    PublishSettings(settings);
    CreateFromArchive(Archive("gettournament_4711.zip", Tournament()));
    EXPECT_EQ(Value(OnlyCompetition(), "SELECT LIST(T_NAME) FROM TEAM"), "Hooked");
}

TEST_F(ArchiveImport, AnArchiveWithoutTeamsOrWithBadLinesSaysSo) {
    auto members = Tournament();
    // A teams member holding only an empty line counts as having no teams.
    members["_teams.txt"] = "\n";
    std::string page = CreateFromArchive(Archive("gettournament_1.zip", members));
    EXPECT_THAT(page, HasSubstr("there are no teams")) << page;

    // The team id x1 is not a number, so the whole team line is refused.
    members["_teams.txt"] = "x1,4711,Bad,Open,ZA,1,0\n";
    page = ApplyTournament(Archive("gettournament_1.zip", members), OnlyCompetition(), false);
    EXPECT_THAT(page, HasSubstr("team line of the archive is not valid")) << page;
}

// The refusal is HTML: its translation markers stay markup, the archive's line shows as text.
TEST_F(ArchiveImport, ABadLineIsShownAsTextInsideTheTranslatedRefusal) {
    auto members = Tournament();
    // The species line carries markup and a non-numeric field, so it is refused and quoted in the
    // answer.
    members["_species.txt"] = "<b>Bass</b>,x,9\n";
    std::string page = CreateFromArchive(Archive("gettournament_4711.zip", members));
    // The translation markers stay as markup, while the quoted line is escaped so its b tag shows
    // as text.
    EXPECT_THAT(page, HasSubstr("<tl>A species line of the archive is not valid</tl>: "
                                "&lt;b&gt;Bass&lt;/b&gt;,x,9"))
        << page;
    EXPECT_THAT(page, Not(HasSubstr("<b>Bass"))) << page;
}

TEST_F(ArchiveImport, AnArchiveThatIsNotOneLeavesNoCompetition) {
    // A file that is no zip is refused, creates no competition and is removed after the attempt.
    dir.Write("tmp/upload.bin", "not a zip at all");
    std::string page = ImportArchivePage(dir.File("tmp/upload.bin"));
    EXPECT_THAT(page, HasSubstr("archive")) << page;
    EXPECT_TRUE(CompetitionFiles().empty());
    EXPECT_FALSE(std::filesystem::exists(dir.File("tmp/upload.bin")));

    auto members = Tournament();
    // Without the gprules member nothing is created, and the refusal names the missing member.
    members.erase("_gprules.txt");
    page = CreateFromArchive(Archive("gettournament_2.zip", members));
    EXPECT_THAT(page, HasSubstr("gettournament_gprules.txt")) << page;
    EXPECT_TRUE(CompetitionFiles().empty());
}

// The zip is renamed to a temporary upload name, so the import must recognise it from its members
// rather than from its file name. The uploaded file is also removed after a successful import.
TEST_F(ArchiveImport, AnUploadedArchiveWithATemporaryNameIsFoundByItsMembers) {
    std::string zip = Archive("gettournament_4711.zip", Tournament());
    std::string uploaded = dir.File("tmp/upload_8f3a.tmp");
    std::filesystem::rename(zip, uploaded);
    std::string page = ImportArchivePage(uploaded);
    ASSERT_EQ(CompetitionFiles().size(), 1u) << page;
    EXPECT_EQ(GetCompInfo(CompetitionFiles().front()).CompName, "Dam Derby");
    EXPECT_FALSE(std::filesystem::exists(uploaded));
}

} // namespace
} // namespace ws
