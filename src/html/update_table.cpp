/*
 * Builds an editable table on top of a query table. GetCell renders each cell as a control, a
 * template or plain text, and GetHTML appends a column of add and delete buttons plus a jQuery
 * script that wires them up through the table's random id. The script inserts a copy of
 * BlankRowTemplate after the clicked row and runs script text supplied by the caller to decide on
 * each delete and to follow up each delete or insert. GetHTML adds a column each time it runs, so
 * it is called once the data is in place.
 */
#include "html/update_table.h"

#include "html/display_format.h"
#include "support/number_text.h"
#include "support/random_hex.h"

#include <cstdio>

namespace ws {
namespace {

// The blank row goes into a single-quoted script string.
std::string ScriptString(const std::string& text) {
    std::string quoted;
    quoted.reserve(text.size() + 16);
    for (char c : text) {
        switch (c) {
        case '\\':
            quoted += "\\\\";
            break;
        case '\'':
            quoted += "\\'";
            break;
        case '\n':
            quoted += "\\n";
            break;
        case '\r':
            quoted += "\\r";
            break;
        case '/':
            quoted += "\\/";
            break; // keeps "</script>" out of the script
        default:
            quoted += c;
        }
    }
    return quoted;
}

} // namespace

std::string NewTableId() {
    return RandomHex(16);
}

TUpdateTable::TUpdateTable(TDatabaseInfo info, bool deleteButtons, bool logging)
    : TSQLHTMLTable(std::move(info), logging), deleteButtons_(deleteButtons) {
    TableId = NewTableId();
}

// blank asks for the new-row version, built from the column's DefaultValue instead of row data.
// Float values get two decimals, and unparseable ones become 0.00; Float4 gets four decimals but
// keeps unparseable text as it is, so "abc" stays "abc".
std::string TUpdateTable::GetCell(int column, int row, bool blank) {
    const TColumnFormat& format = Columns[column];
    std::string value = blank ? format.DefaultValue : GetFormattedCell(column, row);
    if (format.InputKind == TInputKind::Float) value = FixedPoint(value, 2).value_or("0.00");
    if (format.InputKind == TInputKind::Float4) value = FixedPoint(value, 4).value_or(value);
    // A template takes precedence over every input kind.
    if (!format.Template.empty()) return FillTemplate(column, row, value);
    if (format.InputKind == TInputKind::None) return ShownText(column, value);
    // WhileEmpty lets a value be entered only once: "" stays editable, while "7" is disabled.
    bool disabled = format.EditMode == TEditMode::Never ||
                    (format.EditMode == TEditMode::WhileEmpty && !value.empty());
    // Column 3 with field WEIGHT gives "3~WEIGHT" in every row.
    std::string name = std::to_string(column) + "~" + format.FieldName;
    return InputControl(column, name, value, disabled, true);
}

// n, a and ok are names the inserted script text can use: n is the table's first body row in the
// delete handler and the new row after an insert, and a is the value of the clicked row's first
// input. The handlers are delegated on body, so rows added later still respond. Pressing Enter
// (key 13) in a field wired to addrowonenter adds a row instead of submitting the form.
std::string TUpdateTable::Script() const {
    std::string id = TableId;
    return "<script>\n"
           "function candelete(n) { return true; }\n"
           "function addrow(n) {\n"
           "  var row = $(n).closest('tr');\n"
           "  var added = $('" +
           ScriptString(BlankRowTemplate) +
           "');\n"
           "  row.after(added);\n"
           "  n = added;\n"
           "  " +
           AfterInsertJSFunction +
           "\n"
           "}\n"
           "$('body').on('click','#" +
           id +
           "_delete',function(event) {\n"
           "  var n = $('#" +
           id +
           " tbody tr:first');\n"
           "  var a = $(this).closest('tr').find('input:first').val();\n"
           "  var ok = " +
           CanDeleteJSFunction +
           "\n"
           "  if (ok) {\n"
           "    $(this).closest('tr').remove();\n"
           "    " +
           AfterDeleteJSFunction +
           "\n"
           "  }\n"
           "});\n"
           "$('body').on('click','#" +
           id +
           "_add',function(event) { addrow(this); });\n"
           "function addrowonenter(e,n) {\n"
           "  if (e.keyCode == 13) { addrow(n); e.preventDefault(); return false; }\n"
           "}\n"
           "</script>";
}

std::string TUpdateTable::GetHTML() {
    // Without add or delete, the base table is returned with no button column and no script.
    if (NoAddorDelete) return THTMLTable::GetHTML();
    // An empty table still gets one row, so there is an add button to start from.
    if (RowCount() == 0) AddRow();
    if (FirstColumnHidden && ColCount() > 0) Columns[0].InputKind = TInputKind::Hidden;
    AddColumn();
    // Every row gets the same buttons cell; the script finds the row from the button that was
    // clicked.
    int buttons = ColCount() - 1;
    std::string buttonsCell = AddButton() + (deleteButtons_ ? DeleteButton() : "");
    for (int r = 0; r < RowCount(); ++r)
        SetCell(buttons, r, buttonsCell);
    Columns[buttons].Header.clear();
    // Cleared so that the table and script from an earlier call are not written again.
    outputLines_.clear();
    outputLines_.push_back(THTMLTable::GetHTML());
    outputLines_.push_back(Script());
    std::string html;
    for (const auto& line : outputLines_)
        html += line + "\n";
    return html;
}

} // namespace ws
