/*
 * Tests prize standings and the PDF documents built from them, on a fixture of six teams in two
 * categories where five have weighed in and the first has two anglers. PrizeStandings ranks the
 * teams overall and per category up to a place limit. CertificatesPdf and ResultSheetsPdf turn
 * those standings into PDFs, which testkit::ReadPdf reads back as text so each page can be
 * checked. Each TEST_F starts from a fresh competition filled by SetUp, and the ordinal test needs
 * no competition at all.
 */
#include "results/prize_documents.h"
#include "results/prize_standings.h"

#include "testkit/pdf_text.h"
#include "testkit/results_competition.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <sstream>

namespace ws {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testkit::TResultsCompetition;

// A place limit no real standing reaches, so every scoring team gets a line; the result-sheet test
// relies on it to list all 75 teams.
constexpr int EveryPlace = std::numeric_limits<int>::max();

// Splits the PDF text at form feeds and keeps only pages holding something besides spaces and
// newlines, so a trailing form feed adds no page; for example "a\fb\f" gives {"a", "b"}.
std::vector<std::string> PagesOf(const std::string& text) {
    std::vector<std::string> pages;
    std::istringstream in(text);
    for (std::string page; std::getline(in, page, '\f');)
        if (page.find_first_not_of(" \n") != std::string::npos) pages.push_back(page);
    return pages;
}

// Who is where: "place team" per category, in order.
std::vector<std::string> Places(const TPrizeCategory& category) {
    std::vector<std::string> places;
    for (const auto& p : category.Places)
        places.push_back(std::to_string(p.Place) + " " + p.Team);
    return places;
}

// Protected inheritance lets each test call File, Record, Exec and the Add helpers directly on its
// own competition.
class PrizeDocuments : public ::testing::Test, protected TResultsCompetition {
  protected:
    void SetUp() override {
        // Hooked and Reelers share 5 and differ only in the last figure, yet the standings test
        // expects them tied, so only the first figure ranks; the standings test reads Hooked's
        // Points as "5" and Weight as "2.5".
        AddScoringTeam({.Id = 1, .Name = "Hooked", .Category = "Junior", .Tag = "11"}, 5, 2.5);
        AddScoringTeam({.Id = 2, .Name = "Sinkers", .Category = "Senior", .Tag = "22"}, 7, 6.25);
        AddScoringTeam({.Id = 3, .Name = "Reelers", .Category = "Junior", .Tag = "33"}, 5, 1);
        AddScoringTeam({.Id = 4, .Name = "Lures", .Category = "Senior", .Tag = "44"}, 2, 1);
        AddScoringTeam({.Id = 5, .Name = "Floats", .Category = "Junior", .Tag = "55"}, 1, 1);
        // Added without a weigh-in, so it must never appear in any standing or certificate.
        AddTeam({.Id = 6, .Name = "Blanked", .Category = "Junior", .Tag = "66"});
        AddAngler(1, "Ann Angler");
        AddAngler(1, "Ben Bait");
        Exec("UPDATE COMPETITION SET C_NAME='Prize Cup'");
        SetRules("max=0\nfishweight=1\n"); // the points rank
    }
};

// The teens 11 to 13 take "th" at any hundred (111th, 112th, 213th), while 21 and 101 follow their
// last digit.
TEST(PrizePlaces, AreSpokenWithTheSuffixOfTheirLastDigitButTheTeensTakeTh) {
    const std::pair<int, const char*> cases[] = {
        {1, "1st"},   {2, "2nd"},     {3, "3rd"},     {4, "4th"},     {10, "10th"},
        {11, "11th"}, {12, "12th"},   {13, "13th"},   {21, "21st"},   {22, "22nd"},
        {23, "23rd"}, {101, "101st"}, {111, "111th"}, {112, "112th"}, {213, "213th"}};
    for (auto [place, spoken] : cases)
        EXPECT_EQ(OrdinalPlace(place), spoken) << place;
    EXPECT_EQ(AnglerNames({.Anglers = {"Ann Angler", "Ben Bait"}}), "Ann Angler, Ben Bait");
    EXPECT_EQ(AnglerNames({}), "");
}

TEST_F(PrizeDocuments, StandingsRankOverallAndPerCategoryWithTiesSharingAPlace) {
    // With a limit of 3, the overall list still holds three entries because the two tied at 2
    // share one place, which leaves Lures, with 2, fourth. Among the juniors a shared first place
    // makes the next place 3, not 2, and the seniors have only two teams.
    auto standings = PrizeStandings(File(), Record(), 3);
    ASSERT_TRUE(standings) << standings.Message();
    ASSERT_EQ(standings->size(), 3u);
    EXPECT_EQ((*standings)[0].Name, "Overall");
    // Lures is fourth overall: past the prizes.
    EXPECT_EQ(Places((*standings)[0]),
              (std::vector<std::string>{"1 Sinkers", "2 Hooked", "2 Reelers"}));
    EXPECT_EQ((*standings)[1].Name, "Junior");
    EXPECT_EQ(Places((*standings)[1]),
              (std::vector<std::string>{"1 Hooked", "1 Reelers", "3 Floats"}));
    EXPECT_EQ((*standings)[2].Name, "Senior");
    EXPECT_EQ(Places((*standings)[2]), (std::vector<std::string>{"1 Sinkers", "2 Lures"}));
    const TPrizePlace& hooked = (*standings)[1].Places[0];
    EXPECT_EQ(hooked.Anglers, (std::vector<std::string>{"Ann Angler", "Ben Bait"}));
    EXPECT_EQ(hooked.Points, "5");
    // Result is empty because these rules have no tour scale.
    EXPECT_EQ(hooked.Result, "");
    EXPECT_EQ(hooked.Weight, "2.5");
    EXPECT_EQ(hooked.Tag, "11");
}

TEST_F(PrizeDocuments, WithATourScaleTheResultRanksWhicheverWayTheScaleRuns) {
    struct Case {
        const char* rules;
        const char* floats; // T_GPPOINTS of Floats, Sinkers, the others
        const char* sinkers;
        const char* others;
    } cases[] = {{"max=100\ngptype=0\n", "100", "90", "10"},
                 {"max=50\nmin=1\ngptype=1\n", "1", "2", "9"}};
    for (const auto& c : cases) {
        SetRules(c.rules);
        // Every team is set first and the two named teams after it; the other order would
        // overwrite them.
        Exec(std::string("UPDATE TEAM SET T_GPPOINTS = ") + c.others);
        Exec(std::string("UPDATE TEAM SET T_GPPOINTS = ") + c.floats + " WHERE T_ID = 5");
        Exec(std::string("UPDATE TEAM SET T_GPPOINTS = ") + c.sinkers + " WHERE T_ID = 2");
        auto standings = PrizeStandings(File(), Record(), 2);
        ASSERT_TRUE(standings) << standings.Message();
        EXPECT_EQ(Places((*standings)[0]), (std::vector<std::string>{"1 Floats", "2 Sinkers"}))
            << c.rules;
        EXPECT_EQ((*standings)[0].Places[0].Result, c.floats) << c.rules;
        // Points stays Floats' own figure from SetUp, while Result carries its T_GPPOINTS text.
        EXPECT_EQ((*standings)[0].Places[0].Points, "1") << c.rules;
    }
}

TEST_F(PrizeDocuments, ACertificatePerWinnerNamesPlaceCategoryTeamAnglersFigureAndCompetition) {
    TCompRec record = Record();
    auto standings = PrizeStandings(File(), record, 3);
    ASSERT_TRUE(standings);
    auto pdf = CertificatesPdf(record, *standings);
    ASSERT_TRUE(pdf) << pdf.Message();
    auto reading = testkit::ReadPdf(*pdf);
    ASSERT_TRUE(reading.Read);
    // One certificate per standing place: 3 overall, 3 junior and 2 senior make 8, so pages[3] is
    // the first junior and pages[5] is Floats in third.
    EXPECT_EQ(reading.Pages, 8);
    auto pages = PagesOf(reading.Text);
    ASSERT_EQ(pages.size(), 8u);
    // The fourth certificate: first of the juniors, tied.
    const std::string& junior = pages[3];
    for (const std::string& part :
         {std::string("Prize Cup"), std::string("1st place"), std::string("Junior"),
          std::string("Hooked"), std::string("Ann Angler, Ben Bait"), std::string("5 points"),
          record.CompDate})
        EXPECT_THAT(junior, HasSubstr(part)) << junior;
    EXPECT_THAT(pages[5], HasSubstr("3rd place"));
    EXPECT_THAT(pages[5], HasSubstr("Floats"));
    EXPECT_THAT(reading.Text, Not(HasSubstr("Blanked")));
}

TEST_F(PrizeDocuments, ResultSheetsNumberTheirPagesAndSayWhetherTheyAreFinal) {
    // Seventy more seniors, ids 10 to 79, with 100 - id, so Team 79 has 21, the lowest of all, and
    // 75 teams score in total.
    for (int id = 10; id < 80; ++id)
        AddScoringTeam({.Id = id,
                        .Name = "Team " + std::to_string(id),
                        .Category = "Senior",
                        .Tag = std::to_string(id)},
                       100 - id);
    TCompRec record = Record();
    auto standings = PrizeStandings(File(), record, EveryPlace);
    ASSERT_TRUE(standings);
    for (bool final : {false, true}) {
        auto pdf = ResultSheetsPdf(record, *standings, final);
        ASSERT_TRUE(pdf) << pdf.Message();
        auto reading = testkit::ReadPdf(*pdf);
        ASSERT_TRUE(reading.Read);
        ASSERT_GE(reading.Pages, 3) << "75 teams overall and per category";
        auto pages = PagesOf(reading.Text);
        ASSERT_EQ(static_cast<int>(pages.size()), reading.Pages);
        for (int i = 0; i < reading.Pages; ++i) {
            const std::string& page = pages[static_cast<std::size_t>(i)];
            EXPECT_THAT(page, HasSubstr("Prize Cup")) << i;
            EXPECT_THAT(page, HasSubstr(final ? "Final results" : "Provisional results")) << i;
            EXPECT_THAT(page, HasSubstr("Page " + std::to_string(i + 1) + " of " +
                                        std::to_string(reading.Pages)))
                << i;
        }
        // Every column in its place: team, tag, fish, weight and points on one line.
        EXPECT_THAT(reading.Text,
                    testing::ContainsRegex("Place +Team +Tag +Fish +Weight +Points +Result"));
        // The row must hold its tag, the two figures of 1 and its 21 separated only by spaces on a
        // single line.
        EXPECT_THAT(reading.Text, testing::ContainsRegex("Team 79 +79 +1 +1 +21\n"));
        // Team 79 is last overall and last of the seniors.
        std::size_t count = 0;
        // Searching again from at + 1 moves past each match, so the count is 2 only if Team 79
        // appears once overall and once among the seniors.
        for (std::size_t at = reading.Text.find("Team 79"); at != std::string::npos;
             at = reading.Text.find("Team 79", at + 1))
            ++count;
        EXPECT_EQ(count, 2u);
    }
}

} // namespace
} // namespace ws
