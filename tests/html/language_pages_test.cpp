/*
 * Tests the language editor pages, EditLanguagePage and UpdateLanguageMaintenance, against .lang
 * files written into a temporary directory. The fixture writes 65 AFRIKAANS phrases whose
 * translations run in reverse, so sorting by phrase and sorting by translation give opposite
 * orders. It also writes a ZULU file with quotes, an ampersand and tags. Page sets the query and
 * renders; Posted fields stand for a submitted form. The tests check 20-row paging, sort links,
 * the language chooser, escaping, and what an update writes back to the file.
 */
#include "html/language_pages.h"

#include "testkit/temp_dir.h"
#include "testkit/text_checks.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace ws {
namespace {

// Zero-pads to two digits, so phrase names sort as text in numeric order: 5 gives 05.
std::string Numbered(int i) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", i);
    return buffer;
}

class LanguagePagesTest : public ::testing::Test {
  protected:
    LanguagePagesTest() {
        // 65 phrases, translated in the reverse order of the phrases.
        std::string afrikaans;
        for (int i = 1; i <= 65; ++i)
            afrikaans += "Phrase " + Numbered(i) + "=Frase " + Numbered(66 - i) + "\r\n";
        dir.Write("lang/AFRIKAANS.lang", afrikaans);
        // One plain pair, and one phrase with quotes, an ampersand and tags whose translation
        // holds a double quote.
        dir.Write("lang/ZULU.lang", "Fish=Inhlanzi\r\nA \"quoted\" & <b>bold</b>=x\"y\r\n");
        request.LangDirectory = dir.Path().string() + "/lang";
        // The reader language is given in lowercase, yet the chooser test expects ZULU selected.
        request.ReaderLanguage = "zulu";
    }
    // Replaces the query and renders. A failing TResult is reported with its Message, and whatever
    // was written is still returned.
    std::string Page(std::vector<std::string> query) {
        request.Query = std::move(query);
        std::string page;
        TResult result = EditLanguagePage(request, page);
        EXPECT_TRUE(result) << result.Message;
        return page;
    }
    testkit::TempDir dir;
    TLanguagePageRequest request;
};

TEST_F(LanguagePagesTest, PageThreeShowsRowsFortyOneToSixty) {
    // With 20 rows a page, page 3 holds rows 41 to 60. Here order=1 with dir=desc lists phrases
    // ascending.
    std::string page = Page({"order=1", "dir=desc", "language=0", "page=3"});
    EXPECT_THAT(page, Not(HasSubstr(">Phrase 40<")));
    EXPECT_THAT(page, HasSubstr(">Phrase 41<"));
    EXPECT_THAT(page, HasSubstr(">Phrase 60<"));
    EXPECT_THAT(page, Not(HasSubstr(">Phrase 61<")));
    // Phrase 41's translation, Frase 25, is in a 100-wide text input named language~phrase.
    EXPECT_THAT(page,
                HasSubstr("name=\"AFRIKAANS~Phrase 41\"  id=\"AFRIKAANS~Phrase 41\"  type=\"text\" "
                          "size=\"100\" maxlength=\"100\" value=\"Frase 25\""));
    // The previous and next links keep every parameter, joined by |, and change only page.
    EXPECT_THAT(page, HasSubstr("<div class=\"pages\" align=\"right\">"
                                "<A href=\"editlang?order=1|dir=desc|language=0|page=2\""));
    EXPECT_THAT(page, HasSubstr(")&nbsp;<A href=\"editlang?order=1|dir=desc|language=0|page=4\""));
    EXPECT_THAT(page,
                HasSubstr("<form name=\"nd\" action=\"updatelanguagemaintenance?order=1|dir=desc|"
                          "language=0|page=3\" method=\"POST\">"));
    EXPECT_THAT(page,
                HasSubstr("<CAPTION CLASS=\"tablecaption\">Translation of ENGLISH to AFRIKAANS"));
    // The row count is the rows on this page, not all 65.
    EXPECT_THAT(page, HasSubstr("TOTALS (Row count 20)"));
    EXPECT_THAT(page, HasSubstr("<OPTION SELECTED VALUE=\"0\">AFRIKAANS</OPTION>"));
}

TEST_F(LanguagePagesTest, NextLinkOnlyAfterAFullPage) {
    // Page 4 holds rows 61 to 65, fewer than 20, so it has a link back to page 3 and none to page
    // 5.
    std::string last = Page({"language=0", "page=4"});
    EXPECT_THAT(last, HasSubstr(">Phrase 65<"));
    EXPECT_THAT(last, HasSubstr("page=3\""));
    EXPECT_THAT(last, Not(HasSubstr("page=5\"")));

    // A page number beyond any real page is expected to show as 1000000 in the page field, with no
    // rows.
    std::string beyond = Page({"language=0", "page=99999999999"});
    EXPECT_THAT(beyond, HasSubstr("value=\"1000000\">"));
    EXPECT_THAT(beyond, Not(HasSubstr(">Phrase")));

    // ZULU has only two phrases, so no pager div is written.
    std::string single = Page({"language=1"});
    EXPECT_THAT(single, Not(HasSubstr("<div class=\"pages\"")));
}

TEST_F(LanguagePagesTest, SortsByTheChosenColumnInTheOppositeDirection) {
    // dir=asc was shown last, so the rows now come descending, and the links offer "desc".
    std::string page = Page({"order=2", "dir=asc", "language=0", "page=1"});
    auto first = page.find(">Frase 65<");
    // Translations appear only as input values, so the order is checked through value= text.
    ASSERT_EQ(first, std::string::npos) << "translations are in the inputs, not cells";
    auto high = page.find("value=\"Frase 65\"");
    auto low = page.find("value=\"Frase 64\"");
    ASSERT_NE(high, std::string::npos);
    // Frase 65 comes before Frase 64, so the rows are descending by translation.
    EXPECT_LT(high, low);
    // Both column header links offer desc on page 1. The next-page link keeps the current dir=asc.
    EXPECT_THAT(page, HasSubstr("<A href=\"editlang?order=1|dir=desc|language=0|page=1\""));
    EXPECT_THAT(page, HasSubstr("<A href=\"editlang?order=2|dir=desc|language=0|page=1\""));
    EXPECT_THAT(page, HasSubstr("editlang?order=2|dir=asc|language=0|page=2\""));

    // With no order given, rows are in ascending phrase order.
    std::string byPhrase = Page({"language=0"});
    EXPECT_LT(byPhrase.find(">Phrase 01<"), byPhrase.find(">Phrase 02<"));
}

TEST_F(LanguagePagesTest, ChooserSelectsTheReadersLanguageWithoutAChoice) {
    // With no language chosen, the reader's language is selected, page=0 is shown as 1, and no
    // update form is written.
    std::string page = Page({"page=0"});
    EXPECT_THAT(page, HasSubstr("<OPTION VALUE=\"0\">AFRIKAANS</OPTION>"
                                "<OPTION SELECTED VALUE=\"1\">ZULU</OPTION></SELECT>"));
    EXPECT_THAT(page, HasSubstr("type=\"NUMBER\" value=\"1\">"));
    EXPECT_THAT(page, Not(HasSubstr("updatelanguagemaintenance")));
}

TEST_F(LanguagePagesTest, PostedLanguageWinsOverTheQuery) {
    // The posted language=1 overrides the query's language=0, while the page field still shows the
    // query's page=1.
    request.Posted = {"language=1", "page=2"};
    std::string page = Page({"language=0", "page=1"});
    EXPECT_THAT(page, HasSubstr("to ZULU"));
    EXPECT_THAT(page, HasSubstr("value=\"1\">")) << "the query's page comes first";
}

TEST_F(LanguagePagesTest, BadLanguageNumbersFail) {
    // Index 2 is past the two files. A negative index or a non-number also makes EditLanguagePage
    // return a failing result.
    for (const char* language : {"language=2", "language=-1", "language=x"}) {
        request.Query = {language};
        std::string page;
        EXPECT_FALSE(EditLanguagePage(request, page)) << language;
    }
}

TEST_F(LanguagePagesTest, PhrasesAndTranslationsAreShownAsText) {
    // Phrases in cells, in input names and in translation values are HTML-escaped: quotes,
    // ampersands and angle brackets.
    std::string page = Page({"language=1"});
    EXPECT_THAT(page, HasSubstr(">A &quot;quoted&quot; &amp; &lt;b&gt;bold&lt;/b&gt;<"));
    EXPECT_THAT(page,
                HasSubstr("name=\"ZULU~A &quot;quoted&quot; &amp; &lt;b&gt;bold&lt;/b&gt;\""));
    EXPECT_THAT(page, HasSubstr("value=\"x&quot;y\""));
}

TEST_F(LanguagePagesTest, UpdateKeepsOldTranslationsForEmptyValues) {
    request.Query = {"order=1", "dir=desc", "language=0", "page=1"};
    // Posts a new translation containing quotes, an empty value, and a phrase the file does not
    // have.
    request.Posted = {"AFRIKAANS~Phrase 01=Nuwe \"frase\"",
                      "AFRIKAANS~Phrase 02=", "AFRIKAANS~Unknown=x"};
    std::string page = UpdateLanguageMaintenance(request);
    // The returned page shows the new translation escaped; the saved file below holds it
    // unescaped.
    EXPECT_THAT(page, HasSubstr("value=\"Nuwe &quot;frase&quot;\"")) << page;
    std::string saved = dir.Read("lang/AFRIKAANS.lang");
    EXPECT_THAT(saved, HasSubstr("Phrase 01=Nuwe \"frase\"\r\n"));
    // An empty posted value keeps the old translation, Frase 64.
    EXPECT_THAT(saved, HasSubstr("Phrase 02=Frase 64\r\n"));
    // A posted phrase that is not in the file is not added.
    EXPECT_THAT(saved, Not(HasSubstr("Unknown")));
    // The file still starts with Phrase 01, so the rows keep their order.
    EXPECT_EQ(saved.substr(0, 11), "Phrase 01=N") << "still sorted";
}

TEST_F(LanguagePagesTest, UpdateFailures) {
    request.Query = {"language=0"};
    // A language part made of path segments fails the update, and no file is created above the
    // temporary directory.
    request.Posted = {"../../escape~Fish=x"};
    EXPECT_EQ(UpdateLanguageMaintenance(request), "Update failed !!");
    EXPECT_FALSE(std::filesystem::exists(dir.Path().parent_path() / "ESCAPE.lang"));

    // language=9 names no file, so the update fails with the same message.
    request.Query = {"language=9"};
    request.Posted = {"ZULU~Fish=Hlanzi"};
    EXPECT_EQ(UpdateLanguageMaintenance(request), "Update failed !!");
}

TEST_F(LanguagePagesTest, NothingPostedChangesNothing) {
    std::string before = dir.Read("lang/ZULU.lang");
    // The editor's own captions are learned in the reader's language; keep them elsewhere.
    request.ReaderLanguage = "ENGLISH";
    request.Query = {"language=1"};
    // With nothing posted, the page is still rendered for ZULU and the file keeps the same bytes.
    EXPECT_THAT(UpdateLanguageMaintenance(request), HasSubstr("to ZULU"));
    EXPECT_EQ(dir.Read("lang/ZULU.lang"), before);
}

} // namespace
} // namespace ws
