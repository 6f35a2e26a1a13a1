#pragma once
// The per-column settings of an HTML table, and the table's own currency settings.
#include "db/field_type.h"

#include <string>
#include <vector>

namespace ws {

using TStringArray = std::vector<std::string>;

enum class TColumnAlign { Left, Center, Right };

// Kinds of input a cell can be written as; None writes text. Nothing outside the program reads
// the numbers; 16 and 17 are unused and write a bare input.
enum class TInputKind {
    None = 0,
    Text = 1,
    Number = 2,
    Checkbox = 3,
    ReadOnly = 4,
    Password = 5,
    Tel = 6,
    Hidden = 7,
    SizedText = 8,
    Float = 9,
    Email = 10,
    Url = 11,
    Date = 12,
    DateTime = 13,
    Month = 14,
    Search = 15,
    DateTimeLocal = 18,
    Currency = 19,
    Radio = 20,
    MaxLengthText = 21,
    Float4 = 22,
    Step3 = 23,
    Step9 = 24,
};

// When a cell with an input kind may be edited.
enum class TEditMode { Always, WhileEmpty, Never };

// What the totals row shows for a column.
enum class TTotalKind {
    None,
    Sum,
    Average,
    Maximum,
    Minimum,
    AverageStep, // the average change from one row to the next
};

// Display formats of table cells and totals (the numbers are used only inside the program).
enum class TDisplayFormat {
    Text = 0,
    Seconds = 1,    // 3725 -> 1:02:05
    Currency = 2,   // with the table's currency settings
    Fixed2 = 4,     // "%*.2f", width 10
    Whole = 5,      // rounded, no separators
    Boolean = 6,    // FALSE / TRUE
    Weekday = 7,    // SUN .. SAT
    Interval = 8,   // HOURLY .. YEARLY
    YesNo = 9,      // NO / YES
    LongDate = 11,  // DD MMMM YYYY
    Fixed3 = 12,    // "%*.3f", width 10
    TimeOfDay = 13, // HH:NN
};

struct TColumnFormat {
    TColumnAlign Align = TColumnAlign::Left;
    std::string Template; // "#VALUE#" and "#VALUEn#" are filled in
    std::string Header = "&nbsp;";
    std::string Footer = "&nbsp;";
    TFieldType DataType = TFieldType::Unknown; // the query column's type
    std::string FieldName;
    TInputKind InputKind = TInputKind::None;
    std::string Pattern;
    TDisplayFormat Format = TDisplayFormat::Text; // display format of the value
    int Size = 0;
    bool Key = false; // part of the row key in input names
    TEditMode EditMode = TEditMode::Always;
    TTotalKind TotalKind = TTotalKind::None;
    double Total = 0;
    TStringArray Options;
    TStringArray OptionValues;
    bool ValuesAreIndexes = false;
    std::string Title;
    std::string Extra; // attributes written inside the input tag
    bool Required = false;
    std::string DefaultValue;
    std::string InputClass;
    std::string Style;
    std::string ThClass;
    bool Visible = true;
    std::string Placeholder;
    // The cells hold plain text from outside (query values): written escaped, with the
    // system's flag markup around a whole value kept (EscapeCellText).
    bool EscapeText = false;
    // A drop-down whose cell value is not one of its options (or empty) shows that value as
    // an extra selected option, so saving the row keeps it.
    bool KeepUnlistedValue = false;
};

// Each table formats money with its own settings, never with process-wide ones.
struct TCurrencySettings {
    std::string CurrencyString = "R";
    int CurrencyFormat = 0; // 0 "R1", 1 "1R", 2 "R 1", 3 "1 R"
    int CurrencyDecimals = 2;
    char DecimalSeparator = '.';
    char ThousandSeparator = ',';
    int NegCurrFormat = 0; // 0 "(R1)", 1 "-R1", ... 15 "(1 R)"
};

} // namespace ws
