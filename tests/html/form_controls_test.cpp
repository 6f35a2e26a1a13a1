/*
 * Checks the HTML written by HTMLInput, HTMLRadioGroup and HTMLSelect against exact strings, so
 * the spacing between attributes is part of what is tested. Each input kind keeps only some
 * fields: read-only drops pattern, required and disabled, and hidden keeps required only. Float
 * and Step3 bring their own pattern or step plus the float class. A disabled control with
 * HiddenTwin set is followed by a hidden input of the same name and value, with no id, since
 * browsers do not post disabled controls. Values are compared raw and escaped only when written.
 */
#include "html/form_controls.h"

#include <gtest/gtest.h>

// Designated initializers name only the fields a case sets.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace ws {
namespace {

// The first case shows the attribute order: placeholder, title, name, id, class, type, value,
// Extra, required, disabled, pattern, then ExtraAfter. SizedText writes Size as both size and
// maxlength. A kind outside the known set writes neither type nor value.
TEST(HTMLInput, AttributesOfEachKind) {
    struct Case {
        const char* name;
        TInputControl control;
        const char* expected;
    } cases[] = {
        {"text with everything",
         {.Name = "n",
          .Label = "Name",
          .Value = "v",
          .Kind = TInputKind::Text,
          .Title = "t",
          .Pattern = "[a-z]+",
          .Extra = " onkeydown=\"k(event)\"",
          .Required = true,
          .Disabled = true,
          .InputClass = "c",
          .ExtraAfter = "data-x",
          .Placeholder = "p"},
         "<label for=\"n\">Name</label><input  placeholder=\"p\"  title=\"t\"  name=\"n\"  "
         "id=\"n\"  class=\"c\"  type=\"text\" value=\"v\" onkeydown=\"k(event)\" "
         "required=\"required\"   disabled=\"disabled\"  pattern=\"[a-z]+\"  data-x />"},
        {"read-only takes nothing else",
         {.Name = "n",
          .Value = "v",
          .Kind = TInputKind::ReadOnly,
          .Size = 5,
          .Pattern = "x",
          .Required = true,
          .Disabled = true},
         "<input  name=\"n\"  id=\"n\"  READONLY type=\"text\" size=\"5\" value=\"v\"  />"},
        {"sized text",
         {.Name = "n", .Value = "v", .Kind = TInputKind::SizedText, .Size = 100},
         "<input  name=\"n\"  id=\"n\"  type=\"text\" size=\"100\" maxlength=\"100\" "
         "value=\"v\"  />"},
        {"float has its own pattern and class",
         {.Name = "n",
          .Value = "1.50",
          .Kind = TInputKind::Float,
          .Pattern = "ignored",
          .InputClass = "wide"},
         "<input  name=\"n\"  id=\"n\"  type=\"text\" value=\"1.50\" "
         "pattern=\"\\d+(\\.\\d{2})?\" class=\"float wide\"  />"},
        {"hidden keeps required only",
         {.Name = "n", .Value = "7", .Kind = TInputKind::Hidden, .Pattern = "x", .Required = true},
         "<input  name=\"n\"  id=\"n\"  type=\"hidden\" value=\"7\" required=\"required\"   />"},
        {"step of three decimals",
         {.Name = "n", .Value = "1", .Kind = TInputKind::Step3},
         "<input  name=\"n\"  id=\"n\"  type=\"number\" value=\"1\" step=\"0.001\"  "
         "class=\"float\"  />"},
        {"url",
         {.Name = "n", .Value = "u", .Kind = TInputKind::Url},
         "<input  name=\"n\"  id=\"n\"  type=\"url\" value=\"u\" pattern=\"https?://.+\"  />"},
        {"no type",
         {.Name = "n", .Value = "v", .Kind = static_cast<TInputKind>(16)},
         "<input  name=\"n\"  id=\"n\"   />"},
        {"disabled twin",
         {.Name = "n",
          .Value = "v",
          .Kind = TInputKind::Number,
          .Disabled = true,
          .HiddenTwin = true},
         "<input  name=\"n\"  id=\"n\"  type=\"number\" value=\"v\"  disabled=\"disabled\"   />"
         "<input  name=\"n\"  type=\"hidden\" value=\"v\"  />"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HTMLInput(c.control), c.expected) << c.name;
}

// The hidden 0 comes first so an unchecked box still posts a value. A disabled box instead puts
// its hidden twin after it, carrying the real value 1.
TEST(HTMLInput, CheckboxPostsZeroOrItsRealState) {
    EXPECT_EQ(HTMLInput({.Name = "b", .Value = "1", .Kind = TInputKind::Checkbox}),
              "<input type=\"hidden\"  name=\"b\"  id=\"b\"  value=\"0\" />"
              "<input type=\"checkbox\"  name=\"b\"  id=\"b\"  value=\"1\"  checked=\"yes\"  />");
    // A disabled box is not posted: the hidden field carries its state instead of 0.
    EXPECT_EQ(HTMLInput({.Name = "b",
                         .Value = "1",
                         .Kind = TInputKind::Checkbox,
                         .Disabled = true,
                         .HiddenTwin = true}),
              "<input type=\"checkbox\"  name=\"b\"  id=\"b\"  value=\"1\"  checked=\"yes\"   "
              "disabled=\"disabled\"  /><input  name=\"b\"  type=\"hidden\" value=\"1\" />");
}

// Only the radio whose value equals Value is checked. Every radio gets disabled, Extra and the
// class, and one hidden twin carries the group's value.
TEST(HTMLRadioGroup, ChecksTheValueAndTwinsWhenDisabled) {
    EXPECT_EQ(HTMLRadioGroup({.Name = "r",
                              .Value = "2",
                              .Labels = {"One", "Two"},
                              .Values = {"1", "2"},
                              .Disabled = true,
                              .Extra = " x",
                              .InputClass = "c",
                              .HiddenTwin = true}),
              "<input type=\"radio\" name=\"r\" value=\"1\" disabled=\"disabled\"  x "
              "class=\"c\" />One"
              "<input type=\"radio\" name=\"r\" value=\"2\" checked=\"checked\"  "
              "disabled=\"disabled\"  x class=\"c\" />Two"
              "<input name=\"r\" type=\"hidden\" value=\"2\" />");
}

// With ValuesAreIndexes each option's value is its index and Value is compared to that, so 1
// selects Tue.
TEST(HTMLSelect, OptionValuesAndTheDisabledTwin) {
    EXPECT_EQ(HTMLSelect({.Name = "s",
                          .Value = "1",
                          .Options = {"Mon", "Tue"},
                          .ValuesAreIndexes = true,
                          .Title = "Day",
                          .Disabled = true,
                          .Extra = "onchange=\"f()\" ",
                          .HiddenTwin = true}),
              "<select  title=\"Day\"  name=\"s\"  id=\"s\"   disabled=\"disabled\"  "
              "onchange=\"f()\" class=\"form-control form-control-sm\">"
              "<option Value=\"0\">Mon</option><option selected=\"yes\" Value=\"1\">Tue</option>"
              "</select><input  name=\"s\"  type=\"hidden\" value=\"1\" />");
    // HiddenTwin alone adds nothing, because the twin is written only for a disabled select.
    EXPECT_EQ(
        HTMLSelect({.Name = "s", .Value = "Tue", .Options = {"Mon", "Tue"}, .HiddenTwin = true}),
        "<select  name=\"s\"  id=\"s\"  class=\"form-control form-control-sm\">"
        "<option Value=\"Mon\">Mon</option><option selected=\"yes\" Value=\"Tue\">Tue"
        "</option></select>");
}

// Values are compared as stored and escaped only where they are written; a value the list does
// not hold is kept as a selected extra option when asked.
TEST(HTMLSelect, RawValuesAreComparedAndEscapedOnOutput) {
    // Entries holding & and ' must match Value raw yet appear only escaped.
    const TStringArray categories{"Juniors & U18", "Men's Open", "Ladies"};
    struct Case {
        std::string value;
        bool keep;
        std::string selected; // the one selected option as written, or empty for none
        int options;
    } cases[] = {
        {"Men's Open", true, "<option selected=\"yes\" Value=\"Men&#39;s Open\">Men&#39;s Open", 3},
        {"Juniors & U18", true,
         "<option selected=\"yes\" Value=\"Juniors &amp; U18\">Juniors &amp; U18", 3},
        {"", true, "<option selected=\"yes\" Value=\"\"></option>", 4},
        {"Seniors\"><script>", true,
         "<option selected=\"yes\" Value=\"Seniors&quot;&gt;&lt;script&gt;\">"
         "Seniors&quot;&gt;&lt;script&gt;</option>",
         4},
        {"Seniors", false, "", 3},
    };
    for (const auto& c : cases) {
        // With KeepUnlistedValue, a value missing from the list, even an empty one, becomes a
        // fourth, selected option. Without it nothing is selected and the list keeps its three
        // options.
        std::string html = HTMLSelect({.Name = "4~T_CATEGORY",
                                       .Value = c.value,
                                       .Options = categories,
                                       .HiddenTwin = true,
                                       .KeepUnlistedValue = c.keep});
        auto at = html.find("selected");
        if (c.selected.empty()) {
            EXPECT_EQ(at, std::string::npos) << c.value << ": " << html;
        } else {
            EXPECT_NE(html.find(c.selected), std::string::npos) << c.value << ": " << html;
            // Searching again one past the first match proves there is only one selected.
            EXPECT_EQ(html.find("selected", at + 1), std::string::npos) << "one selected: " << html;
        }
        int options = 0;
        // Counts option tags by restarting the search one past each match.
        for (auto p = html.find("<option"); p != std::string::npos; p = html.find("<option", p + 1))
            ++options;
        EXPECT_EQ(options, c.options) << c.value;
        // Neither the injected script tag nor the raw form of an entry holding & may appear
        // anywhere.
        EXPECT_EQ(html.find("<script>"), std::string::npos) << html;
        EXPECT_EQ(html.find("Juniors & U18"), std::string::npos) << html;
    }
}

TEST(HTMLSelect, TheDisabledTwinAndRadioValuesAreEscaped) {
    // A quote in the value becomes &quot; in the disabled twin, and an ampersand in a radio value
    // becomes &amp;, while matching still uses the raw value.
    std::string select = HTMLSelect(
        {.Name = "s", .Value = "a\"b", .Options = {"a\"b"}, .Disabled = true, .HiddenTwin = true});
    EXPECT_NE(select.find("<input  name=\"s\"  type=\"hidden\" value=\"a&quot;b\" />"),
              std::string::npos)
        << select;
    std::string radio =
        HTMLRadioGroup({.Name = "r", .Value = "x&y", .Labels = {"X"}, .Values = {"x&y"}});
    EXPECT_EQ(radio, "<input type=\"radio\" name=\"r\" value=\"x&amp;y\" checked=\"checked\" />X");
}

} // namespace
} // namespace ws
