/*
 * Tests TSQLHTMLTable, TUpdateTable and DataSetToHTMLTable against a database file created in a
 * temporary directory. The fixture creates a FISH table with integer, text, double, numeric, date
 * and bigint columns and two rows; the second row has NULL price and date. Tests run SELECTs
 * through Execute and check the columns it appends, their cell texts, the error table a failing
 * statement produces, and that query values are HTML-escaped wherever they are written.
 * StrippedHeader is checked on its own against alias strings.
 */
#include "html/sql_html_table.h"
#include "html/update_table.h"

#include "db/sql_operations.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>

#include <functional>

namespace ws {
namespace {

// StrippedHeader drops everything up to and including the first underscore and turns the remaining
// underscores into spaces. An alias with no underscore gives an empty header. Example: 1__Big
// drops 1_, leaving _Big, which becomes " Big" with a leading space.
TEST(StrippedHeader, DropsTheSortPrefixAndSpacesTheRest) {
    struct Case {
        const char *alias, *header;
    } cases[] = {{"2_Total_Weight", "Total Weight"},
                 {"Team", ""},
                 {"1__Big", " Big"},
                 {"_", ""},
                 {"3_", ""},
                 {"A_B_C_D", "B C D"}};
    for (const auto& c : cases)
        EXPECT_EQ(StrippedHeader(c.alias), c.header) << c.alias;
}

class SQLTableTest : public ::testing::Test {
  protected:
    // If a fatal failure is recorded in SetUp, the test body is not run.
    void SetUp() override {
        info = DatabaseInfoFor(dir.File("tables.FDB"));
        TResult created = CreateDatabase(info);
        ASSERT_TRUE(created) << created.Message;
        Exec("CREATE TABLE FISH (F_ID INTEGER, F_NAME VARCHAR(40), F_WEIGHT DOUBLE PRECISION, "
             "F_PRICE NUMERIC(10,2), F_DAY DATE, F_BIG BIGINT)");
        Exec("INSERT INTO FISH VALUES (1, 'Carp', 2.5, 10.25, '2026-03-05', 7)");
        // The second row's NULL price and date are expected as empty cells.
        Exec("INSERT INTO FISH VALUES (2, 'Pike', 1.125, NULL, NULL, 8)");
    }
    // ASSERT in this helper returns only from Exec, so in a test body a failed statement is
    // reported and the test goes on.
    void Exec(const std::string& statement) {
        TResult done = ExecuteSQL(info, statement);
        ASSERT_TRUE(done) << done.Message;
    }
    testkit::TempDir dir;
    TDatabaseInfo info;
};

TEST_F(SQLTableTest, FillsColumnsAndRowsAfterExistingOnes) {
    TSQLHTMLTable table(info, false);
    table.AddColumn(); // a column of the caller's stays first
    // ShowPosition adds a # column, StripHeaderPrefix passes aliases through StrippedHeader, and
    // AutoAddRow appends one empty row. That gives 1 + 1 + 6 = 8 columns and 2 + 1 = 3 rows.
    table.ShowPosition = true;
    table.StripHeaderPrefix = true;
    table.AutoAddRow = true;
    table.Execute("SELECT F_ID AS \"1_Id\", F_NAME AS \"2_Team_Name\", F_WEIGHT AS Weight, "
                  "F_PRICE, F_DAY, F_BIG FROM FISH ORDER BY F_ID");
    ASSERT_EQ(table.ColCount(), 8);
    ASSERT_EQ(table.RowCount(), 3);
    // Per the expected table: quoted aliases with an underscore lose their prefix. Unquoted Weight
    // comes back as WEIGHT, which has no underscore and so gets an empty header. Plain fields show
    // without F_. Integer and double columns align right; numeric, date, text and bigint columns
    // align left.
    struct Column {
        const char *header, *field;
        TColumnAlign align;
        TFieldType dataType;
        const char *first, *second;
    } expected[] = {
        {"#", "Pos", TColumnAlign::Left, TFieldType::Integer, "1", "2"},
        {"Id", "1_Id", TColumnAlign::Right, TFieldType::Integer, "1", "2"},
        {"Team Name", "2_Team_Name", TColumnAlign::Left, TFieldType::String, "Carp", "Pike"},
        {"", "WEIGHT", TColumnAlign::Right, TFieldType::Float, "2.5", "1.125"},
        {"PRICE", "F_PRICE", TColumnAlign::Left, TFieldType::BCD, "10.25", ""},
        {"DAY", "F_DAY", TColumnAlign::Left, TFieldType::Date, "2026-03-05", ""},
        {"BIG", "F_BIG", TColumnAlign::Left, TFieldType::LargeInt, "7", "8"},
    };
    // Column 0 is the caller's and is skipped, so expected[c - 1] describes column c.
    for (int c = 1; c < 8; ++c) {
        const Column& want = expected[c - 1];
        const TColumnFormat& column = table.Columns[c];
        EXPECT_EQ(column.Header, want.header) << want.field;
        EXPECT_EQ(column.FieldName, want.field) << want.field;
        EXPECT_EQ(column.Align, want.align) << want.field;
        EXPECT_EQ(column.DataType, want.dataType) << want.field;
        EXPECT_EQ(table.Cell(c, 0), want.first) << want.field;
        EXPECT_EQ(table.Cell(c, 1), want.second) << want.field;
        EXPECT_EQ(table.Cell(c, 2), "") << "the added row is empty";
    }
    // The caller's column gets empty cells in the query's rows.
    EXPECT_EQ(table.Cell(0, 0), "");
    // Column 6 is F_DAY. LongDate writes the stored date as day, month name and year.
    table.Columns[6].Format = TDisplayFormat::LongDate;
    EXPECT_NE(table.GetHTML().find(">05 March 2026</td>"), std::string::npos);
}

TEST_F(SQLTableTest, AFailingStatementFillsTheErrorTable) {
    TSQLHTMLTable table(info, false);
    std::string statement = "SELECT <b>x</b> FROM NOWHERE";
    table.Execute(statement);
    // The first row brings the first column along, then three more are added.
    ASSERT_EQ(table.ColCount(), 4);
    ASSERT_EQ(table.RowCount(), 3);
    // Labels go bold in column 0 and values in column 1. The statement is HTML-escaped. Column 2
    // of that row keeps the &nbsp; filler that AddColumn gives.
    EXPECT_EQ(table.Cell(0, 0), "<b>Error Class</b>");
    EXPECT_FALSE(table.Cell(1, 0).empty());
    EXPECT_EQ(table.Cell(0, 1), "<b>Error Message</b>");
    EXPECT_FALSE(table.Cell(1, 1).empty());
    EXPECT_EQ(table.Cell(0, 2), "<b>SQL</b>");
    EXPECT_EQ(table.Cell(1, 2), "SELECT &lt;b&gt;x&lt;/b&gt; FROM NOWHERE");
    EXPECT_EQ(table.Cell(2, 2), "&nbsp;");
}

TEST_F(SQLTableTest, AQueryWithoutRowsStillCountsInTheTotals) {
    TSQLHTMLTable table(info, false);
    table.ShowTotals = true;
    // No row matches, yet the column is still created with the field name as its header, and the
    // totals report a count of 0.
    table.Execute("SELECT F_NAME FROM FISH WHERE F_ID > 100");
    EXPECT_EQ(table.RowCount(), 0);
    std::string html = table.GetHTML();
    EXPECT_NE(html.find("<th class=\"\" style=\"\">F_NAME</th>"), std::string::npos);
    EXPECT_NE(html.find("TOTALS (Row count 0)"), std::string::npos);
}

TEST_F(SQLTableTest, UpdateTableFromAQuery) {
    TUpdateTable table(info, true, false);
    table.Execute("SELECT F_ID, F_NAME FROM FISH ORDER BY F_ID");
    table.Columns[1].InputKind = TInputKind::Text;
    std::string html = table.GetHTML();
    // The first column becomes a hidden input named 0~F_ID. Its value 2 comes from the second row.
    EXPECT_NE(html.find("<input  name=\"0~F_ID\"  id=\"0~F_ID\"  type=\"hidden\" value=\"2\""),
              std::string::npos);
    EXPECT_NE(html.find("name=\"1~F_NAME\"  id=\"1~F_NAME\"  type=\"text\" value=\"Pike\""),
              std::string::npos);
}

TEST_F(SQLTableTest, DataSetToHTMLTableWritesEveryRow) {
    TfbConnection query(info);
    ASSERT_TRUE(query.OpenQuery("SELECT F_NAME, F_WEIGHT, F_PRICE FROM FISH ORDER BY F_ID"));
    // Position and Header add a POS column and a header row. Double and numeric values are written
    // with three decimals, and NULL as an empty cell: 10.25 becomes 10.250.
    EXPECT_EQ(DataSetToHTMLTable(query, "fish", "report", {.Position = true, .Header = true}),
              "<table id=\"fish\" class=\"report\">\n"
              "<tr><th><tl>POS</tl></th><th><center><tl>F_NAME</tl></center></th>"
              "<th><center><tl>F_WEIGHT</tl></center></th>"
              "<th><center><tl>F_PRICE</tl></center></th></tr>\n"
              "<tr><td>1</td><td>Carp</td><td>2.500</td><td>10.250</td></tr>\n"
              "<tr><td>2</td><td>Pike</td><td>1.125</td><td></td></tr>\n"
              "</table>\n");
}

// Query values are outside text: written escaped in cells, templates, inputs and the simple
// dataset table, while the flag markup a statement wraps around a name stays markup.
TEST_F(SQLTableTest, QueryTextIsEscapedWhereverItIsWritten) {
    // Row 3's name holds an img tag, a double quote, a single quote written doubled in SQL, and an
    // ampersand.
    Exec("INSERT INTO FISH (F_ID, F_NAME) VALUES (3, '<img src=x onerror=alert(1)>\"''&')");
    // Each special character of that name becomes its entity, the single quote as &#39;.
    const std::string escaped = "&lt;img src=x onerror=alert(1)&gt;&quot;&#39;&amp;";
    const std::string statement =
        "SELECT F_ID, F_NAME, '<flag size=\"16\">' || F_NAME || '</flag>' as DIVISION FROM FISH "
        "WHERE F_ID = 3";
    // Each case builds its HTML only when called, then is checked for its fragment and for the
    // absence of any raw <img.
    struct Case {
        const char* what;
        std::function<std::string()> html;
        std::string expected;
    } cases[] = {
        {"plain cell",
         [&] {
             TSQLHTMLTable table(info, false);
             table.Execute(statement);
             return table.GetHTML();
         },
         ">" + escaped + "</td>"},
        {"flag cell",
         [&] {
             TSQLHTMLTable table(info, false);
             table.Execute(statement);
             return table.GetHTML();
         },
         "<flag size=\"16\">" + escaped + "</flag>"},
        {"template",
         [&] {
             TSQLHTMLTable table(info, false);
             table.Execute(statement);
             // #VALUE0# and #VALUE1# pull other columns of the same row. The escaped name must
             // appear both in the title attribute and as the link text.
             table.Columns[1].Template = "<a href=\"p?id=#VALUE0#\" title=\"#VALUE1#\">#VALUE#</a>";
             return table.GetHTML();
         },
         "<a href=\"p?id=3\" title=\"" + escaped + "\">" + escaped + "</a>"},
        {"input of an update table",
         [&] {
             TUpdateTable table(info, true, false);
             table.Execute(statement);
             table.Columns[1].InputKind = TInputKind::Text;
             return table.GetHTML();
         },
         "type=\"text\" value=\"" + escaped + "\""},
        {"dataset table",
         [&] {
             TfbConnection query(info);
             EXPECT_TRUE(query.OpenQuery(statement));
             // DataSetToHTMLTable is called with an empty id and class and default options.
             return DataSetToHTMLTable(query, "", "", {});
         },
         "<td>" + escaped + "</td><td><flag size=\"16\">" + escaped + "</flag></td>"},
    };
    for (const auto& c : cases) {
        std::string html = c.html();
        EXPECT_NE(html.find(c.expected), std::string::npos) << c.what << "\n" << html;
        // No case may write a raw <img anywhere, whichever way the HTML was produced.
        EXPECT_EQ(html.find("<img"), std::string::npos) << c.what << "\n" << html;
    }
}

} // namespace
} // namespace ws
