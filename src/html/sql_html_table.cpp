/*
 * Turns query results into HTML. TSQLHTMLTable opens its own connection for each Execute call and
 * adds an optional position column, then one column per field and one row per record, or three
 * error rows when the statement fails. DataSetToHTMLTable writes a table straight from a query
 * that is already open, formatting non-null floating and BCD fields through ThreeDecimals. Both
 * read forward from the query's current row until Eof or until Next fails.
 */
#include "html/sql_html_table.h"

#include "html/html_text.h"
#include "html/limits.h"
#include "support/text_utils.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace ws {
namespace {

// Compares the enumeration's ordinals, so the right-aligned types are those declared from SmallInt
// up to ordinal 7; reordering TFieldType changes which columns are right-aligned.
bool IsRightAligned(TFieldType type) {
    int number = static_cast<int>(type);
    return number >= static_cast<int>(TFieldType::SmallInt) && number <= 7;
}

// A null float falls through to AsString rather than being formatted as a number.
std::string DataSetCell(const TfbConnection& dataset, int field) {
    TFieldType type = dataset.Fields()[field].DataType;
    if ((type == TFieldType::Float || type == TFieldType::BCD) && !dataset.IsNull(field))
        return ThreeDecimals(dataset.AsFloat(field));
    return dataset.AsString(field);
}

} // namespace

std::string ThreeDecimals(double value) {
    // 400 bytes holds any double in %f form, where the largest has 309 integer digits.
    char buffer[400];
    // The value is first rounded to eight significant digits and parsed back, then printed with
    // three decimals: 1.23456789 becomes "1.2345679e+00", then "1.235".
    std::snprintf(buffer, sizeof buffer, "%.7e", value);
    std::snprintf(buffer, sizeof buffer, "%.3f", std::strtod(buffer, nullptr));
    return buffer;
}

TSQLHTMLTable::TSQLHTMLTable(TDatabaseInfo info, bool logging)
    : info_(std::move(info)), logging_(logging) {}

// Everything after the first underscore, with further underscores as spaces: "a_b_c" gives "b c".
std::string StrippedHeader(const std::string& name) {
    auto underscore = name.find('_');
    if (underscore == std::string::npos) return {};
    return ReplaceText(name.substr(underscore + 1), "_", " ");
}

// Lays the error out with labels in column 0 and values in column 1, one row each for kind,
// message and statement.
void TSQLHTMLTable::AddErrorRows(const TfbConnection& query, const std::string& statement) {
    for (int i = 0; i < 3; ++i)
        AddRow();
    for (int i = 0; i < 3; ++i)
        AddColumn();
    // The statement and the engine's message may quote values from the request.
    SetCell(0, 0, "<b>Error Class</b>");
    SetCell(1, 0, EscapeHTML(ErrorKindName(query.ErrorKind())));
    SetCell(0, 1, "<b>Error Message</b>");
    SetCell(1, 1, EscapeHTML(query.ErrorMessage()));
    SetCell(0, 2, "<b>SQL</b>");
    SetCell(1, 2, EscapeHTML(statement));
}

// Query columns always escape their text and take header, type, field name and size from the
// field; with StripHeaderPrefix the header loses everything up to the first underscore.
void TSQLHTMLTable::AddQueryColumns(const TfbConnection& query) {
    for (const TFieldInfo& field : query.Fields()) {
        AddColumn();
        TColumnFormat& column = Columns.back();
        column.Header = StripHeaderPrefix ? StrippedHeader(field.Name) : field.Name;
        column.DataType = field.DataType;
        column.FieldName = field.Name;
        column.Size = field.Size;
        column.Align = IsRightAligned(field.DataType) ? TColumnAlign::Right : TColumnAlign::Left;
        column.EscapeText = true;
    }
}

void TSQLHTMLTable::Execute(const std::string& statement) {
    TfbConnection query(info_, logging_);
    // Stays -1 when ShowPosition is off, which later skips the numbering.
    int positionColumn = -1;
    // The position column is added before the query opens, so it is present even when the
    // statement fails.
    if (ShowPosition) {
        AddColumn();
        positionColumn = ColCount() - 1;
        TColumnFormat& column = Columns.back();
        column.Header = "#";
        column.DataType = TFieldType::Integer;
        column.FieldName = "Pos";
        column.Size = html_limits::PositionColumnSize;
        column.Align = TColumnAlign::Left;
    }
    if (!query.OpenQuery(statement)) {
        AddErrorRows(query, statement);
        return;
    }
    // Query columns go after any columns already present, so each field's cell index is offset by
    // firstQueryColumn.
    int firstQueryColumn = ColCount();
    AddQueryColumns(query);
    int fieldCount = query.FieldCount();
    // Rows are numbered from 1; a Next that fails ends the loop just as Eof would.
    for (int number = 1; !query.Eof(); ++number) {
        AddRow();
        int row = RowCount() - 1;
        if (positionColumn >= 0) SetCell(positionColumn, row, std::to_string(number));
        for (int f = 0; f < fieldCount; ++f)
            SetCell(firstQueryColumn + f, row, query.AsString(f));
        if (!query.Next()) break;
    }
    // The extra row fills only the query cells; the position cell is left unset.
    if (AutoAddRow) {
        AddRow();
        for (int f = 0; f < fieldCount; ++f)
            SetCell(firstQueryColumn + f, RowCount() - 1, "");
    }
    query.CloseQuery();
}

// The dataset is not rewound: rows before the current one are left out, and it ends at Eof.
std::string DataSetToHTMLTable(TfbConnection& dataset, const std::string& id,
                               const std::string& tableClass, TDataSetTableParts parts) {
    std::string html = "<table id=\"" + id + "\" class=\"" + tableClass + "\">\n";
    int fieldCount = dataset.FieldCount();
    if (parts.Header) {
        html += "<tr>";
        if (parts.Position) html += "<th><tl>POS</tl></th>";
        for (const TFieldInfo& field : dataset.Fields())
            html += "<th><center><tl>" + field.Name + "</tl></center></th>";
        html += "</tr>\n";
    }
    for (int number = 1; !dataset.Eof(); ++number) {
        html += "<tr>";
        if (parts.Position) html += "<td>" + std::to_string(number) + "</td>";
        for (int f = 0; f < fieldCount; ++f)
            html += "<td>" + EscapeCellText(DataSetCell(dataset, f)) + "</td>";
        html += "</tr>\n";
        if (!dataset.Next()) break;
    }
    return html + "</table>\n";
}

} // namespace ws
