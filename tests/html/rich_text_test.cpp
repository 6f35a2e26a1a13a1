/*
 * Tests CleanRichText, which takes user-supplied HTML and returns a cleaned copy. One table pairs
 * each script-bearing input with text that must be gone and text that must stay. Another table
 * lists ordinary editor markup that must come back exactly in the cleaner's normal form:
 * attributes quoted, void tags without a slash, style declarations compacted. Further tests check
 * a banner fragment, that cleaning its output again changes nothing, and that very deep or very
 * long runs of tags still give a result with no active script.
 */
#include "html/rich_text.h"
#include "testkit/text_checks.h"

#include <gtest/gtest.h>

#include <string>

namespace ws {
namespace {

// Attacks: the cleaned text must not hold the part named, and keeps the harmless text.
TEST(CleanRichText, AttacksLoseTheirActiveParts) {
    // Each case gives one input, text that must not appear in the output, and text that must.
    struct Case {
        // HasSubstr compares case-sensitively, and an empty kept string matches any output, so
        // those cases test removal only.
        std::string input, absent, kept;
    } cases[] = {
        {"<p>Hi<script>alert(1)</script></p>", "alert", "<p>Hi</p>"},
        {"<SCRIPT SRC=//x.example/a.js></SCRIPT>ok", "script", "ok"},
        {"<img src=x onerror=alert(1)>", "onerror", "<img src=\"x\">"},
        {"<b onclick='steal()' OnMouseOver=x>bold</b>", "steal", "<b>bold</b>"},
        {"<a href=\"javascript:alert(1)\">go</a>", "javascript", "<a>go</a>"},
        {"<a href=\" JaVa\tScRiPt:alert(1)\">go</a>", "alert", "<a>go</a>"},
        {"<a href=\"jav&#x61;script:alert(1)\">go</a>", "alert", "<a>go</a>"},
        {"<a href=\"vbscript:msgbox(1)\">go</a>", "msgbox", "<a>go</a>"},
        {"<a href=\"data:text/html,<script>alert(1)</script>\">go</a>", "data:", "<a>go</a>"},
        {"<img src=\"data:image/svg+xml,<svg onload=alert(1)>\">", "svg", "<img>"},
        {"<iframe src=\"https://x.example\"></iframe>after", "iframe", "after"},
        {"<style>body{display:none}</style>text", "display", "text"},
        {"<div style=\"background:url(javascript:alert(1))\">d</div>", "url(", "<div>d</div>"},
        {"<p style=\"width:expression(alert(1))\">p</p>", "expression", "<p>p</p>"},
        {"<object data=x></object><embed src=x>e", "object", "e"},
        {"<form action=x><input name=p><button>b</button></form>f", "form", "f"},
        {"<svg><script>alert(1)</script></svg>s", "alert", "s"},
        {"<math><mtext><table><mglyph><style><img src=x onerror=alert(1)>", "onerror", ""},
        {"<meta http-equiv=refresh content=0;url=x><base href=x>m", "meta", "m"},
        {"<!-- <script>alert(1)</script> -->c", "alert", "c"},
        {"<p title='\"><script>alert(1)</script>'>t</p>", "<script>", "<p title=\"&quot;&gt;"},
        {"</textarea><script>alert(1)</script>", "<script>", ""},
        {"<blink>gone tag, kept text</blink>", "blink", "gone tag, kept text"},
        {"1 < 2 & 3 > 2 <b>x</b>", "1 < 2", "1 &lt; 2 &amp; 3 &gt; 2 <b>x</b>"},
        // An overlay over the whole page, its text kept.
        {"<div style=\"position:fixed;top:0;left:0;width:100%;height:100%;z-index:9\">Win</div>",
         "position", "<div style=\"width:100%;height:100%\">Win</div>"},
        {"<p style=\"z-index: 9; DISPLAY:block; opacity:0\">p</p>", "style", "<p>p</p>"},
        {"<span style=\"color:red; Position : absolute\">s</span>", "osition",
         "<span style=\"color:red\">s</span>"},
        // Names that would replace the page scripts' globals.
        {"<img id=\"scaleteam\" name=\"showhelp\" src=\"html/a.png\">", "scaleteam",
         "<img src=\"html/a.png\">"},
        {"<a name=\"location\" href=\"rules\">r</a>", "location", "<a href=\"rules\">r</a>"},
        // Pictures from another host over plain http or without a scheme.
        {"<img src=\"http://x.example/pixel.gif\">", "x.example", "<img>"},
        {"<img src=\"//x.example/pixel.gif\">", "x.example", "<img>"},
        {"<img src=\" \\\\x.example\\pixel.gif\">", "x.example", "<img>"},
    };
    for (const auto& c : cases) {
        // The expected results show the rules. Event-handler attributes go. Script-like URL
        // schemes go, even when split by whitespace or entities. Style properties position,
        // z-index, display and opacity go, as do values using url( or expression. blink is dropped
        // with its text kept. Stray <, & and > in text become entities. ids and names matching
        // page script globals go. Image sources on another host over plain http, or with no
        // scheme, go.
        std::string cleaned = CleanRichText(c.input);
        EXPECT_THAT(cleaned, Not(HasSubstr(c.absent))) << c.input << "\n -> " << cleaned;
        // Both checks print the input and the result, so a failure shows what the cleaner made of
        // that case.
        EXPECT_THAT(cleaned, HasSubstr(c.kept)) << c.input << "\n -> " << cleaned;
    }
}

// What the rich-text editor and the pages make comes through unchanged in meaning.
TEST(CleanRichText, EditorContentSurvives) {
    // Each case gives an input and the exact text expected back.
    struct Case {
        std::string input, expected;
    } cases[] = {
        {"Plain text without tags & \"quotes\"", "Plain text without tags & \"quotes\""},
        {"<p>Weigh-in at <strong>16:00</strong>, <em>sharp</em>.</p>",
         "<p>Weigh-in at <strong>16:00</strong>, <em>sharp</em>.</p>"},
        {"<ol start=\"3\"><li>One</li><li>Two</li></ol>",
         "<ol start=\"3\"><li>One</li><li>Two</li></ol>"},
        {"<p style=\"text-align:center\"><span style=\"color:#ff0000\">Red</span></p>",
         "<p style=\"text-align:center\"><span style=\"color:#ff0000\">Red</span></p>"},
        {"<table style=\"width: 500px; border-collapse: collapse;\"><tbody><tr><td>c</td></tr>"
         "</tbody></table>",
         "<table style=\"width:500px;border-collapse:collapse\"><tbody><tr><td>c</td></tr>"
         "</tbody></table>"},
        {"<img src=\"https://cdn.example.org/logo.png\"><img src=\"pictures/boat.jpg\">",
         "<img src=\"https://cdn.example.org/logo.png\"><img src=\"pictures/boat.jpg\">"},
        {"<a href=\"http://club.example.org/\">club</a>",
         "<a href=\"http://club.example.org/\">club</a>"},
        {"<a href=\"https://www.example.org/a?b=1&amp;c=2\" target=\"_blank\">site</a>",
         "<a href=\"https://www.example.org/a?b=1&amp;c=2\" target=\"_blank\">site</a>"},
        {"<a href=\"mailto:bass@example.org\">mail</a>",
         "<a href=\"mailto:bass@example.org\">mail</a>"},
        {"<a href=\"rules#7\">rule 7</a>", "<a href=\"rules#7\">rule 7</a>"},
        {"<table border=\"1\"><tbody><tr><td colspan=\"2\">cell</td></tr></tbody></table>",
         "<table border=\"1\"><tbody><tr><td colspan=\"2\">cell</td></tr></tbody></table>"},
        {"line<br />next<hr>", "line<br>next<hr>"},
        {"<img src=\"data:image/png;base64,iVBORw0KGgo=\" alt=\"logo\">",
         "<img src=\"data:image/png;base64,iVBORw0KGgo=\" alt=\"logo\">"},
        {"<angler><h2>Jo</h2></angler><scores>12</scores>",
         "<angler><h2>Jo</h2></angler><scores>12</scores>"},
        {"<right><red>Note</red></right>", "<right><red>Note</red></right>"},
    };
    // The outputs show the normal form: styles rewritten without spaces or a trailing semicolon,
    // <br /> as <br>. data:image sources, https, http and mailto links, relative links, and
    // unfamiliar tags such as angler are kept.
    for (const auto& c : cases)
        EXPECT_EQ(CleanRichText(c.input), c.expected) << c.input;
}

TEST(CleanRichText, TheSponsorsPhotoBannerKeepsItsClassesAndPictures) {
    // The fragment has CRLF line ends, tab indentation, an id, classes and self-closed img tags.
    std::string banner = "<div id=\"container\">\r\n<div class=\"photobanner\">\r\n"
                         "<img class=\"first\" src=\"html/image-1.jpg\" alt=\"\" />\r\n"
                         "\t    \t<img src=\"html/image-2.jpg\" alt=\"\" />\r\n\t</div>\r\n</div>";
    std::string cleaned = CleanRichText(banner);
    // Expected: the outer div loses its id, the class stays, CRLF becomes LF, and each img loses
    // its closing slash.
    for (const char* part : {"<div>\n<div class=\"photobanner\">",
                             "<img class=\"first\" src=\"html/image-1.jpg\" alt=\"\">",
                             "<img src=\"html/image-2.jpg\" alt=\"\">"})
        EXPECT_THAT(cleaned, HasSubstr(part)) << part << "\n" << cleaned;
    // Running the cleaner over its own output must return the same text.
    EXPECT_EQ(CleanRichText(cleaned), cleaned) << "cleaning twice changes nothing";
}

TEST(CleanRichText, DeepOrHugeMarkupEndsSafely) {
    // 5000 nested divs wrap an image with an event handler, which must still be removed.
    std::string deep;
    for (int i = 0; i < 5000; ++i)
        deep += "<div>";
    deep += "<img src=x onerror=alert(1)>";
    EXPECT_THAT(CleanRichText(deep), Not(HasSubstr("onerror")));
    // 30000 unclosed b tags come before a script element. Unlike the shallow cases, where the
    // element disappears, here the script tag is expected as escaped text.
    std::string many;
    for (int i = 0; i < 30000; ++i)
        many += "<b>";
    many += "<script>alert(1)</script>";
    std::string cleaned = CleanRichText(many);
    EXPECT_THAT(cleaned, Not(HasSubstr("<script>")));
    EXPECT_THAT(cleaned, HasSubstr("&lt;script&gt;"));
}

} // namespace
} // namespace ws
