#pragma once
// HTML tables filled from one query on a competition database.
#include "db/database_info.h"
#include "db/fb_connection.h"
#include "html/html_table.h"

#include <string>
#include <vector>

namespace ws {

class TSQLHTMLTable : public THTMLTable {
  public:
    TSQLHTMLTable(TDatabaseInfo info, bool logging);

    // Appends the query's columns and rows after what the table already has. A failing
    // statement fills three rows describing the error instead; nothing is thrown.
    void Execute(const std::string& statement);

    const TDatabaseInfo& Info() const { return info_; }

    // One more row with empty query cells after the data, for entering a new record.
    bool AutoAddRow = false;

  protected:
    std::vector<std::string> outputLines_;

  private:
    void AddQueryColumns(const TfbConnection& query);
    void AddErrorRows(const TfbConnection& query, const std::string& statement);

    TDatabaseInfo info_;
    bool logging_;
};

// "2_Total_Weight" -> "Total Weight"; a name without "_" gives an empty header.
std::string StrippedHeader(const std::string& name);

// A table cell's exact or floating number: three decimals of the value held to eight
// significant digits.
std::string ThreeDecimals(double value);

struct TDataSetTableParts {
    bool Position = false; // a first column numbering the rows
    bool Header = false;   // a header row of the column names, marked for translation
};

// The open query's rows from the current one to the end, as a table.
std::string DataSetToHTMLTable(TfbConnection& dataset, const std::string& id,
                               const std::string& tableClass, TDataSetTableParts parts);

} // namespace ws
