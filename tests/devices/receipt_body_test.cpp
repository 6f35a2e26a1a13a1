/*
 * Checks ReceiptBody, which takes a weigh-in id, a competition file and a layout and returns the
 * labelled rows of one weigh-in followed by that team's totals. Expected bodies are built by Lines
 * from the same ReceiptLine helper at 40 columns. These tests therefore fix which rows appear and
 * in what order, not the padding itself. The fixture supplies the three-weigh-in competition of
 * TReceiptCompetition and a 40-column layout. Some tests change the layout's language and
 * translator before calling ReceiptBody.
 */
#include "devices/receipt.h"
#include "receipt_competition.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace ws {
namespace {

using TPairs = std::vector<std::pair<std::string, std::string>>;

// Sharks' totals over both their weigh-ins: 3 + 2 = 5 fish, 12.345 + 1.5 = 13.845 kg and 25.5 + 3
// = 28.5 points. Each piece is right-aligned to end under its head, for example "   5" under
// "Fish" and " 13.845" under " Weight".
const std::string SharksTotals = "   5"
                                 "    1"
                                 "     0"
                                 "    0"
                                 "  -1.5"
                                 " 13.845"
                                 "   28.5";

// Each pair becomes a 40-column ReceiptLine ended by CR LF, then comes the totals banner and
// heading. The totals row is appended without a line end.
std::string Lines(const TPairs& labelled, const std::string& totalsRow) {
    std::string text;
    for (const auto& [label, value] : labelled)
        text += ReceiptLine(label, value, 40) + "\r\n";
    return text +
           "\x1B\x61\x01****** Totals ******\r\n"
           "Fish Dead Short Late Other Weight Points\r\n" +
           totalsRow;
}

class ReceiptBodyTest : public ::testing::Test {
  protected:
    // The width of 40 matches the width that Lines passes to ReceiptLine, so produced and expected
    // rows pad alike.
    void SetUp() override { Layout.Width = 40; }
    testkit::TReceiptCompetition Competition;
    TReceiptLayout Layout;
};

TEST_F(ReceiptBodyTest, WeighInValuesThenTeamTotals) {
    // Weigh-in 1 as its rows must read. Zero values such as Len 0 and Bag_Penalty 0 still get a
    // row, and Tour_Penalty carries the fixture's Other value of -1.5.
    const TPairs first = {{"CompID", testkit::TestGuid},
                          {"Sequence", "1"},
                          {"Team", "Sharks"},
                          {"Weighed_at", "2026-12-13 10:15:00"},
                          {"Species", "BASS"},
                          {"Specie_Points", "1.5"},
                          {"Fish", "3"},
                          {"Dead", "1"},
                          {"Short", "0"},
                          {"Len", "0"},
                          {"Weight", "12.345"},
                          {"Bag_Penalty", "0"},
                          {"Tour_Penalty", "-1.5"},
                          {"Points", "25.5"},
                          {"Discard", "NO"}};
    // Weigh-in 3 is the latest one, which an empty id selects. Its totals row is still the team's
    // sum over every weigh-in, not this weigh-in alone.
    const TPairs last = {{"CompID", testkit::TestGuid},
                         {"Sequence", "3"},
                         {"Team", "Sharks"},
                         {"Weighed_at", "2026-12-13 12:00:00"},
                         {"Species", "BASS"},
                         {"Specie_Points", "1.5"},
                         {"Fish", "2"},
                         {"Dead", "0"},
                         {"Short", "0"},
                         {"Len", "0"},
                         {"Weight", "1.5"},
                         {"Bag_Penalty", "0"},
                         {"Tour_Penalty", "0"},
                         {"Points", "3"},
                         {"Discard", "NO"}};
    struct TCase {
        const char* name;
        std::string id;
        std::string body;
    } cases[] = {
        {"a given weigh-in", "1", Lines(first, SharksTotals)},
        {"blanks around the id", " 1 ", Lines(first, SharksTotals)},
        {"empty id means the last weigh-in", "", Lines(last, SharksTotals)},
        {"unknown id gives an empty body", "999", ""},
        {"an id that is not a number reaches no statement", "1 or 1=1", ""},
        {"a quote in the id", "1'", ""},
    };
    // Blanks around an id are trimmed. An id with no weigh-in, and ids that are not plain numbers,
    // give an empty string rather than an error text.
    for (const auto& c : cases)
        EXPECT_EQ(ReceiptBody(c.id, Competition.File(), Layout), c.body) << c.name;
}

// Weigh-in 2 is the discarded CARP entry, whose species has NULL points. The body must show
// Discard YES and the length 45.5, and leave the Specie_Points row out entirely.
TEST_F(ReceiptBodyTest, DiscardedWeighInWithoutSpeciesPoints) {
    std::string body = ReceiptBody("2", Competition.File(), Layout);
    EXPECT_NE(body.find(ReceiptLine("Discard", "YES", 40)), std::string::npos) << body;
    EXPECT_NE(body.find(ReceiptLine("Len", "45.5", 40)), std::string::npos) << body;
    EXPECT_EQ(body.find("Specie_Points"), std::string::npos) << "an empty value is left out";
}

TEST_F(ReceiptBodyTest, LabelsAreTranslatedIntoTheReadersLanguage) {
    Layout.Language = "AFRIKAANS";
    // Only the Team label gets a translation, and only in AFRIKAANS. Finding "Span" shows that
    // ReceiptBody passes its labels through Layout.Translate with Layout.Language before padding
    // them.
    Layout.Translate = [](const std::string& phrase, const std::string& language) {
        return language == "AFRIKAANS" && phrase == "Team" ? std::string("Span") : phrase;
    };
    std::string body = ReceiptBody("1", Competition.File(), Layout);
    EXPECT_NE(body.find(ReceiptLine("Span", "Sharks", 40)), std::string::npos) << body;
}

// With no weigh-ins, an empty id has no latest weigh-in to fall back on, so ReceiptBody returns
// this error text instead of an empty body.
TEST(ReceiptBody, CompetitionWithoutWeighIns) {
    testkit::TCompetitionFile empty;
    EXPECT_EQ(ReceiptBody("", empty.File(), TReceiptLayout{}), "Error Finding Last Weighed in ID");
}

} // namespace
} // namespace ws
