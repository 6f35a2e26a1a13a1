#include "support/password_hash.h"
#include "support/settings.h"
#include "support/setup_values.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>

namespace ws {
namespace {

using testkit::TempDir;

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

TEST(SetupValues, OnlyASlaveNeedsAMasterId) {
    TSetupValues v;
    for (int mode : {0, 1, 2}) {
        v.MODE = mode;
        EXPECT_TRUE(CheckSetup(v)) << mode;
    }
    v.MODE = 3;
    for (const char* id : {"", "  \t"}) {
        v.SLAVEID = id;
        TResult checked = CheckSetup(v);
        EXPECT_FALSE(checked) << "[" << id << "]";
        EXPECT_EQ(checked.ErrorClass, "SlaveWithoutMaster");
    }
    v.SLAVEID = "555-666-777";
    EXPECT_TRUE(CheckSetup(v));
}

TEST(SetupValues, ARefusedSetupWritesNothing) {
    TempDir dir;
    TSetupValues v;
    v.MODE = 3;
    EXPECT_FALSE(SaveSetup(dir.File("s.ini"), v));
    EXPECT_EQ(dir.Read("s.ini"), "");
}

TEST(SetupValues, TextsCannotAddLinesOrKeysToTheFile) {
    TempDir dir;
    TSetupValues v = SetupValuesFrom(LoadSettings(dir.File("s.ini")));
    v.TAGFILTER = "Zone A*\nMODE=2";
    v.PORT = "80x80";
    v.PRINTER = "Receipts\r\n[OTHER]";
    ASSERT_TRUE(SaveSetup(dir.File("s.ini"), v));
    TSettings back = LoadSettings(dir.File("s.ini"));
    EXPECT_EQ(back.TAGFILTER, "Zone A*MODE=2");
    EXPECT_EQ(back.MODE, 0);
    EXPECT_EQ(back.PORT, "8080");
    EXPECT_EQ(back.PRINTER, "Receipts[OTHER]");
}

TEST(SetupValues, SavingKeepsTheStationIdAndTheServiceKeysUntouched) {
    TempDir dir;
    dir.Write("s.ini", "[SETTINGS]\nMASTERID=123-456-789\nONLINEURL=https://x.test/\n"
                       "LANPASSWORD=secret\n");
    TSetupValues v = SetupValuesFrom(LoadSettings(dir.File("s.ini")));
    v.UNITS = 1;
    ASSERT_TRUE(SaveSetup(dir.File("s.ini"), v));
    TSettings back = LoadSettings(dir.File("s.ini"));
    EXPECT_EQ(back.MASTERID, "123-456-789");
    EXPECT_EQ(back.UNITS, 1);
    EXPECT_EQ(back.ONLINEURL, "https://x.test/");
    EXPECT_EQ(back.LANPASSWORD, "secret");
}

TEST(SetupValues, ABlankPasswordKeepsTheStoredOne) {
    TempDir dir;
    dir.Write("s.ini", "[SETTINGS]\nLANPASSWORD=secret\n");
    TServiceSetup service = ServiceSetupFrom(LoadSettings(dir.File("s.ini")));
    EXPECT_TRUE(service.NewLanPassword.empty()) << "never read back out";
    service.ONLINEURL = " http://127.0.0.1:1443/ ";
    service.LANSERVICE = true;
    service.LANPORT = "1444";
    ASSERT_TRUE(SaveServiceSetup(dir.File("s.ini"), service));
    TSettings back = LoadSettings(dir.File("s.ini"));
    EXPECT_EQ(back.LANPASSWORD, "secret");
    EXPECT_EQ(back.ONLINEURL, "http://127.0.0.1:1443/");
    EXPECT_TRUE(back.LANSERVICE);
    EXPECT_EQ(back.LANPORT, 1444);

    service.NewLanPassword = "new one";
    ASSERT_TRUE(SaveServiceSetup(dir.File("s.ini"), service));
    std::string stored = LoadSettings(dir.File("s.ini")).LANPASSWORD;
    EXPECT_TRUE(VerifyPassword("new one", stored)) << stored;
    EXPECT_EQ(dir.Read("s.ini").find("new one"), std::string::npos) << "never kept in clear";
}

} // namespace
} // namespace ws
