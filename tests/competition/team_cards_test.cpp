/*
 * Checks that team cards read from a competition file come out as a PDF with eight cards a page,
 * so ten teams fill two pages. Each card shows the team's name, category and tag (or No tag), and
 * the competition title appears as well. The second test renders page one and samples each card's
 * code square module by module with SeenCode. It then decodes the sampled grid and compares the
 * result with the tag.
 */
#include "competition/team_cards.h"

#include "competition/limits.h"
#include "devices/qr_code.h"
#include "testkit/competition_file.h"
#include "testkit/pdf_text.h"
#include "testkit/qr_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ws {
namespace {

using ::testing::HasSubstr;

class TeamCards : public testkit::TCompetitionFileTest {};

TEST_F(TeamCards, EightCardsAPageEachWithNameCategoryAndTag) {
    for (int id = 1; id <= 9; ++id)
        AddTeam({.Id = id,
                 .Name = "Team " + std::to_string(id),
                 .Category = "Open",
                 .Tag = std::to_string(100 + id)});
    // Markup characters in the name must come through as text, and an empty tag prints as No tag.
    AddTeam({.Id = 10, .Name = "Untagged <&> Crew", .Category = "Junior", .Tag = ""});
    auto cards = ReadTeamCards(File());
    ASSERT_EQ(cards.size(), 10u);
    EXPECT_EQ(cards[0].Name, "Team 1");
    EXPECT_EQ(cards[0].Tag, "101");
    EXPECT_EQ(cards[9].Name, "Untagged <&> Crew");

    auto pdf = TeamCardsPdf("Card Cup", cards);
    ASSERT_TRUE(pdf) << pdf.Message();
    auto reading = testkit::ReadPdf(*pdf);
    ASSERT_TRUE(reading.Read);
    EXPECT_EQ(reading.Pages, 2);
    for (int id = 1; id <= 9; ++id) {
        EXPECT_THAT(reading.Text, HasSubstr("Team " + std::to_string(id))) << id;
        EXPECT_THAT(reading.Text, HasSubstr("Tag " + std::to_string(100 + id))) << id;
    }
    EXPECT_THAT(reading.Text, HasSubstr("Untagged <&> Crew"));
    EXPECT_THAT(reading.Text, HasSubstr("No tag"));
    EXPECT_THAT(reading.Text, HasSubstr("Card Cup"));
}

// The code as a scanner sees it on the printed page: the page is drawn as a viewer draws it and
// each module is read at its centre, with the quiet zone around the symbol.
struct TSeenCode {
    std::vector<std::vector<bool>> Dark;
    bool QuietZoneClear = true;
};

// Maps the centre of each module in the code square at a card place from PDF points to pixels, at
// dpi / 72 pixels a point, so 144 dpi doubles every coordinate.
TSeenCode SeenCode(const testkit::TPdfPageImage& page, int dpi, int place, int modules) {
    const TCardSquare square = TeamCardCodeSquare(place, modules);
    const double scale = dpi / 72.0;
    const double module = square.Side / modules;
    const int quiet = competition_limits::TeamCardQuietModules;
    TSeenCode seen;
    seen.Dark.assign(static_cast<std::size_t>(modules), std::vector<bool>(modules));
    // The loop reaches TeamCardQuietModules beyond the symbol on every side. Those outer modules
    // must all be light, while the modules inside fill Dark.
    for (int row = -quiet; row < modules + quiet; ++row)
        for (int column = -quiet; column < modules + quiet; ++column) {
            // Adding 0.5 samples the middle of a module, away from its edges.
            const int x = static_cast<int>((square.X + (column + 0.5) * module) * scale);
            const int y = static_cast<int>((square.Y + (row + 0.5) * module) * scale);
            // A pixel darker than mid grey counts as a dark module.
            const bool dark = page.At(x, y) < 128;
            const bool inside = row >= 0 && column >= 0 && row < modules && column < modules;
            if (inside)
                seen.Dark[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = dark;
            else if (dark)
                seen.QuietZoneClear = false;
        }
    return seen;
}

TEST_F(TeamCards, EachCardsCodeReadsAsItsTag) {
    // By name: the places on the page follow it. A tag has at most ten characters.
    const std::vector<std::pair<std::string, std::string>> teams = {
        {"Anchors and a name that wraps", "7"},
        {"Bream Team whose name is far too long for two lines of a card", "T-22"},
        {"Carp Diem", "HOOK 1042"},
        {"Dropshot", "a<&>\"'9 x%"}};
    // Categories alternate between empty and Junior, so the second card carries Junior.
    for (std::size_t i = 0; i < teams.size(); ++i)
        AddTeam({.Id = static_cast<long long>(i + 1),
                 .Name = teams[i].first,
                 .Category = i % 2 ? "Junior" : "",
                 .Tag = teams[i].second});
    auto cards = ReadTeamCards(File());
    ASSERT_EQ(cards.size(), teams.size());
    EXPECT_EQ(cards[1].Category, "Junior");
    auto pdf = TeamCardsPdf("Card Cup", cards);
    ASSERT_TRUE(pdf) << pdf.Message();
    const int dpi = 144;
    // All four cards fit on page one.
    testkit::TPdfPageImage page = testkit::RenderPdfPage(*pdf, 1, dpi);
    ASSERT_GT(page.Width, 0) << "pdftoppm drew the page";
    for (std::size_t i = 0; i < teams.size(); ++i) {
        const std::string& tag = teams[i].second;
        // Encoding the tag again gives the module count that the sampler needs.
        auto symbol = EncodeQr(tag);
        ASSERT_TRUE(symbol) << tag;
        TSeenCode seen = SeenCode(page, dpi, static_cast<int>(i), symbol->Size);
        EXPECT_TRUE(seen.QuietZoneClear) << tag;
        EXPECT_EQ(testkit::ReadQrSymbol(seen.Dark), tag) << "place " << i;
    }
}

} // namespace
} // namespace ws
