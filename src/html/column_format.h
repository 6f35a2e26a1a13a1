#pragma once
// The per-column settings of an HTML table, and the table's own currency settings.
#include <string>
#include <vector>

namespace ws {

using TStringArray = std::vector<std::string>;

enum TColumnAlign { AlignLeft = 0, AlignCenter = 1, AlignRight = 2 };

// Kinds of input a cell can be written as; 0 writes text.
enum TInputKind {
    InputNone = 0,
    InputText = 1,
    InputNumber = 2,
    InputCheckbox = 3,
    InputReadOnly = 4,
    InputPassword = 5,
    InputTel = 6,
    InputHidden = 7,
    InputSizedText = 8,
    InputFloat = 9,
    InputEmail = 10,
    InputUrl = 11,
    InputDate = 12,
    InputDateTime = 13,
    InputMonth = 14,
    InputSearch = 15,
    InputDateTimeLocal = 18,
    InputCurrency = 19,
    InputRadio = 20,
    InputMaxLengthText = 21,
    InputFloat4 = 22,
    InputStep3 = 23,
    InputStep9 = 24,
};

// When a cell with an input kind may be edited.
enum TEditMode { EditAlways = 0, EditWhileEmpty = 1, EditNever = 2 };

enum TTotalKind {
    TotalNone = 0,
    TotalSum = 1,
    TotalAverage = 2,
    TotalMaximum = 3,
    TotalMinimum = 4,
    TotalAverageStep = 5,
};

struct TColumnFormat {
    int Align = AlignLeft;
    std::string Template; // "#VALUE#" and "#VALUEn#" are filled in
    std::string Header = "&nbsp;";
    std::string Footer = "&nbsp;";
    int DataType = 0; // the query column's type, as TFieldType numbers it
    std::string FieldName;
    int InputKind = InputNone;
    std::string Pattern;
    int Format = 0; // display format of the value
    int Size = 0;
    bool Key = false; // part of the row key in input names
    int EditMode = EditAlways;
    int TotalKind = TotalNone;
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
