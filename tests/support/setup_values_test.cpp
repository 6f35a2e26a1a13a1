/*
 * Checks how setup values move between the settings file and the editors. A TSettings value
 * becomes a TSetupValues through SetupValuesFrom and is changed with Set, SetNumber and SetFlag.
 * CheckSetup then decides whether SaveSetup may write it, and LoadSettings reads the file back to
 * confirm what was stored. The tests fix the parsing of the scale port, the master id rule for
 * slave mode, how texts are cleaned, how the password is stored and which keys each editor holds.
 */
#include "support/password_hash.h"
#include "support/setting_fields.h"
#include "support/settings.h"
#include "support/setup_values.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <variant>

namespace ws {
namespace {

using testkit::TempDir;

// Only the text before the first '=' counts, trimmed of blanks. A line without '=' is the whole
// port, and a leading '=' or blanks alone give an empty port.
TEST(SetupValues, ScalePortIsTheTextBeforeTheFirstEqualsSign) {
    const std::pair<const char*, const char*> cases[] = {
        {"/dev/ttyUSB0", "/dev/ttyUSB0"},
        {" /dev/ttyUSB0 = USB serial (FTDI)", "/dev/ttyUSB0"},
        {"COM3=Port=3", "COM3"},
        {"=nothing", ""},
        {"  ", ""},
    };
    for (const auto& [text, port] : cases)
        EXPECT_EQ(ScalePortFromText(text), port) << text;
}

// Modes 0 to 2 pass with no SLAVEID set at all. Mode 3 fails with SlaveWithoutMaster when the id
// is empty, and whitespace alone counts as empty.
TEST(SetupValues, OnlyASlaveNeedsAMasterId) {
    TSetupValues v;
    for (int mode : {0, 1, 2}) {
        v.SetNumber("MODE", mode);
        EXPECT_TRUE(CheckSetup(v)) << mode;
    }
    v.SetNumber("MODE", 3);
    for (const char* id : {"", "  \t"}) {
        v.Set("SLAVEID", id);
        TResult checked = CheckSetup(v);
        EXPECT_FALSE(checked) << "[" << id << "]";
        EXPECT_EQ(checked.Kind, TErrorKind::SlaveWithoutMaster);
    }
    v.Set("SLAVEID", "555-666-777");
    EXPECT_TRUE(CheckSetup(v));
}

// Mode 3 without a SLAVEID fails the check, so SaveSetup returns false and the file reads back as
// empty text.
TEST(SetupValues, ARefusedSetupWritesNothing) {
    TempDir dir;
    TSetupValues v;
    v.SetNumber("MODE", 3);
    EXPECT_FALSE(SaveSetup(dir.File("s.ini"), v));
    EXPECT_EQ(dir.Read("s.ini"), "");
}

// Line breaks are dropped from texts, not kept, so 'MODE=2' and '[OTHER]' stay inside their values
// and never become a key or a section of their own. MODE therefore reads back as its default 0,
// and PORT keeps only its digits, so '80x80' becomes '8080'.
TEST(SetupValues, TextsCannotAddLinesOrKeysToTheFile) {
    TempDir dir;
    TSetupValues v = SetupValuesFrom(LoadSettings(dir.File("s.ini")));
    v.Set("TAGFILTER", "Zone A*\nMODE=2");
    v.Set("PORT", "80x80");
    v.Set("PRINTER", "Receipts\r\n[OTHER]");
    ASSERT_TRUE(SaveSetup(dir.File("s.ini"), v));
    TSettings back = LoadSettings(dir.File("s.ini"));
    EXPECT_EQ(back.TAGFILTER, "Zone A*MODE=2");
    EXPECT_EQ(back.MODE, 0);
    EXPECT_EQ(back.PORT, "8080");
    EXPECT_EQ(back.PRINTER, "Receipts[OTHER]");
}

// The dialog editor does not hold ONLINEURL or LANPASSWORD, yet saving from it leaves their stored
// values as they were, keeps MASTERID and still changes UNITS.
TEST(SetupValues, SavingKeepsTheStationIdAndTheServiceKeysUntouched) {
    TempDir dir;
    dir.Write("s.ini", "[SETTINGS]\nMASTERID=123-456-789\nONLINEURL=https://x.test/\n"
                       "LANPASSWORD=secret\n");
    TSetupValues v = SetupValuesFrom(LoadSettings(dir.File("s.ini")), TSetupEditor::Dialog);
    v.SetNumber("UNITS", 1);
    ASSERT_TRUE(SaveSetup(dir.File("s.ini"), v));
    TSettings back = LoadSettings(dir.File("s.ini"));
    EXPECT_EQ(back.MASTERID, "123-456-789");
    EXPECT_EQ(back.UNITS, 1);
    EXPECT_EQ(back.ONLINEURL, "https://x.test/");
    EXPECT_EQ(back.LANPASSWORD, "secret");
}

// The service page holds LANPASSWORD, but its Text is empty. Saving that empty text keeps the
// stored value, while a new text is stored in a form VerifyPassword accepts and the clear text
// appears nowhere in the file.
TEST(SetupValues, ABlankPasswordKeepsTheStoredOne) {
    TempDir dir;
    dir.Write("s.ini", "[SETTINGS]\nLANPASSWORD=secret\n");
    TSetupValues service = SetupValuesFrom(LoadSettings(dir.File("s.ini")));
    EXPECT_TRUE(service.Holds("LANPASSWORD"));
    EXPECT_EQ(service.Text("LANPASSWORD"), "") << "never read back out";
    // The surrounding blanks are trimmed on save, as the check of back.ONLINEURL shows.
    service.Set("ONLINEURL", " http://127.0.0.1:1443/ ");
    service.SetFlag("LANSERVICE", true);
    service.Set("LANPORT", "1444");
    ASSERT_TRUE(SaveSetup(dir.File("s.ini"), service));
    TSettings back = LoadSettings(dir.File("s.ini"));
    EXPECT_EQ(back.LANPASSWORD, "secret");
    EXPECT_EQ(back.ONLINEURL, "http://127.0.0.1:1443/");
    EXPECT_TRUE(back.LANSERVICE);
    EXPECT_EQ(back.LANPORT, 1444);

    service.Set("LANPASSWORD", "new one");
    ASSERT_TRUE(SaveSetup(dir.File("s.ini"), service));
    std::string stored = LoadSettings(dir.File("s.ini")).LANPASSWORD;
    EXPECT_TRUE(VerifyPassword("new one", stored)) << stored;
    EXPECT_EQ(dir.Read("s.ini").find("new one"), std::string::npos) << "never kept in clear";
}

// Every row of the table, through the setup and the file: a value other than the default,
// saved as the setup saves it, comes back as that value (a wrong member, kind or key in a row
// fails here).
TEST(SetupValues, EverySettingComesBackFromTheFileAsSaved) {
    TempDir dir;
    const TSettings defaults;
    TSettings changed;
    // Each field is changed according to its type so that every value differs from its default. A
    // bool is flipped, a Choice is set to its last choice and any other int is raised by 7. A
    // Digits text becomes digits, and any other text gets a prefix and its own key.
    for (const TSettingField& field : SettingFields()) {
        std::visit(
            [&](auto member) {
                // member points to a TSettings member, so this reaches that field inside changed.
                auto& value = changed.*member;
                using T = std::remove_reference_t<decltype(value)>;
                if constexpr (std::is_same_v<T, bool>)
                    value = !value;
                else if constexpr (std::is_same_v<T, int>)
                    value = field.Kind == TSettingKind::Choice
                                ? static_cast<int>(field.Choices.size()) - 1
                                : value + 7;
                else
                    value = field.Kind == TSettingKind::Digits ? "8123" : "x-" + value + field.Key;
            },
            field.Member);
        // Guards the table walk itself: if a change left a value equal to its default, the round
        // trip below would prove nothing for that field.
        EXPECT_NE(SettingText(changed, field), SettingText(defaults, field)) << field.Key;
    }
    changed.MODE = static_cast<int>(TStationMode::Master); // a slave would need a master id
    TSetupValues values = SetupValuesFrom(changed);
    // The password is stored as a hash, so it is set here as clear text and checked further down
    // with VerifyPassword instead of as text.
    values.Set("LANPASSWORD", "a new station password");
    ASSERT_TRUE(SaveSetup(dir.File("s.ini"), values));
    TSettings back = LoadSettings(dir.File("s.ini"));
    for (const TSettingField& field : SettingFields()) {
        if (field.Kind == TSettingKind::Password)
            EXPECT_TRUE(VerifyPassword("a new station password", back.LANPASSWORD));
        else
            EXPECT_EQ(SettingText(back, field), SettingText(changed, field)) << field.Key;
    }
}

// What each editor holds, and so writes: the dialog never the keys only the page shows.
TEST(SetupValues, TheDialogHoldsTheKeysOfItsTabsAndThoseShownNowhere) {
    // TSettings{} gives the defaults, so only which keys are held matters here. The page editor,
    // which takes no second argument, holds every field of the table.
    const TSetupValues page = SetupValuesFrom(TSettings{});
    const TSetupValues dialog = SetupValuesFrom(TSettings{}, TSetupEditor::Dialog);
    for (const TSettingField& field : SettingFields()) {
        EXPECT_TRUE(page.Holds(field.Key)) << field.Key;
        // Fields of the OnlineService, VenueService and Publishing sections belong to the page
        // alone.
        bool pageOnly = field.Section == TSetupSection::OnlineService ||
                        field.Section == TSetupSection::VenueService ||
                        field.Section == TSetupSection::Publishing;
        EXPECT_EQ(dialog.Holds(field.Key), !pageOnly) << field.Key;
    }
    EXPECT_TRUE(dialog.Holds("MASTERID"));
    EXPECT_FALSE(dialog.Holds("ONLINEURL"));
}

} // namespace
} // namespace ws
