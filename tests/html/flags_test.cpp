/*
 * Checks that ReplaceFlags turns each flag tag into a name plus a picture from html/flags/<size>
 * under a root, and falls back to the name when the picture is missing. It also checks that names
 * are escaped and never reach files outside their size folder. The fixture writes placeholder
 * pictures for two countries in sizes 16 and 32 into a temporary root. The HTMLText tests cover
 * cell escaping, one-level unescaping and plain text turned into HTML.
 */
#include "html/flags.h"
#include "html/html_text.h"

#include "testkit/temp_dir.h"

#include <gtest/gtest.h>

namespace ws {
namespace {

class FlagsTest : public ::testing::Test {
  protected:
    FlagsTest() {
        for (const char* size : {"16", "32"}) {
            dir.Write(std::string("html/flags/") + size + "/South Africa.png", "png");
            dir.Write(std::string("html/flags/") + size + "/Namibia.png", "png");
        }
    }
    // Expected NameThenImage markup is the name in a span, a non-breaking space, then the image
    // with width and height equal to the size.
    std::string Image(const std::string& name, const std::string& size) {
        return "<span style=\"vertical-align:middle;\">" + name + " </span>&nbsp;<img src=\"" +
               "html/flags/" + size + "/" + name + ".png\" width=\"" + size + "\" height=\"" +
               size + "\" style=\"vertical-align:middle;\"/>";
    }
    std::string Replace(const std::string& html) {
        return ReplaceFlags(html, TFlagLayout::NameThenImage, dir.Path().string());
    }
    testkit::TempDir dir;
};

// Names are matched in title case, so SOUTH AFRICA and namibia find their pictures. A size once
// given applies to later tags without one, while an unknown size such as 20 leaves 16 in force. A
// tag with no close is removed and its text kept, and a tag cut off inside its attributes removes
// the rest of the text.
TEST_F(FlagsTest, ReplacesTagsAndCarriesTheSizeForward) {
    struct Case {
        const char* name;
        std::string html, expected;
    } cases[] = {
        {"no tags", "<b>plain</b> text", "<b>plain</b> text"},
        {"size stays for the next tag",
         "<flag size=\"32\">SOUTH AFRICA</flag>, <flag>namibia</flag>!",
         Image("South Africa", "32") + ", " + Image("Namibia", "32") + "!"},
        {"unknown size keeps 16", "<flag size=\"20\">NAMIBIA</flag>|<flag>namibia</flag>",
         Image("Namibia", "16") + "|" + Image("Namibia", "16")},
        {"one name in two sizes",
         "<flag size=\"32\">Namibia</flag><flag size=\"16\">Namibia</flag>",
         Image("Namibia", "32") + Image("Namibia", "16")},
        {"no picture gives the name", "<td><flag size=\"16\">ATLANTIS</flag></td>",
         "<td>Atlantis</td>"},
        {"unclosed tag is dropped", "a <flag size=\"16\">Namibia b", "a Namibia b"},
        {"tag without end", "x<flag size=", "x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Replace(c.html), c.expected) << c.name;
}

TEST_F(FlagsTest, ImageFirstAndHiddenName) {
    std::string root = dir.Path().string();
    // ImageOnly puts the image first and leaves the span empty. With size 24, which has no folder,
    // ImageThenName gives only the name.
    EXPECT_EQ(FlagImage("Namibia", "16", TFlagLayout::ImageOnly, root),
              "<img src=\"html/flags/16/Namibia.png\" width=\"16\" height=\"16\" "
              "style=\"vertical-align:middle;\"/>&nbsp;<span style=\"vertical-align:middle;\">"
              "</span>");
    EXPECT_EQ(FlagImage("Namibia", "24", TFlagLayout::ImageThenName, root), "Namibia");
}

// A division name is organiser's text: escaped or not when it arrives, it is written escaped and
// never names a picture outside its size folder.
TEST_F(FlagsTest, NamesAreWrittenEscaped) {
    // An escaped name is unescaped once before lookup, so A&amp;B finds A&b.png and is written
    // escaped again. html/secret.png sits where ../../secret would lead from a size folder, yet
    // the expected output is plain text with no image.
    dir.Write("html/flags/16/A&b.png", "png");
    dir.Write("html/secret.png", "png");
    struct Case {
        const char* name;
        std::string html, expected;
    } cases[] = {
        {"markup in a name", "<flag size=\"16\"><script>x</script></flag>",
         "&lt;script&gt;x&lt;/script&gt;"},
        {"already escaped", "<flag size=\"16\">&lt;b&gt;</flag>", "&lt;b&gt;"},
        {"picture of an escaped name", "<flag size=\"16\">A&amp;B</flag>", Image("A&amp;b", "16")},
        {"no way out of the folder", "<flag size=\"16\">../../secret</flag>", "../../Secret"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Replace(c.html), c.expected) << c.name;
}

// A flag wrapper survives only when it spans the whole text with just a size attribute, and its
// inner text is still escaped. Text before the tag, another attribute or a missing close makes the
// whole text escaped.
TEST(HTMLText, CellTextKeepsOnlyAWholeFlagWrapper) {
    struct Case {
        std::string text, expected;
    } cases[] = {
        {"Men's <b>", "Men&#39;s &lt;b&gt;"},
        {"<flag size=\"32\">A<i></flag>", "<flag size=\"32\">A&lt;i&gt;</flag>"},
        {"<flag size=\"16\"></flag>", "<flag size=\"16\"></flag>"},
        {"x<flag size=\"16\">A</flag>", "x&lt;flag size=&quot;16&quot;&gt;A&lt;/flag&gt;"},
        {"<flag size=\"16\" onload=x>A</flag>",
         "&lt;flag size=&quot;16&quot; onload=x&gt;A&lt;/flag&gt;"},
        {"<flag size=\"16\">", "&lt;flag size=&quot;16&quot;&gt;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EscapeCellText(c.text), c.expected) << c.text;
    // UnescapeHTML undoes one level only, so &amp;amp; becomes &amp;, and it leaves &nbsp; as it
    // is.
    EXPECT_EQ(UnescapeHTML("&lt;a href=&quot;x&quot;&gt;&#39;&amp;amp;&nbsp;"),
              "<a href=\"x\">'&amp;&nbsp;");
}

TEST(HTMLText, LineBreaksBlanksAndTabs) {
    // Spaces become &nbsp; and a tab becomes four of them. \n becomes <br/>, with the \r kept
    // before it.
    EXPECT_EQ(TextToHTML("a b\r\n\tc"), "a&nbsp;b\r<br/>&nbsp;&nbsp;&nbsp;&nbsp;c");
    // Each line splits at its first =, so the value keeps later = signs, and a line with none gets
    // an empty value cell.
    EXPECT_EQ(NameValueTable("Venue=Lake=North\r\nDays\n"),
              "<table border=\"1\"><tr><td>Venue</td><td>Lake=North</td></tr>"
              "<tr><td>Days</td><td></td></tr></table>");
    EXPECT_EQ(EscapeHTML("<a href=\"x\">&'</a>"),
              "&lt;a href=&quot;x&quot;&gt;&amp;&#39;&lt;/a&gt;");
}

} // namespace
} // namespace ws
