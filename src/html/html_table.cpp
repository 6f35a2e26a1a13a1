/*
 * Holds a table of text cells with one format per column and writes it as HTML. Cells are stored
 * by column, then by row, and AddColumn and AddRow keep every column the same length. GetHTML
 * writes the header and footer, then each data row. Every data cell passes through
 * GetFormattedCell, which adds it to its column's total, so the totals row must come last. A cell
 * is shown as text, filled into a template, or written as an input control named after the key
 * columns of its row.
 */
#include "html/html_table.h"

#include "html/display_format.h"
#include "html/form_controls.h"
#include "html/html_text.h"
#include "support/number_text.h"
#include "support/text_utils.h"

#include <cmath>
#include <limits>

namespace ws {
namespace {

const char* AlignWord(TColumnAlign align) {
    switch (align) {
    case TColumnAlign::Center:
        return "center";
    case TColumnAlign::Right:
        return "right";
    default:
        return "left";
    }
}

bool IsHidden(const TColumnFormat& column) {
    return column.InputKind == TInputKind::Hidden;
}

} // namespace

void THTMLTable::AddColumn() {
    // Rows that already exist get "&nbsp;" in the new column; rows added later take the column's
    // DefaultValue.
    cells_.emplace_back(static_cast<std::size_t>(rowCount_), "&nbsp;");
    Columns.emplace_back();
    ++colCount_;
}

void THTMLTable::AddRow() {
    // A table without columns gets one first, so every row has at least one cell.
    if (colCount_ == 0) AddColumn();
    for (int c = 0; c < colCount_; ++c)
        cells_[c].push_back(Columns[c].DefaultValue);
    ++rowCount_;
}

void THTMLTable::SetCell(int column, int row, const std::string& text) {
    // Coordinates outside the table are ignored, and Cell answers them with a shared empty string.
    if (column < 0 || column >= colCount_ || row < 0 || row >= rowCount_) return;
    cells_[column][row] = text;
}

const std::string& THTMLTable::Cell(int column, int row) const {
    static const std::string none;
    if (column < 0 || column >= colCount_ || row < 0 || row >= rowCount_) return none;
    return cells_[column][row];
}

std::string THTMLTable::FormattedText(int column, int row) const {
    return FormatDisplay(Cell(column, row), Columns[column].Format, Currency);
}

void THTMLTable::CountTowardsTotal(int column, int row) {
    TColumnFormat& format = Columns[column];
    // GetHTML resets every total to 0, and 0 would remain the minimum of positive values. A
    // Minimum total therefore restarts at infinity on row 0.
    if (row == 0 && format.TotalKind == TTotalKind::Minimum)
        format.Total = std::numeric_limits<double>::infinity();
    // Text that ParseNumber cannot read counts as 0.
    double value = ParseNumber(Cell(column, row)).value_or(0);
    switch (format.TotalKind) {
    case TTotalKind::Sum:
    case TTotalKind::Average:
        // Average only sums here; TotalValue later divides by the number of rows.
        format.Total += value;
        break;
    case TTotalKind::Maximum:
        format.Total = std::max(format.Total, value);
        break;
    case TTotalKind::Minimum:
        format.Total = std::min(format.Total, value);
        break;
    default:
        break;
    }
}

std::string THTMLTable::GetFormattedCell(int column, int row) {
    // Each data cell is counted once per GetHTML, because reading it and counting it always happen
    // together.
    CountTowardsTotal(column, row);
    return FormattedText(column, row);
}

std::string THTMLTable::ShownText(int column, const std::string& value) const {
    return Columns[column].EscapeText ? EscapeCellText(value) : value;
}

std::string THTMLTable::FillTemplate(int column, int row, const std::string& value) const {
    // #VALUE# takes this cell's value. Each #VALUEj# takes column j's formatted text in the same
    // row, escaped by column j's own setting and not counted toward j's total.
    std::string text = ReplaceText(Columns[column].Template, "#VALUE#", ShownText(column, value));
    for (int j = 0; j < colCount_; ++j) {
        std::string placeholder = "#VALUE" + std::to_string(j) + "#";
        if (text.find(placeholder) != std::string::npos)
            text = ReplaceText(text, placeholder, ShownText(j, FormattedText(j, row)));
    }
    return text;
}

std::string THTMLTable::InputName(int column, int row) const {
    // The name is FieldName followed by "~" and the formatted text of each key column. FieldName
    // "score" with key texts "7" and "A" gives "score~7~A"; with no key columns, column 2 of row 5
    // gives "score~2~5".
    std::string key;
    for (int c = 0; c < colCount_; ++c)
        if (Columns[c].Key) key += "~" + FormattedText(c, row);
    if (key.empty()) key = "~" + std::to_string(column) + "~" + std::to_string(row);
    return Columns[column].FieldName + key;
}

std::string THTMLTable::InputControl(int column, const std::string& name, const std::string& value,
                                     bool disabled, bool selectExtra) const {
    const TColumnFormat& format = Columns[column];
    // Columns with options become a radio group or a drop-down list. These escape what they write,
    // so the value is passed raw.
    if (!format.Options.empty()) {
        if (format.InputKind == TInputKind::Radio)
            return HTMLRadioGroup({.Name = name,
                                   .Value = value,
                                   .Labels = format.Options,
                                   .Values = format.OptionValues,
                                   .Disabled = disabled,
                                   .HiddenTwin = true});
        return HTMLSelect({.Name = name,
                           .Value = value,
                           .Options = format.Options,
                           .Values = format.OptionValues,
                           .ValuesAreIndexes = format.ValuesAreIndexes,
                           .Title = format.Title,
                           .Disabled = disabled,
                           .Extra = selectExtra ? format.Extra : "",
                           .HiddenTwin = true,
                           .KeepUnlistedValue = format.KeepUnlistedValue});
    }
    TInputControl control;
    control.Name = name;
    // HTMLInput writes the value unescaped, so columns that escape their text do it here.
    control.Value = format.EscapeText ? EscapeHTML(value) : value;
    control.Kind = format.InputKind;
    control.Size = format.Size;
    control.Title = format.Title;
    control.Pattern = format.Pattern;
    control.Extra = format.Extra;
    control.Required = format.Required;
    control.Disabled = disabled;
    control.InputClass = format.InputClass;
    // Each input here asks for a hidden twin, which HTMLInput writes only for a disabled control.
    control.HiddenTwin = true;
    control.Placeholder = format.Placeholder;
    return HTMLInput(control);
}

std::string THTMLTable::GetCell(int column, int row, bool blank) {
    const TColumnFormat& format = Columns[column];
    // A blank cell shows the column's default value and is not counted toward the total.
    std::string value = blank ? format.DefaultValue : GetFormattedCell(column, row);
    // A template takes precedence over an input control.
    if (!format.Template.empty()) return FillTemplate(column, row, value);
    // With WhileEmpty, a cell is editable only while its formatted value is empty.
    bool editable = format.EditMode == TEditMode::Always ||
                    (format.EditMode == TEditMode::WhileEmpty && value.empty());
    if (format.InputKind != TInputKind::None && editable)
        return InputControl(column, InputName(column, row), value, false, false);
    return ShownText(column, value);
}

std::string THTMLTable::AddButton() const {
    return "<button type=\"button\" id=\"" + TableId +
           "_add\" class=\"add\" value=\"\" title=\"You must click apply for the addition to "
           "become permanent\">+</button>";
}

std::string THTMLTable::DeleteButton() const {
    return "<button id=\"" + TableId + "_delete" +
           "\" type=\"button\" class=\"delete\" value=\"\" title=\"You must click apply for the "
           "delete to become permanent\">-</button>";
}

std::string THTMLTable::OpeningTag() const {
    std::string tag = "<table ";
    if (!TableId.empty()) tag += " id=\"" + TableId + "\" ";
    if (!TableClass.empty()) tag += " class=\"" + TableClass + "\" ";
    return tag + " width=\"100%\">";
}

std::string THTMLTable::HeaderRow(const std::vector<std::string>& styles, bool footer) const {
    std::string html = footer ? "<tfoot><tr>" : "<thead class=\"" + HeaderClass + "\"><tr>";
    for (int c = 0; c < colCount_; ++c) {
        // Hidden-input columns get no header or footer cell, matching DataRow, which writes their
        // input without a td.
        if (IsHidden(Columns[c])) continue;
        html += "<th class=\"" + Columns[c].ThClass + "\" style=\"" + styles[c] + "\">" +
                (footer ? Columns[c].Footer : Columns[c].Header) + "</th>";
    }
    return html + (footer ? "</tr></tfoot>" : "</tr></thead>");
}

std::string THTMLTable::DataRow(int row, const std::vector<std::string>& styles) {
    std::string html = "<tr>";
    for (int c = 0; c < colCount_; ++c) {
        // A hidden input needs no visible cell, so it goes straight into the row.
        if (IsHidden(Columns[c])) {
            html += GetCell(c, row, false);
            continue;
        }
        html += "<td style=\"" + styles[c] + "\"" + " align=\"" + AlignWord(Columns[c].Align) +
                "\" " + " class=\"" + CellClass + "\">" + GetCell(c, row, false) + "</td>";
    }
    return html + "</tr>";
}

std::string THTMLTable::BlankRow(const std::vector<std::string>& styles) {
    // The blank row is named after the last data row, or after row 0 in an empty table, where Cell
    // gives empty text.
    int row = rowCount_ > 0 ? rowCount_ - 1 : 0;
    std::string html = "<tr class=\"blankrow\">";
    // The last column's cell is replaced by the add and delete buttons.
    for (int c = 0; c + 1 < colCount_; ++c) {
        if (IsHidden(Columns[c])) {
            html += GetCell(c, row, true);
            continue;
        }
        html += "<td  style=\"" + styles[c] + "\" Align=\"" + AlignWord(Columns[c].Align) + "\">" +
                GetCell(c, row, true) + "</td>";
    }
    return html + "<td>" + AddButton() + DeleteButton() + "</td>" + "</tr>";
}

std::string THTMLTable::TotalValue(int column, int rowsWritten) {
    TColumnFormat& format = Columns[column];
    // TotalValue changes Total in place, so it must run only once per GetHTML.
    if (format.TotalKind == TTotalKind::Average && format.Total != 0 && rowsWritten != 0)
        format.Total /= rowsWritten;
    if (format.TotalKind == TTotalKind::AverageStep) {
        // Fewer than two rows take no step.
        format.Total = 0;
        if (rowsWritten > 1) {
            // The step is the distance between the first and last values spread over the gaps
            // between rows. For example, first 10, last 40 and 4 rows give 30 / 3 = 10.
            double first = ParseNumber(FormattedText(column, 0)).value_or(0);
            double last = ParseNumber(FormattedText(column, rowsWritten - 1)).value_or(0);
            format.Total = std::fabs(first - last) / (rowsWritten - 1);
        }
    }
    return FormatTotal(format.Total, format.Format, Currency);
}

// Cells without a total are left open, as are the row and the table body; the browser closes
// them.
std::string THTMLTable::TotalsRow(int rowsWritten, const std::vector<std::string>& styles) {
    std::string html = "<tr CLASS=\"total\">";
    for (int c = 0; c < colCount_; ++c) {
        const TColumnFormat& format = Columns[c];
        if (IsHidden(format)) continue;
        html += "<td  style=\"" + styles[c] + "\" Align=\"" + AlignWord(format.Align) + "\">";
        // The first cell shows TotalsCaption, then the row count and a closing parenthesis, before
        // its own total.
        if (c == 0) html += TotalsCaption + std::to_string(rowsWritten) + ")";
        if (format.TotalKind == TTotalKind::None)
            html += format.Footer;
        else
            html += TotalValue(c, rowsWritten) + "</TD>";
    }
    return html;
}

std::string THTMLTable::GetHTML() {
    // Totals are gathered while the cells are written.
    for (auto& column : Columns)
        column.Total = 0;
    std::string html = OpeningTag();
    if (!Trim(Caption).empty()) html += "<CAPTION CLASS=\"tablecaption\">" + Caption + "</CAPTION>";
    std::vector<std::string> styles;
    for (const auto& column : Columns)
        styles.push_back(column.Visible ? column.Style : "display : none; " + column.Style);
    if (ShowHeader) html += HeaderRow(styles, false);
    // The footer row is written right after the header, before the data rows.
    if (ShowFooter) html += HeaderRow(styles, true);
    for (int r = 0; r < rowCount_; ++r)
        html += DataRow(r, styles);
    // The blank row is kept in BlankRowTemplate and is not written into the table.
    if (BuildsBlankRow()) BlankRowTemplate = BlankRow(styles);
    // Totals come last because DataRow gathered them.
    if (ShowTotals) html += TotalsRow(rowCount_, styles);
    return html + "</table>";
}

} // namespace ws
