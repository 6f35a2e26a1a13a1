#include "testkit/text_checks.h"
#include "web/layout.h"

#include <gtest/gtest.h>

namespace ws {
namespace {

TFrameContext LocalWithoutCompetition() {
    TFrameContext c;
    c.IsLocal = true;
    c.Language = "ENGLISH_ZA";
    return c;
}

TEST(Header, MenusFollowWhoAsksAndTheStationState) {
    struct Case {
        const char* name;
        bool local, manyDevices, loaded, online;
        int mode;
        std::vector<const char*> present, absent;
    } cases[] = {
        {"local, nothing loaded",
         true,
         false,
         false,
         false,
         0,
         {"<tl>Manage</tl>", "<tl>General</tl>", "<div></div>",
          "<div id=\"pageheader\">&nbsp;Tallyfin"},
         {"Live Results", "Weigh Master", "currentcomp"}},
        {"tablet with many devices",
         false,
         true,
         true,
         false,
         0,
         {"Weigh Master", "getweighstation", "<div id=\"currentcomp\">"},
         {"<tl>Manage</tl>", "Weigh Slave"}},
        {"tablet without many devices",
         false,
         false,
         true,
         false,
         0,
         {"Live Results"},
         {"getweighstation", "<tl>Manage</tl>"}},
        {"slave online",
         true,
         false,
         true,
         true,
         3,
         {"Weigh Slave", "uploadresults", "Mode:SLAVE, ID=9-9"},
         {"fetchresults"}},
        {"slave offline", true, false, true, false, 3, {"Weigh Slave"}, {"uploadresults"}},
        {"master online",
         true,
         false,
         true,
         true,
         2,
         {"fetchresults", "<div id=\"pageheader\">Cup&nbsp;<span style=\"color : lime\">",
          "Mode:MASTER, ID=123-456-789"},
         {"uploadresults"}},
    };
    for (const auto& k : cases) {
        TFrameContext c = LocalWithoutCompetition();
        c.IsLocal = k.local;
        c.Settings.MANYDEVICES = k.manyDevices;
        c.Settings.PAIRDEVICES = false; // any device with MANYDEVICES, as before pairing
        c.Settings.MODE = k.mode;
        c.Settings.MASTERID = "123-456-789";
        c.Settings.SLAVEID = "9-9";
        c.OnlineConnected = k.online;
        if (k.loaded) c.CompName = "Cup";
        std::string header = HeaderLines(c, {});
        for (const char* part : k.present)
            EXPECT_THAT(header, HasSubstr(part)) << k.name << ": " << part;
        for (const char* part : k.absent)
            EXPECT_THAT(header, Not(HasSubstr(part))) << k.name << ": " << part;
    }
}

// With pairing on, a spectator's phone sees no weigh menu; a paired tablet sees Weigh Fish but
// not the station's discard list, which it could not open; the station links its devices page.
TEST(Header, TheWeighMenuIsForTheStationAndPairedDevicesOnly) {
    TFrameContext c = LocalWithoutCompetition();
    c.CompName = "Cup";
    c.Settings.MANYDEVICES = true;
    std::string station = HeaderLines(c, {});
    EXPECT_THAT(station, HasSubstr("getweighstation"));
    EXPECT_THAT(station, HasSubstr("listdiscard"));
    EXPECT_THAT(station, HasSubstr("href=\"weighdevices\""));
    c.IsLocal = false;
    std::string phone = HeaderLines(c, {});
    EXPECT_THAT(phone, Not(HasSubstr("getweighstation")));
    EXPECT_THAT(phone, Not(HasSubstr("weighdevices")));
    c.WeighDevice = true;
    std::string tablet = HeaderLines(c, {});
    EXPECT_THAT(tablet, HasSubstr("getweighstation"));
    EXPECT_THAT(tablet, Not(HasSubstr("listdiscard")));
}

TEST(Header, MarksTheReadersLanguageOnly) {
    auto selector = LanguageSelectorLines({"AFRIKAANS", "ENGLISH_ZA"});
    std::string header = HeaderLines(LocalWithoutCompetition(), selector);
    EXPECT_THAT(
        header,
        HasSubstr(" <option value=\"ENGLISH_ZA\" selected>English (South Africa)</option>\r\n"));
    EXPECT_THAT(header, HasSubstr(" <option value=\"AFRIKAANS\">Afrikaans</option>\r\n"));
    TFrameContext unknown = LocalWithoutCompetition();
    unknown.Language = "KLINGON";
    EXPECT_THAT(HeaderLines(unknown, selector), Not(HasSubstr("selected")));
}

TEST(Header, LanguageSelectorShowsReadableNamesAndAlwaysTheDefault) {
    struct Case {
        const char* name;
        std::vector<std::string> files;
        std::vector<const char*> options; // in the order shown
    } cases[] = {
        {"first start, no language file",
         {},
         {"<option value=\"ENGLISH_ZA\">English (South Africa)"}},
        {"default and others, sorted by shown name",
         {"ZULU", "ENGLISH_ZA", "AFRIKAANS", "PORTUGUESE_BR"},
         {">Afrikaans<", ">English (South Africa)<", ">isiZulu<", ">Portuguese (Brazil)<"}},
        {"unknown codes as they are",
         {"KLINGON", "ENGLISH_XX"},
         {">English (South Africa)<", ">ENGLISH_XX<", ">KLINGON<"}},
        {"a code holding markup is escaped",
         {"<B>X"},
         {"value=\"&lt;B&gt;X\">&lt;B&gt;X<", ">English (South Africa)<"}},
    };
    for (const auto& c : cases) {
        std::string select;
        for (const auto& line : LanguageSelectorLines(c.files, "ENGLISH_ZA"))
            select += line + "\n";
        std::size_t from = 0;
        for (const char* option : c.options) {
            auto at = select.find(option, from);
            EXPECT_NE(at, std::string::npos) << c.name << ": " << option << "\n" << select;
            if (at != std::string::npos) from = at;
        }
        EXPECT_THAT(select, Not(HasSubstr("<B>"))) << c.name;
        std::size_t count = 0;
        for (auto at = select.find("<option"); at != std::string::npos;
             at = select.find("<option", at + 1))
            ++count;
        EXPECT_EQ(count, c.options.size()) << c.name << ": each language once";
    }
}

TEST(Header, StationIdsAreShownAsText) {
    TFrameContext c = LocalWithoutCompetition();
    c.CompName = "Cup";
    c.Settings.MASTERID = "<img src=x onerror=alert(1)>";
    c.Settings.SLAVEID = "\"><script>alert(2)</script>";
    c.Settings.MODE = 2;
    std::string master = HeaderLines(c, {});
    EXPECT_THAT(master, HasSubstr("ID=&lt;img src=x onerror=alert(1)&gt;</span>")) << master;
    c.Settings.MODE = 3;
    std::string slave = HeaderLines(c, {});
    EXPECT_THAT(slave, HasSubstr("ID=&quot;&gt;&lt;script&gt;alert(2)&lt;/script&gt;</span>"))
        << slave;
    for (const auto& header : {master, slave}) {
        EXPECT_THAT(header, Not(HasSubstr("<img")));
        EXPECT_THAT(header, Not(HasSubstr("<script")));
    }
}

TEST(Header, LoggedInUserGetsALogoutLink) {
    TFrameContext c = LocalWithoutCompetition();
    c.UserName = "JOHN";
    EXPECT_THAT(HeaderLines(c, {}),
                HasSubstr("<a href=\"tfnlogout?\">JOHN&nbsp;(<tl>Logout</tl>)</a>"));
    c.UserName = "<SCRIPT>ALERT(1)</SCRIPT>";
    std::string header = HeaderLines(c, {});
    EXPECT_THAT(header, HasSubstr("&lt;SCRIPT&gt;ALERT(1)&lt;/SCRIPT&gt;&nbsp;(")) << header;
    EXPECT_THAT(header, Not(HasSubstr("<SCRIPT>")));
}

TEST(Layout, PiecesAndFrame) {
    EXPECT_THAT(AutoRefresh(60, true), HasSubstr(" setInterval(\"autoRefresh()\", 60000);\r\n"));
    EXPECT_EQ(AutoRefresh(60, false), "");
    EXPECT_EQ(Marquee(false, 200, "x"), "x");
    EXPECT_EQ(Marquee(true, 150, "x"),
              "<marquee class=\"myscroll\" direction=\"up\" scrolldelay=\"150\">x</marquee>");
    EXPECT_EQ(SectionBox("Teams", "t"), "<fieldset><legend><tl>Teams</tl></legend>t</fieldset>");

    TFrameContext c;
    c.Document = "changecomp";
    EXPECT_THAT(HeadLines(c), HasSubstr("ckeditor.js"));
    c.Document = "results";
    EXPECT_THAT(HeadLines(c), Not(HasSubstr("ckeditor.js")));

    EXPECT_THAT(FooterLines(1), HasSubstr("<footer style=\"background : blue\">"));
    EXPECT_THAT(FooterLines(0), HasSubstr("<footer style=\"background : red; color : black\">"));
    EXPECT_THAT(FooterLines(7), Not(HasSubstr("<footer")));
}

} // namespace
} // namespace ws
