// Names an organiser typed (or the online service sent) holding markup, served by a running
// station over loopback to the station itself and to another device.
#include "app/station_wiring.h"
#include "competition/current_competition.h"
#include "html/html_text.h"
#include "support/settings.h"
#include "support/station_paths.h"
#include "support/url_coding.h"
#include "testkit/competition_file.h"
#include "testkit/raw_client.h"
#include "testkit/station_dir.h"
#include "testkit/text_checks.h"
#include "testkit/web_station.h"
#include "web/web_application.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace ws {
namespace {

using testkit::TRawClient;
using testkit::TRawResponse;

using testkit::Has;

// Markup that must never reach a page as markup.
const char* const RawMarkup[] = {"<img src=x",       "<script>alert", "<b>1</b>",
                                 "<u>x</u>",         "<i>x</i>",      "<s>x</s>",
                                 "onerror=alert(4)", "<script>steal"};

// Each test starts from an emptied station with a new competition file whose names, categories,
// divisions, venue and times carry the markup of RawMarkup. Every page and answer can then be
// checked for escaping.
class EscapingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Emptying comes first, so no file or setting written by an earlier test is seen.
        testkit::EmptyStation();
        file = testkit::NewCompetitionFile(StationPaths()->Competitions());
        // Categories and divisions are lists separated by ASCII_CHAR(10). The doubled quote in
        // Men''s is SQL quoting and is stored as Men's, which pages must show as Men&#39;s.
        Exec("UPDATE COMPETITION SET C_NAME = 'Cup<s>x</s>', C_TEAM_MAX = 2, C_TOURNAMENT_LINK "
             "= 77, C_CATEGORIES = 'Men''s Open' || ASCII_CHAR(10) || 'Juniors & U18' || "
             "ASCII_CHAR(10) || 'Ladies', C_DIVISIONS = 'North<b>1</b>' || ASCII_CHAR(10) || "
             "'South', C_GRAND_PRIX_RULES = 'max=10' || ASCII_CHAR(10) || 'min=1', C_VENUE = "
             "'Dam<script>steal(8)</script>', C_STARTTIME = '<s>x</s>', C_ENDTIME = "
             "'<u>x</u>'");
        Exec(testkit::InsertSpecies(1, 1, "Bass<i>x</i>"));
        Exec(testkit::InsertSpecies(2, 1, "Carp"));
        // Team 3 has no category and team 4 has Veterans, which is not among the competition's
        // categories; the team editor test checks that both survive a save.
        Team(1, "Sharks<img src=x onerror=alert(1)>", "Men's Open", "North<b>1</b>");
        Team(2, "Carp\"><script>alert(2)</script>", "Juniors & U18", "North<b>1</b>");
        Team(3, "Plain", "", "South");
        Team(4, "Other", "Veterans", "South");
        // The profile text mixes an angler tag, which teamprofile keeps as markup, with a script
        // and an onerror attribute that must not reach any page.
        Exec(testkit::InsertAngler(
            1, "Ann<u>x</u>",
            "<angler>Ann<script>alert(3)</script><img src=y onerror=alert(4)></angler>"
            "<scores>10</scores>"));
        // Every team here has anglers: teams without any are another matter.
        Exec(testkit::InsertAngler(2, "Bob", ""));
        // Teams 1 and 2 get one weigh-in each, with 10 and 20 points, so they appear on the
        // results, bag and fish pages.
        for (int team : {1, 2})
            Exec(testkit::InsertWeighIn({.Team = team, .Weight = 2.5, .Points = 10.0 * team}));
        // Default settings are published before the start so settings left by other tests do not
        // change the pages; TearDown publishes them again.
        PublishSettings(TSettings{});
        web = testkit::StartWebServer({.CompFile = file});
        ASSERT_TRUE(web);
    }
    void TearDown() override {
        web.reset();
        PublishSettings(TSettings{});
    }
    void Exec(const std::string& sql) { testkit::Exec(file, sql); }
    void Team(int id, const std::string& name, const std::string& category,
              const std::string& division) {
        Exec(testkit::InsertTeam({.Id = id,
                                  .Name = name,
                                  .Category = category,
                                  .Division = division,
                                  .Tag = std::to_string(id)}));
    }
    std::string Value(const std::string& sql) { return testkit::Value(file, sql); }
    TRawResponse Send(const std::string& request, const char* from) {
        TRawClient client(web->BoundPort(), from);
        EXPECT_TRUE(client.Connected());
        client.Send(request);
        return client.Read();
    }
    // As the links and scripts of the station's pages ask.
    std::string Get(const std::string& target, const char* from) {
        // Only the body is returned; the status and headers are dropped.
        return Send("GET /" + target +
                        " HTTP/1.1\r\nHost: 127.0.0.1\r\nReferer: http://127.0.0.1/home\r\n\r\n",
                    from)
            .Body;
    }
    std::string Post(const std::string& target, const std::string& body) {
        return Send("POST /" + target +
                        " HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: http://127.0.0.1\r\nContent-Type: "
                        "application/x-www-form-urlencoded\r\nContent-Length: " +
                        std::to_string(body.size()) + "\r\n\r\n" + body,
                    "127.0.0.1")
            .Body;
    }

    std::string file;
    // The hooks of every layer, as the station wires them.
    TStationWiring wiring{*StationPaths()};
    std::unique_ptr<TWebServer> web;
};

TEST_F(EscapingTest, NamesReachEveryPageAndEventAsText) {
    const std::string sharks = "Sharks&lt;img src=x onerror=alert(1)&gt;";
    // This is the competition argument compteams is given below: the URL-encoded file path
    // followed by a bar.
    const std::string file1 = UrlEncode(file) + "|";
    // Puts team 1 and species 1 on the scale with the team's name sent raw in the query, so the
    // onscale page has a fish to show.
    Get("setteam?ChangedID=scalefish&Team=" + UrlEncode("Sharks<img src=x onerror=alert(1)>") +
            "&TeamID=1&Fish=1&",
        "127.0.0.1");
    struct Case {
        std::string target;
        const char* from;
        std::string shown; // the escaped name that proves the page shows it
    } cases[] = {
        {"results", "127.0.0.2", sharks},
        {"results", "127.0.0.2", "<div id=\"pageheader\">Cup&lt;s&gt;x&lt;/s&gt;"},
        {"catresults", "127.0.0.2", "Men&#39;s Open"},
        {"weighed", "127.0.0.2", "Bass&lt;i&gt;x&lt;/i&gt;"},
        {"heavyfish", "127.0.0.2", "Carp&quot;&gt;&lt;script&gt;alert(2)"},
        {"heavybag", "127.0.0.2", sharks + " (Ann&lt;u&gt;x&lt;/u&gt;)"},
        {"divresult", "127.0.0.2", "North&lt;b&gt;1&lt;/b&gt;"},
        {"divtotresult", "127.0.0.2", "North&lt;b&gt;1&lt;/b&gt;"},
        {"rawresults", "127.0.0.2", sharks},
        {"teams", "127.0.0.2", sharks},
        {"compinfo", "127.0.0.2", "Cup&lt;s&gt;x&lt;/s&gt;"},
        {"compinfo", "127.0.0.2", "Bass&lt;i&gt;x&lt;/i&gt;"},
        {"getoverallposistion", "127.0.0.2", sharks},
        {"getcategories", "127.0.0.2", "Juniors &amp; U18"},
        {"geteverybody", "127.0.0.2", sharks},
        {"getdailybag", "127.0.0.2", sharks},
        {"getheaviestfish", "127.0.0.2", "Bass&lt;i&gt;x&lt;/i&gt;"},
        {"getareastandings", "127.0.0.2", "North&lt;b&gt;1&lt;/b&gt;"},
        {"getareadetail", "127.0.0.2", "North&lt;b&gt;1&lt;/b&gt;"},
        {"geteverybodydetail", "127.0.0.2", sharks},
        {"getscaleonly", "127.0.0.2", sharks},
        {"minidashboard2", "127.0.0.2", sharks},
        {"teamprofile?teamid=1&", "127.0.0.2", "<angler>Ann"},
        {"teamprofile?teamid=1&", "127.0.0.2", sharks},
        {"getweighstation", "127.0.0.1", sharks + " (Ann&lt;u&gt;x&lt;/u&gt;)(1)</option>"},
        {"getweighstation", "127.0.0.1", ">Bass&lt;i&gt;x&lt;/i&gt;</option>"},
        {"compteams?" + file1, "127.0.0.1", "Value=\"Men&#39;s Open\">Men&#39;s Open</option>"},
        {"listdiscard", "127.0.0.1", "Carp&quot;&gt;&lt;script&gt;alert(2)"},
        {"onscale", "127.0.0.2", "Bass&lt;i&gt;x&lt;/i&gt;"},
        {"selectcomp", "127.0.0.1", "<td>Cup&lt;s&gt;x&lt;/s&gt;</td>"},
        {"results", "127.0.0.2", " Dam&lt;script&gt;steal(8)&lt;/script&gt;</div>"},
        {"heavyfish", "127.0.0.2", " Dam&lt;script&gt;steal(8)&lt;/script&gt;</div>"},
        {"weighed", "127.0.0.2", " Dam&lt;script&gt;steal(8)&lt;/script&gt;</div>"},
        {"compinfo", "127.0.0.2", "Dam&lt;script&gt;steal(8)&lt;/script&gt;"},
        {"currenttime", "127.0.0.2", "START</tl>&nbsp;&lt;s&gt;x&lt;/s&gt;"},
        {"currenttime", "127.0.0.2", "END</tl>&nbsp;&lt;u&gt;x&lt;/u&gt;"},
    };
    // Each page is checked twice: it must hold the escaped text, which proves the name reached it,
    // and it must hold none of RawMarkup anywhere. For example, results must contain Sharks&lt;img
    // and must not contain <img src=x.
    for (const auto& c : cases) {
        std::string body = Get(c.target, c.from);
        std::string label = c.target + " from " + c.from;
        EXPECT_THAT(body, HasSubstr(c.shown)) << label << " lacks " << c.shown << "\n" << body;
        // RawMarkup lists onerror=alert(4) rather than alert(1) because the escaped team name
        // still holds onerror=alert(1) as plain text; alert(4) appears only in the angler's
        // profile.
        for (const char* raw : RawMarkup)
            EXPECT_THAT(body, Not(HasSubstr(raw))) << label << " holds " << raw;
    }
}

// The tag lookup of the weigh station page is data, never a page: its name cannot become markup
// whatever the browser makes of the answer.
TEST_F(EscapingTest, TheTagLookupAnswersJson) {
    // Tag 9 belongs to no team and is answered with teamid -1 and an empty name. The names of the
    // known tags are followed by their angler in parentheses.
    struct Case {
        const char* tag;
        std::string body;
    } cases[] = {
        {"1", "{ \"teamid\":\"1\" , \"teamname\":\"Sharks\\u003cimg src=x "
              "onerror=alert(1)\\u003e "
              "(Ann\\u003cu\\u003ex\\u003c/u\\u003e)\" }"},
        {"2", "{ \"teamid\":\"2\" , \"teamname\":\"Carp\\\"\\u003e\\u003cscript\\u003ealert(2)"
              "\\u003c/script\\u003e (Bob)\" }"},
        {"9", "{ \"teamid\":\"-1\" , \"teamname\":\"\" }"},
    };
    for (const auto& c : cases)
        for (const char* from : {"127.0.0.1", "127.0.0.2"}) {
            TRawResponse answer = Send(std::string("GET /findteambytag?tagno=") + c.tag +
                                           " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
                                       from);
            EXPECT_EQ(answer.Header("content-type"), "application/json") << c.tag << from;
            EXPECT_EQ(answer.Header("x-content-type-options"), "nosniff") << c.tag << from;
            // The JSON object is followed by CRLF.
            EXPECT_EQ(answer.Body, c.body + "\r\n") << c.tag << from;
        }
}

// Texts stored before cleaning existed come out cleaned when the record is loaded.
TEST_F(EscapingTest, RichTextsOfAnOldFileAreShownCleaned) {
    // Written directly by SQL, these texts reach the file uncleaned: a script, an onload handler,
    // an iframe and a javascript: link.
    Exec("UPDATE COMPETITION SET C_ANNOUNCEMENTS = '<p>Start<script>alert(5)</script></p>', "
         "C_SPONSORS = '<div class=\"photobanner\"><img class=\"first\" "
         "src=\"html/image-1.jpg\" onload=\"alert(6)\"></div>', C_RULES = '<iframe "
         "src=\"https://x.example\"></iframe><ol><li>Rule</li></ol>', C_ORGANISORS = '<a "
         "href=\"javascript:alert(7)\">Club</a>'");
    // Selecting the competition again reloads the record from the file.
    Get("setasdefault?" + std::filesystem::path(file).filename().string(), "127.0.0.1");
    // Start exists only in the new text, so this proves the record was reloaded before the pages
    // are compared.
    ASSERT_THAT(CurrentCompetition()->CompInfo.Announcements, HasSubstr("Start"));
    struct Case {
        const char* page;
        std::string shown;
    } cases[] = {
        {"announcements", "<p>Start</p>"},
        {"sponsors", "<div class=\"photobanner\"><img class=\"first\" src=\"html/image-1.jpg\">"},
        {"rules", "<ol><li>Rule</li></ol>"},
        {"organisors", "<a>Club</a>"},
    };
    // Each page must keep the harmless markup exactly, for example <a>Club</a> with its href gone,
    // and must drop all three active forms.
    for (const auto& c : cases) {
        std::string body = Get(c.page, "127.0.0.2");
        EXPECT_THAT(body, HasSubstr(c.shown)) << c.page << "\n" << body;
        for (const char* active : {"alert(", "<iframe", "javascript:"})
            EXPECT_THAT(body, Not(HasSubstr(active))) << c.page << " holds " << active;
    }
}

// The form as a browser posts it: every input and the selected option of every drop-down
// (the first one when none is selected), entities decoded; scripts are not part of it.
std::string BrowserPost(std::string page) {
    // Scripts are cut out first so that tags inside script strings are not taken as form fields.
    // An unclosed <script removes the rest of the page, and 9 is the length of </script>.
    for (auto at = page.find("<script"); at != std::string::npos; at = page.find("<script")) {
        auto end = page.find("</script>", at);
        page.erase(at, end == std::string::npos ? std::string::npos : end + 9 - at);
    }
    // Returns the entity-decoded value of name="..." in tag, or an empty string when it is absent.
    // The match needs a leading space and is case-sensitive. For <input name="x">, the match
    // starts at 6 and at becomes 6+4+3=13, the x.
    auto attribute = [](const std::string& tag, const std::string& name) {
        auto at = tag.find(" " + name + "=\"");
        if (at == std::string::npos) return std::string();
        at += name.size() + 3;
        return UnescapeHTML(tag.substr(at, tag.find('"', at) - at));
    };
    std::string body;
    // Joins pairs with & and URL-encodes both sides, as a form-encoded browser post does.
    auto add = [&](const std::string& name, const std::string& value) {
        body += (body.empty() ? "" : "&") + UrlEncode(name) + "=" + UrlEncode(value);
    };
    // Only fields between the updateteams form's opening tag and the next </form> are read.
    std::size_t at = page.find("<form name=\"nd\" id=\"updateteams\"");
    std::size_t formEnd = page.find("</form>", at);
    // Each step moves to the next tag, and the loop ends at the first tag at or after </form>.
    while ((at = page.find('<', at + 1)) < formEnd) {
        std::string tag = page.substr(at, page.find('>', at) + 1 - at);
        if (tag.rfind("<input", 0) == 0) {
            // A browser sends neither submit buttons nor disabled inputs, so both are left out.
            if (attribute(tag, "type") == "submit" || Has(tag, "disabled=")) continue;
            add(attribute(tag, "name"), attribute(tag, "value"));
        } else if (tag.rfind("<select", 0) == 0) {
            // For a drop-down, the options up to </select> are searched. The selected option is
            // sent, or the first one, as a browser does.
            std::string select = page.substr(at, page.find("</select>", at) - at);
            auto chosen = select.find("<option selected");
            if (chosen == std::string::npos) chosen = select.find("<option");
            // The option's attribute is read as Value with a capital V, as the station writes it,
            // and is decoded, so Men&#39;s Open is posted as Men's Open.
            add(attribute(tag, "name"),
                attribute(select.substr(chosen, select.find('>', chosen) - chosen), "Value"));
        }
    }
    return body;
}

// Posting the editor unchanged must leave every team's category and division as stored. This
// covers a category with an apostrophe, one with an ampersand, an empty one, and Veterans.
TEST_F(EscapingTest, SavingTheTeamEditorKeepsEveryTeamsCategory) {
    std::string page = Get("compteams?" + UrlEncode(file) + "|", "127.0.0.1");
    ASSERT_THAT(page, HasSubstr("id=\"updateteams\"")) << page;
    // updateteams takes the URL-encoded competitions directory; the body is what a browser would
    // submit from the page.
    std::string saved =
        Post("updateteams?" + UrlEncode(StationPaths()->Competitions()), BrowserPost(page));
    EXPECT_THAT(saved, Not(HasSubstr("Error"))) << saved;
    struct Case {
        int team;
        std::string category, division;
    } cases[] = {
        {1, "Men's Open", "North<b>1</b>"},
        {2, "Juniors & U18", "North<b>1</b>"},
        {3, "", "South"},
        {4, "Veterans", "South"},
    };
    for (const auto& c : cases) {
        std::string id = std::to_string(c.team);
        EXPECT_EQ(Value("SELECT T_CATEGORY FROM TEAM WHERE T_ID = " + id), c.category) << id;
        EXPECT_EQ(Value("SELECT T_DIVISION FROM TEAM WHERE T_ID = " + id), c.division) << id;
    }
    // The markup-laden name makes the round trip too: escaped on the page, decoded in the post,
    // and stored exactly as before.
    EXPECT_EQ(Value("SELECT T_NAME FROM TEAM WHERE T_ID = 2"), "Carp\"><script>alert(2)</script>");
}

} // namespace
} // namespace ws
