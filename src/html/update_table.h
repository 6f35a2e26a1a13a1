#pragma once
// An editable table: every input column is written as a control (disabled where editing is not
// allowed, with a hidden twin that still posts the value), and each row can get buttons that
// add and delete rows in the browser. Inputs are named column + "~" + FieldName, the same in
// every row, so a post carries one value per row for each name.
#include "html/sql_html_table.h"

#include <string>

namespace ws {

class TUpdateTable : public TSQLHTMLTable {
  public:
    // TableId becomes a fresh GUID, so several update tables on one page keep their buttons
    // apart.
    TUpdateTable(TDatabaseInfo info, bool deleteButtons, bool logging);

    std::string GetHTML() override;
    std::string GetCell(int column, int row, bool blank) override;

    std::string CanDeleteJSFunction = "candelete(this);";
    std::string AfterInsertJSFunction;
    std::string AfterDeleteJSFunction;
    bool FirstColumnHidden = true;
    bool NoAddorDelete = false;

  protected:
    bool BuildsBlankRow() const override { return true; }

  private:
    std::string Script() const;

    bool deleteButtons_;
};

// 32 upper-case hexadecimal digits of a random GUID.
std::string NewTableId();

} // namespace ws
