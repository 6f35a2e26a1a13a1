/*
 * Tests THTMLTable and TUpdateTable by building small tables with FillColumn and comparing what
 * GetHTML or GetCell writes against exact expected strings. Column settings such as Header,
 * InputKind, TotalKind, Format, Template and EditMode are set after the cells are filled and only
 * take effect when the table is rendered. The UpdateTableTest fixture builds one three-column,
 * two-row update table that several tests share, each changing a column before rendering.
 */
#include "html/html_table.h"
#include "html/update_table.h"

#include <gtest/gtest.h>

namespace ws {
namespace {

// A table of one column holding the given values.
void FillColumn(THTMLTable& table, const std::vector<std::string>& values) {
    // Appends a column and fills that one: its index is ColCount() - 1, so successive calls fill
    // columns 0, 1, 2 in order.
    table.AddColumn();
    int column = table.ColCount() - 1;
    // Rows are added only while the table is shorter than values. A shorter or empty list
    // therefore leaves the other cells with whatever filler AddRow or AddColumn gave them, and an
    // empty list on an empty table adds no rows.
    while (table.RowCount() < static_cast<int>(values.size()))
        table.AddRow();
    for (std::size_t r = 0; r < values.size(); ++r)
        table.SetCell(column, static_cast<int>(r), values[r]);
}

// Returns the text after the first from up to the next to. When from is absent it returns a marker
// naming it, so a failing EXPECT_EQ shows what was missing. When to is absent, find gives npos and
// substr takes the rest of text.
std::string Between(const std::string& text, const std::string& from, const std::string& to) {
    auto start = text.find(from);
    if (start == std::string::npos) return "<" + from + " missing>";
    start += from.size();
    return text.substr(start, text.find(to, start) - start);
}

TEST(HTMLTable, OpeningTagCaptionHeaderAndFooter) {
    THTMLTable table;
    table.TableId = "t1";
    // Only the first 30 characters are compared: the table tag with its two-space separators, the
    // id and the fixed width="100%" attribute.
    EXPECT_EQ(table.GetHTML().substr(0, 30), "<table  id=\"t1\"  width=\"100%\">");

    THTMLTable styled;
    styled.TableClass = "prettytable";
    styled.Caption = "Teams";
    styled.ShowFooter = true;
    styled.HeaderClass = "head";
    styled.CellClass = "c";
    FillColumn(styled, {"Pike"});
    styled.Columns[0].Header = "Name";
    styled.Columns[0].Footer = "end";
    styled.Columns[0].ThClass = "th";
    // Right alignment shows up only on the body td; the th cells in header and footer get no align
    // attribute.
    styled.Columns[0].Align = TColumnAlign::Right;
    // A hidden column is not dropped. Its header, footer and body cells are all written, with
    // display : none placed before the column's own Style.
    styled.Columns[0].Visible = false;
    styled.Columns[0].Style = "width:5px;";
    // Expected order is caption, thead, tfoot, then body rows. HeaderClass goes on thead, each th
    // takes the column's ThClass, and the body td takes the table's CellClass.
    EXPECT_EQ(styled.GetHTML(),
              "<table  class=\"prettytable\"  width=\"100%\">"
              "<CAPTION CLASS=\"tablecaption\">Teams</CAPTION>"
              "<thead class=\"head\"><tr><th class=\"th\" style=\"display : none; width:5px;\">"
              "Name</th></tr></thead>"
              "<tfoot><tr><th class=\"th\" style=\"display : none; width:5px;\">end</th></tr>"
              "</tfoot>"
              "<tr><td style=\"display : none; width:5px;\" align=\"right\"  class=\"c\">Pike"
              "</td></tr></table>");
}

TEST(HTMLTable, NewColumnsAndRowsGetTheirFillers) {
    THTMLTable table;
    table.AddRow(); // adds the first column
    EXPECT_EQ(table.ColCount(), 1);
    table.AddColumn();
    // A column added after a row already exists fills that row with &nbsp;.
    EXPECT_EQ(table.Cell(1, 0), "&nbsp;");
    // DefaultValue only affects rows added afterwards. Column 0 has no default, so its new cell is
    // an empty string.
    table.Columns[1].DefaultValue = "0";
    table.AddRow();
    EXPECT_EQ(table.Cell(1, 1), "0");
    EXPECT_EQ(table.Cell(0, 1), "");
    // Writing outside the table is ignored and does not grow it, so the row count stays 2.
    table.SetCell(5, 5, "ignored");
    EXPECT_EQ(table.RowCount(), 2);
}

TEST(HTMLTable, HiddenColumnWritesItsInputStraightIntoTheRow) {
    THTMLTable table;
    FillColumn(table, {"a"});
    FillColumn(table, {"7"});
    FillColumn(table, {"c"});
    // A Hidden column is written as a bare input between its neighbours' td cells, and its header
    // is left out.
    table.Columns[1].InputKind = TInputKind::Hidden;
    table.Columns[1].FieldName = "ID";
    table.Columns[1].Header = "Id";
    table.ShowTotals = true;
    std::string html = table.GetHTML();
    EXPECT_EQ(html.find("Id</th>"), std::string::npos);
    // With no Key column the input is named FieldName~column~row, here ID~1~0 for column 1, row 0.
    EXPECT_NE(html.find("a</td><input  name=\"ID~1~0\"  id=\"ID~1~0\"  type=\"hidden\" "
                        "value=\"7\"  /><td style"),
              std::string::npos)
        << html;
    // The totals row has a cell for the two visible columns only.
    std::string totals = html.substr(html.find("<tr CLASS=\"total\">"));
    // The first visible cell holds the caption with the row count. The other visible column has no
    // TotalKind, so its cell is only &nbsp;. The string is matched exactly through to </table>.
    EXPECT_EQ(totals, "<tr CLASS=\"total\"><td  style=\"\" Align=\"left\">TOTALS (Row count 1)"
                      "&nbsp;<td  style=\"\" Align=\"left\">&nbsp;</table>");
}

TEST(HTMLTable, TotalsOfEveryKind) {
    // Each case fills column 1 and checks the text the totals row puts in that column's cell.
    struct Case {
        const char* name;
        TTotalKind kind;
        // Format decides how the total is written. A Fixed2 total is expected in the currency
        // form, with a negative value in parentheses: -5 gives (R5.00).
        TDisplayFormat format;
        // Values that do not parse as numbers are skipped: 1, x, 2 sums to 3.
        std::vector<std::string> values;
        // Worked expectations: Seconds writes 3600 + 125 = 3725 as 1:02:05. Currency writes 1234.5
        // as R1,234.50. Whole rounds 1.4 + 1.3 = 2.7 to 3. AverageStep of 10, 4, 2 gives 4, which
        // equals (10 - 2) / (3 - 1), and a single row gives 0. Maximum over -5 and -2 gives 0.
        const char* expected;
    } cases[] = {
        {"sum", TTotalKind::Sum, TDisplayFormat::Text, {"1.5", "2.25"}, "3.75"},
        {"sum skips non-numbers", TTotalKind::Sum, TDisplayFormat::Text, {"1", "x", "2"}, "3"},
        {"average", TTotalKind::Average, TDisplayFormat::Text, {"1", "2", "6"}, "3"},
        {"average with decimals", TTotalKind::Average, TDisplayFormat::Text, {"1", "2"}, "1.5"},
        {"maximum", TTotalKind::Maximum, TDisplayFormat::Text, {"5", "12", "9"}, "12"},
        {"maximum starts at 0", TTotalKind::Maximum, TDisplayFormat::Text, {"-5", "-2"}, "0"},
        {"minimum", TTotalKind::Minimum, TDisplayFormat::Text, {"5", "2", "9"}, "2"},
        {"minimum of negatives", TTotalKind::Minimum, TDisplayFormat::Text, {"-5", "2"}, "-5"},
        {"average step", TTotalKind::AverageStep, TDisplayFormat::Text, {"10", "4", "2"}, "4"},
        {"average step of one row", TTotalKind::AverageStep, TDisplayFormat::Text, {"10"}, "0"},
        {"sum as time", TTotalKind::Sum, TDisplayFormat::Seconds, {"3600", "125"}, "1:02:05"},
        {"sum as currency",
         TTotalKind::Sum,
         TDisplayFormat::Currency,
         {"1000", "234.5"},
         "R1,234.50"},
        {"sum as whole number", TTotalKind::Sum, TDisplayFormat::Whole, {"1.4", "1.3"}, "3"},
        {"sum of another format as currency",
         TTotalKind::Sum,
         TDisplayFormat::Fixed2,
         {"-5"},
         "(R5.00)"},
    };
    // Each case gets a fresh table. Column 0 is filled empty so that it takes the TOTALS caption,
    // leaving column 1 to carry the total under test.
    for (const auto& c : cases) {
        THTMLTable table;
        FillColumn(table, {});
        FillColumn(table, c.values);
        table.Columns[1].TotalKind = c.kind;
        table.Columns[1].Format = c.format;
        table.ShowTotals = true;
        std::string html = table.GetHTML();
        std::string totals = html.substr(html.find("<tr CLASS=\"total\">"));
        // Between cuts from the end of the caption cell up to column 1's closing </TD>.
        EXPECT_EQ(Between(totals, ")&nbsp;<td  style=\"\" Align=\"left\">", "</TD>"), c.expected)
            << c.name;
    }
}

TEST(HTMLTable, TotalsCaptionCountsRowsUnlessColumnZeroIsHidden) {
    THTMLTable table;
    // Twelve rows of x and no TotalKind, so nothing is summed, but column 0's totals cell still
    // carries the caption and the count.
    FillColumn(table, std::vector<std::string>(12, "x"));
    table.ShowTotals = true;
    // Column 0's Footer is written right after the caption in the totals cell, ahead of </table>.
    table.Columns[0].Footer = "!";
    EXPECT_NE(table.GetHTML().find("Align=\"left\">TOTALS (Row count 12)!</table>"),
              std::string::npos);

    // Once column 0 is Hidden, the TOTALS caption is written nowhere in the page.
    table.Columns[0].InputKind = TInputKind::Hidden;
    EXPECT_EQ(table.GetHTML().find("TOTALS"), std::string::npos);

    // A column with no rows still gets a totals row, with a count of 0.
    THTMLTable empty;
    empty.AddColumn();
    empty.ShowTotals = true;
    EXPECT_NE(empty.GetHTML().find("TOTALS (Row count 0)"), std::string::npos);
}

TEST(HTMLTable, WritingTwiceGivesTheSameTotals) {
    THTMLTable table;
    FillColumn(table, {"2", "3"});
    table.Columns[0].TotalKind = TTotalKind::Sum;
    table.ShowTotals = true;
    // Rendering twice must give identical text, so computing the totals must not add to the values
    // of an earlier render.
    EXPECT_EQ(table.GetHTML(), table.GetHTML());
}

TEST(HTMLTable, TemplatesFillInTheirOwnAndOtherColumns) {
    THTMLTable table;
    FillColumn(table, {"Pike"});
    FillColumn(table, {"3725"});
    FillColumn(table, {"42"});
    table.Columns[1].Format = TDisplayFormat::Seconds;
    // #VALUE# is the cell's own text and #VALUEn# is column n's text in the same row, written in
    // that column's Format. Column 1's 3725 therefore appears as 1:02:05. The lowercase #value# is
    // left as it is.
    table.Columns[0].Template = "<a href=\"teamprofile?teamid=#VALUE2#&\">#VALUE#</a> #VALUE1# "
                                "#value#";
    EXPECT_EQ(table.GetCell(0, 0, false),
              "<a href=\"teamprofile?teamid=42&\">Pike</a> 1:02:05 #value#");
}

TEST(HTMLTable, InputCellsAreNamedAfterTheRowKey) {
    THTMLTable table;
    FillColumn(table, {"Carp", "Bream"});
    FillColumn(table, {"1", ""});
    // With a Key column, an input is named FieldName~key value, here AFRIKAANS~Carp, instead of by
    // column and row numbers.
    table.Columns[0].Key = true;
    table.Columns[1].FieldName = "AFRIKAANS";
    table.Columns[1].InputKind = TInputKind::SizedText;
    // Size sets both the size and the maxlength of the text input.
    table.Columns[1].Size = 100;
    EXPECT_EQ(table.GetCell(1, 0, false),
              "<input  name=\"AFRIKAANS~Carp\"  id=\"AFRIKAANS~Carp\"  type=\"text\" "
              "size=\"100\" maxlength=\"100\" value=\"1\"  />");
    // WhileEmpty writes a filled cell as plain text and an input only where the value is empty, as
    // in row 1.
    table.Columns[1].EditMode = TEditMode::WhileEmpty;
    EXPECT_EQ(table.GetCell(1, 0, false), "1");
    EXPECT_NE(table.GetCell(1, 1, false).find("name=\"AFRIKAANS~Bream\""), std::string::npos);
    // Never writes the plain value, which for row 1 is empty.
    table.Columns[1].EditMode = TEditMode::Never;
    EXPECT_EQ(table.GetCell(1, 1, false), "");
}

TEST(HTMLTable, ColumnsWithOptionsAreListsOrRadioGroups) {
    THTMLTable table;
    FillColumn(table, {"B"});
    table.Columns[0].InputKind = TInputKind::Text;
    table.Columns[0].FieldName = "X";
    // Options holds the shown texts and OptionValues the submitted values, paired by position.
    // With Options set, a Text column becomes a select, and the option whose value equals the cell
    // (B) is selected.
    table.Columns[0].Options = {"Alpha", "Beta"};
    table.Columns[0].OptionValues = {"A", "B"};
    EXPECT_EQ(table.GetCell(0, 0, false),
              "<select  name=\"X~0~0\"  id=\"X~0~0\"  class=\"form-control form-control-sm\">"
              "<option Value=\"A\">Alpha</option><option selected=\"yes\" Value=\"B\">Beta"
              "</option></select>");
    // Radio writes one radio input per option, all sharing the cell's name, and checks the one
    // whose value matches.
    table.Columns[0].InputKind = TInputKind::Radio;
    EXPECT_EQ(table.GetCell(0, 0, false),
              "<input type=\"radio\" name=\"X~0~0\" value=\"A\"/>Alpha"
              "<input type=\"radio\" name=\"X~0~0\" value=\"B\" checked=\"checked\" />Beta");
}

// Fixture: ids 17 and 18, two names, and a division filled only in row 0. Column 2 is WhileEmpty,
// so it shows both the filled and the empty case.
class UpdateTableTest : public ::testing::Test {
  protected:
    UpdateTableTest() : table(TDatabaseInfo{}, true, false) {
        FillColumn(table, {"17", "18"});
        FillColumn(table, {"Pike", "Perch"});
        FillColumn(table, {"2", ""});
        table.Columns[0].FieldName = "T_ID";
        table.Columns[0].Header = "Id";
        table.Columns[1].FieldName = "T_NAME";
        table.Columns[1].InputKind = TInputKind::Text;
        table.Columns[2].FieldName = "T_DIVISION";
        table.Columns[2].InputKind = TInputKind::Text;
        table.Columns[2].EditMode = TEditMode::WhileEmpty;
        // The blank row uses this default. Its apostrophe and backslash are what the
        // script-quoting check in ButtonsAndTheBlankRowScript looks for.
        table.Columns[2].DefaultValue = "O'Neil\\";
    }
    TUpdateTable table;
};

TEST_F(UpdateTableTest, InputsAreNamedByColumnAndFieldWithHiddenTwins) {
    std::string html = table.GetHTML();
    // After GetHTML, TableId holds 32 uppercase hexadecimal characters, and the add and delete
    // button ids are built from it.
    EXPECT_EQ(table.TableId.size(), 32u);
    EXPECT_EQ(table.TableId.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    // The key column is a hidden input named after its column.
    EXPECT_NE(html.find("<tr><input  name=\"0~T_ID\"  id=\"0~T_ID\"  type=\"hidden\" "
                        "value=\"17\"  /><td"),
              std::string::npos)
        << html;
    // In an update table the name is column~FieldName with no row part, so every row's name input
    // is 1~T_NAME.
    EXPECT_NE(html.find("name=\"1~T_NAME\"  id=\"1~T_NAME\"  type=\"text\" value=\"Perch\""),
              std::string::npos);
    // A filled cell of an edit-while-empty column is disabled and posted through its twin.
    EXPECT_NE(html.find("type=\"text\" value=\"2\"  disabled=\"disabled\"   />"
                        "<input  name=\"2~T_DIVISION\"  type=\"hidden\" value=\"2\"  />"),
              std::string::npos)
        << html;
    // The empty division in row 1 stays an editable input with no hidden twin.
    EXPECT_NE(html.find("id=\"2~T_DIVISION\"  type=\"text\" value=\"\"  />"), std::string::npos);
    // The key column's header text is not written.
    EXPECT_EQ(html.find("Id</th>"), std::string::npos);
}

TEST_F(UpdateTableTest, AHiddenKeyThatCannotBeEditedIsPostedOncePerRow) {
    // With Never on the hidden key, each row posts the id through exactly one input. The expected
    // count of 3 includes the blank row, whose copy is also in the page.
    table.Columns[0].EditMode = TEditMode::Never;
    std::string html = table.GetHTML();
    std::size_t count = 0;
    for (auto at = html.find("name=\"0~T_ID\""); at != std::string::npos;
         at = html.find("name=\"0~T_ID\"", at + 1))
        ++count;
    EXPECT_EQ(count, 3u) << "two rows and the blank row";
}

TEST_F(UpdateTableTest, ButtonsAndTheBlankRowScript) {
    std::string html = table.GetHTML();
    const std::string id = table.TableId;
    std::string add = "<button type=\"button\" id=\"" + id + "_add\" class=\"add\"";
    std::string remove = "<button id=\"" + id + "_delete\" type=\"button\" class=\"delete\"";
    // The add button sits in an extra trailing cell, right after a cell whose input has an empty
    // value.
    EXPECT_NE(html.find("value=\"\"  /></td><td style=\"\" align=\"left\"  class=\"\">" + add),
              std::string::npos)
        << html;
    // The delete button directly follows a closing button tag, in the same cell as the add button.
    EXPECT_NE(html.find("</button>" + remove), std::string::npos);
    // The extra button column has an empty th in the header.
    EXPECT_NE(html.find("<th class=\"\" style=\"\"></th></tr></thead>"), std::string::npos);
    // BlankRowTemplate keeps the default exactly as given. Only the copy embedded in the script is
    // escaped with backslashes.
    EXPECT_EQ(table.BlankRowTemplate.substr(0, 22), "<tr class=\"blankrow\"><");
    EXPECT_NE(table.BlankRowTemplate.find("value=\"O'Neil\\\""), std::string::npos);
    // The blank row reaches the script as a single-quoted string that survives its quotes.
    EXPECT_NE(html.find("value=\"O\\'Neil\\\\\""), std::string::npos) << html;
    // Handlers are bound through $('body').on with the id-based selector, so buttons in rows added
    // later also respond.
    EXPECT_NE(html.find("$('body').on('click','#" + id + "_delete',function(event)"),
              std::string::npos);
    EXPECT_NE(html.find("$('body').on('click','#" + id + "_add',function(event)"),
              std::string::npos);
    // The delete handler's text includes a call to candelete with the clicked button.
    EXPECT_NE(html.find("  var ok = candelete(this);"), std::string::npos);
    // The page ends with a newline after the script.
    EXPECT_EQ(html.back(), '\n');
}

TEST_F(UpdateTableTest, WithoutAddOrDeleteItIsAPlainTableOfControls) {
    // NoAddorDelete leaves out the script and both buttons, and the first column is then shown
    // with its header.
    table.NoAddorDelete = true;
    std::string html = table.GetHTML();
    EXPECT_EQ(html.find("<script>"), std::string::npos);
    EXPECT_EQ(html.find("_add"), std::string::npos);
    EXPECT_NE(html.find("Id</th>"), std::string::npos) << "the first column stays visible";
}

TEST(UpdateTable, AnEmptyTableGetsOneRowOfDefaults) {
    TUpdateTable table(TDatabaseInfo{}, false, false);
    table.AddColumn();
    table.Columns[0].FieldName = "S_ID";
    table.AddColumn();
    table.Columns[1].FieldName = "S_PRICE";
    table.Columns[1].InputKind = TInputKind::Float;
    // The default is not a number, yet the Float input is expected to show 0.00.
    table.Columns[1].DefaultValue = "x";
    std::string html = table.GetHTML();
    // GetHTML adds one row to a table that has none, so RowCount is 1 only after rendering.
    EXPECT_EQ(table.RowCount(), 1);
    EXPECT_NE(html.find("name=\"1~S_PRICE\"  id=\"1~S_PRICE\"  type=\"text\" value=\"0.00\""),
              std::string::npos)
        << html;
    // With the second constructor argument false there is no delete button, so the add button ends
    // the row.
    EXPECT_NE(html.find("+</button></td></tr>"), std::string::npos) << "no delete button";
}

} // namespace
} // namespace ws
