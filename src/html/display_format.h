#pragma once
// Display formats of table cells and totals. A text that the time, currency or whole-number
// format cannot read is shown as it is, so one bad cell never costs the whole page.
#include "html/column_format.h"

#include <optional>
#include <string>
#include <string_view>

namespace ws {

std::string CurrencyValue(double value, const TCurrencySettings& settings);
std::string FormatDisplay(const std::string& text, TDisplayFormat format,
                          const TCurrencySettings& settings);
// A column total: Text "0.##", Seconds h:mm:ss, Whole a whole number, any other currency.
std::string FormatTotal(double value, TDisplayFormat format, const TCurrencySettings& settings);

} // namespace ws
