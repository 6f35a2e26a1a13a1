#pragma once
// A grid of cell texts written as an HTML table: caption, header, footer, totals row, display
// formats, cell templates and input controls per column. A table lives for one page: filled,
// adjusted, written once with GetHTML.
#include "html/column_format.h"

#include <string>
#include <vector>

namespace ws {

class THTMLTable {
  public:
    THTMLTable() = default;
    virtual ~THTMLTable() = default;
    THTMLTable(const THTMLTable&) = delete;
    THTMLTable& operator=(const THTMLTable&) = delete;

    // The new column's cells are "&nbsp;"; set its fields through Columns.back().
    void AddColumn();
    // Every column gets its DefaultValue; a table without columns gets one first.
    void AddRow();
    // Out-of-range cells are ignored.
    void SetCell(int column, int row, const std::string& text);
    const std::string& Cell(int column, int row) const;
    int RowCount() const { return rowCount_; }
    int ColCount() const { return colCount_; }

    // The HTML shown inside one data cell; blank describes the empty row of an update table.
    virtual std::string GetCell(int column, int row, bool blank);
    // The stored text in the column's display format, counted towards the column's total.
    std::string GetFormattedCell(int column, int row);
    // The stored text in the column's display format, not counted.
    std::string FormattedText(int column, int row) const;
    virtual std::string GetHTML();

    bool ShowHeader = true;
    bool ShowFooter = false;
    std::string TableClass;
    std::string TableId;
    bool ShowTotals = false;
    std::string TotalsCaption = "TOTALS (Row count ";
    bool StripHeaderPrefix = false;
    bool ShowPosition = false;
    TCurrencySettings Currency;
    std::string Caption;
    std::string BlankRowTemplate;
    std::vector<TColumnFormat> Columns;
    std::string HeaderClass;
    std::string CellClass;

  protected:
    // Update tables keep an empty row for the browser to copy.
    virtual bool BuildsBlankRow() const { return false; }
    // FieldName + "~" + the row's key values (or "~column~row" without key columns).
    std::string InputName(int column, int row) const;
    // The column's control: radio group or drop-down list when it has options, else an input.
    std::string InputControl(int column, const std::string& name, const std::string& value,
                             bool disabled, bool selectExtra) const;
    std::string AddButton() const;
    std::string DeleteButton() const;
    // A cell text as written outside a control: escaped when the column holds outside text.
    std::string ShownText(int column, const std::string& value) const;
    // The column's template with "#VALUE#" and every "#VALUEn#" filled in.
    std::string FillTemplate(int column, int row, const std::string& value) const;

  private:
    std::string OpeningTag() const;
    std::string HeaderRow(const std::vector<std::string>& styles, bool footer) const;
    std::string DataRow(int row, const std::vector<std::string>& styles);
    std::string BlankRow(const std::vector<std::string>& styles);
    std::string TotalsRow(int rowsWritten, const std::vector<std::string>& styles);
    std::string TotalValue(int column, int rowsWritten);
    void CountTowardsTotal(int column, int row);

    std::vector<std::vector<std::string>> cells_;
    int rowCount_ = 0;
    int colCount_ = 0;
};

} // namespace ws
