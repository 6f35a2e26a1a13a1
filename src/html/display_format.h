#pragma once
// Display formats of table cells and totals. A text that the time, currency or whole-number
// format cannot read is shown as it is, so one bad cell never costs the whole page.
#include "html/column_format.h"

#include <optional>
#include <string>
#include <string_view>

namespace ws {

enum TDisplayFormat {
    FormatText = 0,
    FormatSeconds = 1,    // 3725 -> 1:02:05
    FormatCurrency = 2,   // with the table's currency settings
    FormatFixed2 = 4,     // "%*.2f", width 10
    FormatWhole = 5,      // rounded, no separators
    FormatBoolean = 6,    // FALSE / TRUE
    FormatWeekday = 7,    // SUN .. SAT
    FormatInterval = 8,   // HOURLY .. YEARLY
    FormatYesNo = 9,      // NO / YES
    FormatLongDate = 11,  // DD MMMM YYYY
    FormatFixed3 = 12,    // "%*.3f", width 10
    FormatTimeOfDay = 13, // HH:NN
};

std::string CurrencyValue(double value, const TCurrencySettings& settings);
std::string FormatDisplay(const std::string& text, int format, const TCurrencySettings& settings);
// A column total: format 0 "0.##", 1 h:mm:ss, 5 whole number, any other currency.
std::string FormatTotal(double value, int format, const TCurrencySettings& settings);

} // namespace ws
