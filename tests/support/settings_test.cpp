/*
 * Tests reading and writing the station's ini settings and some program-wide state. LoadSettings
 * reads the SETTINGS section, matching section and key names without regard to case, trimming
 * values and falling back to defaults for a missing file or unreadable numbers; a missing file
 * also gets a fresh station id. SaveSetup writes SetupValuesFrom a TSettings back while keeping
 * comments, blank lines, other sections, unknown keys, key spelling and line ends, so a second
 * save is byte for byte the same. The ProgramState tests cover the version number, the weigh-in
 * date, text shared between threads and float formatting.
 */
#include "support/ini_file.h"
#include "support/program_state.h"
#include "support/setting_fields.h"
#include "support/settings.h"
#include "support/setup_values.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <thread>

namespace ws {
namespace {

using testkit::TempDir;

TEST(Settings, MissingFileGivesDefaultsAndANewStationId) {
    TempDir dir;
    // A missing file is no error: each field takes its default, and MASTERID gets a fresh id of
    // three three-digit groups.
    TSettings s = LoadSettings(dir.File("weighstation.ini"));
    EXPECT_EQ(s.PortNumber(), 1080);
    EXPECT_FALSE(s.PrintingOn());
    EXPECT_EQ(s.PRINTER, "DO NOT PRINT");
    EXPECT_EQ(s.Mode(), TStationMode::Standalone);
    EXPECT_TRUE(s.USECKEDITOR);
    EXPECT_EQ(s.SCROLLDELAY, 200);
    EXPECT_EQ(s.PRINTERWIDTH, 40);
    EXPECT_TRUE(std::regex_match(s.MASTERID, std::regex(R"(\d{3}-\d{3}-\d{3})"))) << s.MASTERID;

    // SaveMasterId on a missing file creates it with just the section header and the id.
    ASSERT_TRUE(SaveMasterId(dir.File("weighstation.ini"), s.MASTERID));
    EXPECT_EQ(dir.Read("weighstation.ini"), "[SETTINGS]\nMASTERID=" + s.MASTERID + "\n");
    EXPECT_EQ(LoadSettings(dir.File("weighstation.ini")).MASTERID, s.MASTERID);
}

TEST(Settings, BadNumbersFallBackAndBooleansAreOneOrZero) {
    TempDir dir;
    // The PORT in another section is ignored and the lower-case settings section still matches;
    // port=abc is kept as text while PortNumber falls back to 1080, and a boolean is true only for
    // 1, so SIGNATURE=yes reads false.
    dir.Write("s.ini", "[other]\nPORT=9\n[settings]\nport=abc\nScrollDelay=fast\nUNITS=1\n"
                       "AUTOSCROLL=1\nUSECKEDITOR=0\nSIGNATURE=yes\nMODE=3\n");
    TSettings s = LoadSettings(dir.File("s.ini"));
    EXPECT_EQ(s.PORT, "abc");
    EXPECT_EQ(s.PortNumber(), 1080);
    EXPECT_EQ(s.SCROLLDELAY, 200);
    EXPECT_EQ(s.UNITS, 1);
    EXPECT_TRUE(s.AUTOSCROLL);
    EXPECT_FALSE(s.USECKEDITOR);
    EXPECT_FALSE(s.SIGNATURE);
    EXPECT_EQ(s.Mode(), TStationMode::Slave);
}

TEST(Settings, SaveRoundTripsAndKeepsOtherSections) {
    TempDir dir;
    // The WINDOW section written here must survive the save.
    dir.Write("s.ini", "[WINDOW]\nLEFT=10\n");
    TSettings s;
    s.PORT = "8080";
    s.PRINTER = "Receipts";
    s.MANYDEVICES = true;
    s.TAGFILTER = "Zone A*";
    s.MASTERID = "123-456-789";
    // Any printer name other than the no-print value turns printing on once loaded back.
    ASSERT_TRUE(SaveSetup(dir.File("s.ini"), SetupValuesFrom(s)));
    TSettings back = LoadSettings(dir.File("s.ini"));
    EXPECT_EQ(back.PortNumber(), 8080);
    EXPECT_TRUE(back.PrintingOn());
    EXPECT_TRUE(back.MANYDEVICES);
    EXPECT_EQ(back.TAGFILTER, "Zone A*");
    EXPECT_EQ(back.MASTERID, "123-456-789");
    EXPECT_EQ(TIniFile(dir.File("s.ini")).ReadInteger("window", "left", 0), 10);
    // A true boolean is written as 1.
    EXPECT_NE(dir.Read("s.ini").find("MANYDEVICES=1\n"), std::string::npos);
}

TEST(Settings, ValuesAreTrimmedOnReading) {
    TempDir dir;
    // The ini reader trims spaces and tabs around keys and values and drops a trailing CR, so
    // SLAVEID with only a CR reads as empty, not as the fallback.
    struct Case {
        const char* line;
        const char* key;
        const char* value;
    } cases[] = {
        {"PRINTER= EPSON", "PRINTER", "EPSON"},
        {"PRINTER =EPSON TM-T20  ", "PRINTER", "EPSON TM-T20"},
        {"\tPORT\t=\t8080\t", "PORT", "8080"},
        {"TAGFILTER=  Zone A*", "TAGFILTER", "Zone A*"},
        {"SLAVEID=\r", "SLAVEID", ""},
    };
    for (const auto& c : cases) {
        dir.Write("s.ini", std::string("[SETTINGS]\n") + c.line + "\n");
        EXPECT_EQ(TIniFile(dir.File("s.ini")).ReadString("SETTINGS", c.key, "?"), c.value)
            << c.line;
    }
    // With CR LF line ends and padded values each setting still loads, and the absent PAIRDEVICES
    // defaults to true.
    dir.Write("s.ini", "[SETTINGS]\r\nPRINTER= EPSON \r\nPORT= 8080 \r\nMANYDEVICES= 1\r\n");
    TSettings s = LoadSettings(dir.File("s.ini"));
    EXPECT_EQ(s.PRINTER, "EPSON");
    EXPECT_TRUE(s.PrintingOn());
    EXPECT_EQ(s.PortNumber(), 8080);
    EXPECT_TRUE(s.MANYDEVICES);
    EXPECT_TRUE(s.PAIRDEVICES) << "weigh devices are paired unless the file says otherwise";
    dir.Write("s.ini", "[SETTINGS]\r\nPAIRDEVICES=0\r\n");
    EXPECT_FALSE(LoadSettings(dir.File("s.ini")).PAIRDEVICES);
}

TEST(Settings, WritingBackKeepsCommentsBlankLinesAndOtherKeys) {
    TempDir dir;
    TSettings s;
    s.PORT = "8080";
    s.PRINTER = "Receipts";
    s.MASTERID = "123-456-789";
    // A key added later is written last, whichever it is.
    const std::string lastKey = SettingFields().back().Key;
    const std::string lastLine = lastKey + "=" + SetupValuesFrom(s).Text(lastKey) + "\n";
    // Each case gives a file and pieces the saved file must still hold: values edited in place, a
    // key's own spelling and spacing up to the equals sign, CR LF line ends, and missing keys such
    // as PRINTER and LANPORT added after the section's last key and before any trailing comment.
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::string> kept; // lines the saved file still holds
    } cases[] = {
        {"comments and blank lines",
         "; weigh station at the dam\n\n[SETTINGS]\n; the receipt printer\nPRINTER= EPSON\n\n"
         "# port for the tablets\nPORT=1080\n",
         {"; weigh station at the dam\n\n[SETTINGS]\n; the receipt printer\nPRINTER=Receipts\n\n"
          "# port for the tablets\nPORT=8080\n"}},
        {"other sections and unknown keys",
         "[WINDOW]\nLEFT=10\n\n[SETTINGS]\nOLDKEY=keep me\nPORT=1\n\n[EXTRA]\nA=b\n",
         {"[WINDOW]\nLEFT=10\n\n[SETTINGS]\nOLDKEY=keep me\nPORT=8080\n", "\n\n[EXTRA]\nA=b\n"}},
        {"key spelling and CR LF line ends",
         "[settings]\r\n  Port = 1\r\n; end\r\n",
         {"[settings]\r\n  Port =8080\r\n", "; end\r\n", "PRINTER=Receipts\r\n"}},
        {"new online keys after the section's last key, before its trailing comment",
         "[SETTINGS]\nPORT=1\n; trailing note\n",
         {"[SETTINGS]\nPORT=8080\n", "LANPORT=1443\n", lastLine + "; trailing note\n"}},
    };
    for (const auto& c : cases) {
        dir.Write("s.ini", c.file);
        ASSERT_TRUE(SaveSetup(dir.File("s.ini"), SetupValuesFrom(s))) << c.name;
        std::string saved = dir.Read("s.ini");
        for (const auto& part : c.kept)
            EXPECT_NE(saved.find(part), std::string::npos) << c.name << ": " << part << "\n"
                                                           << saved;
        // The saved file must load back the edited values and LANPORT's default of 1443, which the
        // save added.
        TSettings back = LoadSettings(dir.File("s.ini"));
        EXPECT_EQ(back.PortNumber(), 8080) << c.name;
        EXPECT_EQ(back.PRINTER, "Receipts") << c.name;
        EXPECT_EQ(back.LANPORT, 1443) << c.name;
        // Saving what was loaded must write the same bytes again.
        ASSERT_TRUE(SaveSetup(dir.File("s.ini"), SetupValuesFrom(back))) << c.name;
        EXPECT_EQ(dir.Read("s.ini"), saved) << c.name << ": a second save changes nothing";
    }
}

TEST(Settings, StationIdPartsStayWithinRange) {
    std::set<std::string> seen;
    for (int i = 0; i < 2000; ++i) {
        std::string id = NewStationId();
        seen.insert(id);
        // The loop reads three digits, skips the separator and goes on until the id runs out.
        for (std::string rest = id; !rest.empty();) {
            int part = std::stoi(rest.substr(0, 3));
            EXPECT_GE(part, 100);
            EXPECT_LE(part, 998);
            rest = rest.size() > 4 ? rest.substr(4) : "";
        }
    }
    // Over 2000 ids fewer than ten repeats are allowed, so the ids must vary widely.
    EXPECT_GT(seen.size(), 1990u);
}

TEST(ProgramState, VersionControlWeighsTheFourParts) {
    EXPECT_EQ(VersionControlFor("1.9.7.0"), "19700");
    EXPECT_EQ(VersionControlFor("2.0.1.5"), "20105");
    EXPECT_EQ(VersionControlFor("1.x"), "10000");
    EXPECT_EQ(VersionControlFor(ProgramVersion()), VersionControl());
}

TEST(ProgramState, TheWeighInDateTurnsAtMidnightUnlessSetByHand) {
    using namespace std::chrono;
    // The hand-set date differs from both days, so it cannot be mistaken for either.
    const TDate day1 = 2026y / June / 1, day2 = 2026y / June / 2, chosen = 2026y / May / 30;
    struct TCase {
        const char* Name;
        bool ByHand;
        TDate OnDay1, OnDay2;
    } cases[] = {
        {"following the calendar", false, day1, day2},
        {"set by hand", true, chosen, chosen},
    };
    for (const auto& c : cases) {
        if (c.ByHand)
            SetWeighInDateByHand(chosen);
        else
            FollowCalendarForWeighInDate();
        EXPECT_EQ(WeighInDateSetByHand(), c.ByHand) << c.Name;
        EXPECT_EQ(WeighInDateOn(day1), c.OnDay1) << c.Name;
        EXPECT_EQ(WeighInDateOn(day2), c.OnDay2) << c.Name;
        EXPECT_EQ(WeighInDate(), c.ByHand ? chosen : Today()) << c.Name;
    }
    // Resets the program-wide state, so later tests follow the calendar again.
    FollowCalendarForWeighInDate();
}

TEST(ProgramState, SharedTextIsReadWholeWhileReplaced) {
    // Two texts of different lengths make any torn read match neither; 0.000 is also accepted.
    const std::string a(200, 'a'), b(300, 'b');
    std::atomic<bool> torn{false};
    std::thread writer([&] {
        for (int i = 0; i < 20000; ++i)
            SetScaleWeightText(i % 2 ? a : b);
    });
    for (int i = 0; i < 20000; ++i) {
        std::string seen = ScaleWeightText();
        if (seen != a && seen != b && seen != "0.000") torn = true;
    }
    writer.join();
    EXPECT_FALSE(torn);
}

TEST(ProgramState, FloatsUseAPointWhateverTheLocale) {
    // FormatFloat rounds to the given places and pads with zeros, so 1234.5678 gives 1234.568 and
    // 0.1 gives 0.1000, always with a point.
    EXPECT_EQ(FormatFloat(1234.5678, 3), "1234.568");
    EXPECT_EQ(FormatFloat(0.1, 4), "0.1000");
}

} // namespace
} // namespace ws
