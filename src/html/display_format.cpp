/*
 * Turns stored cell text and column totals into display text according to a TDisplayFormat.
 * FormatDisplay reads the text as a number, a small integer index or a database date or time, and
 * hands it to one helper per format; FormatTotal does the same for a double that has already been
 * summed. Currency goes through CurrencyValue, which builds the positive text with CurrencyText
 * and, for a negative amount, places the symbol and the unsigned amount into one of sixteen
 * patterns. Dates and times are read by a small parser that consumes a string_view piece by piece
 * and range-checks each field.
 */
#include "html/display_format.h"

#include "support/number_text.h"
#include "support/text_utils.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <span>

namespace ws {
namespace {

// Each word list is indexed by the integer the cell holds. WordAt returns the text itself for an
// index outside the list.
constexpr const char* BooleanWords[] = {"FALSE", "TRUE"};
constexpr const char* WeekdayWords[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
constexpr const char* IntervalWords[] = {"HOURLY", "DAILY", "WEEKLY", "MONTHLY", "YEARLY"};
constexpr const char* YesNoWords[] = {"NO", "YES"};
constexpr const char* MonthNames[] = {"January",   "February", "March",    "April",
                                      "May",       "June",     "July",     "August",
                                      "September", "October",  "November", "December"};
// "$" stands for the symbol and "1" for the amount.
constexpr const char* NegativeCurrencyPatterns[] = {"($1)", "-$1",  "$-1",   "$1-",  "(1$)", "-1$",
                                                    "1-$",  "1$-",  "-1 $",  "-$ 1", "1 $-", "$ 1-",
                                                    "$ -1", "1- $", "($ 1)", "(1 $)"};

// snprintf truncates a result longer than the buffer instead of overrunning it.
std::string Printf(const char* format, double value) {
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// The format takes a field width and then the value, and the width is always 10. For example,
// "%*.2f" with 3.14159 gives six spaces followed by "3.14".
std::string Padded(const char* format, double value) {
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, format, 10, value);
    return buffer;
}

std::string HoursMinutesSeconds(double seconds) {
    double whole = std::trunc(seconds);
    if (std::fabs(whole) > static_cast<double>(std::numeric_limits<long long>::max() / 2))
        return Printf("%.0f", whole);
    auto value = static_cast<long long>(whole);
    return value < 0 ? "-" + SecondsToHMS(-value) : SecondsToHMS(value);
}

// Rounding can leave a negative zero: -0.4 rounds to -0.0, which "%.0f" prints as "-0", so that
// text becomes "0".
std::string WholeNumber(double value) {
    std::string text = Printf("%.0f", std::round(value));
    return text == "-0" ? "0" : text;
}

// Text that ParseInteger cannot read counts as index 0, so "abc" in a Boolean column shows
// "FALSE". A readable index outside the list, such as 7 for weekdays, returns the text unchanged.
std::string WordAt(std::span<const char* const> words, const std::string& text) {
    long long index = ParseInteger(text).value_or(0);
    if (index < 0 || index >= static_cast<long long>(words.size())) return text;
    return words[static_cast<std::size_t>(index)];
}

// HasDate and HasTime tell which part was actually present; the fields of a missing part stay 0.
struct TDateTimeParts {
    int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0;
    bool HasDate = false, HasTime = false;
};

// Reads exactly count characters as one int and advances text only on success. A shorter text, or
// characters that from_chars does not consume in full, leaves text untouched and returns false.
bool ReadDigits(std::string_view& text, std::size_t count, int& value) {
    if (text.size() < count) return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + count, value);
    if (error != std::errc() || end != text.data() + count) return false;
    text.remove_prefix(count);
    return true;
}

// Consumes c only when it is the next character, so it serves both for required separators and for
// probing optional ones.
bool Skip(std::string_view& text, char c) {
    if (text.empty() || text.front() != c) return false;
    text.remove_prefix(1);
    return true;
}

// Uses the Gregorian leap rule: 1900 is divisible by 100 but not by 400, so its month 2 has 28
// days, while 2000 gives 29. The month must be 1 to 12 because it indexes the table directly.
int DaysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

bool ReadDate(std::string_view& text, TDateTimeParts& parts) {
    if (!ReadDigits(text, 4, parts.Year) || !Skip(text, '-') || !ReadDigits(text, 2, parts.Month) ||
        !Skip(text, '-') || !ReadDigits(text, 2, parts.Day))
        return false;
    // The month range test runs before DaysInMonth because the && chain short-circuits, which
    // keeps the table index in range.
    return parts.Month >= 1 && parts.Month <= 12 && parts.Day >= 1 &&
           parts.Day <= DaysInMonth(parts.Year, parts.Month);
}

// "HH:MM", optionally ":SS" and a fraction.
bool ReadTime(std::string_view& text, TDateTimeParts& parts) {
    // The seconds are range-checked but not kept; only Hour and Minute reach the output.
    int second = 0;
    if (!ReadDigits(text, 2, parts.Hour) || !Skip(text, ':') || !ReadDigits(text, 2, parts.Minute))
        return false;
    if (Skip(text, ':')) {
        if (!ReadDigits(text, 2, second)) return false;
        // Fraction digits are skipped with no limit, and a bare "." after the seconds is accepted.
        if (Skip(text, '.'))
            while (!text.empty() && std::isdigit(static_cast<unsigned char>(text.front())))
                text.remove_prefix(1);
    }
    return parts.Hour < 24 && parts.Minute < 60 && second < 60;
}

// Dates and times as the database layer writes them: "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS",
// "HH:MM:SS".
std::optional<TDateTimeParts> ParseDateTime(std::string_view text) {
    text = TrimmedNumberText(text);
    TDateTimeParts parts;
    std::string_view rest = text;
    // A text that starts with a valid date may end there, giving date-only parts, or continue with
    // a space or "T" followed by a time.
    if (ReadDate(rest, parts)) {
        parts.HasDate = true;
        if (rest.empty()) return parts;
        if (!Skip(rest, ' ') && !Skip(rest, 'T')) return std::nullopt;
    } else {
        // ReadDate may have consumed part of the input before it failed, so the time is read again
        // from the start.
        rest = text;
    }
    // Anything left after the time rejects the whole text.
    if (!ReadTime(rest, parts) || !rest.empty()) return std::nullopt;
    parts.HasTime = true;
    return parts;
}

std::string LongDate(const std::string& text) {
    auto parts = ParseDateTime(text);
    // A time-only text has no date to show and is returned as it is.
    if (!parts || !parts->HasDate) return text;
    char buffer[64];
    // Day 5 of month 3 is written as "05 March" followed by the four-digit year.
    std::snprintf(buffer, sizeof buffer, "%02d %s %04d", parts->Day, MonthNames[parts->Month - 1],
                  parts->Year);
    return buffer;
}

std::string TimeOfDay(const std::string& text) {
    auto parts = ParseDateTime(text);
    // A date-only text parses with Hour and Minute still 0, so it is shown as "00:00".
    if (!parts) return text;
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d", parts->Hour, parts->Minute);
    return buffer;
}

} // namespace

std::string CurrencyValue(double value, const TCurrencySettings& settings) {
    TFormatSettings format{settings.CurrencyString, settings.CurrencyFormat,
                           settings.CurrencyDecimals, settings.ThousandSeparator,
                           settings.DecimalSeparator};
    // The positive form keeps the symbol and the currency format. It is the result for every value
    // that is not negative.
    std::string positive = CurrencyText(std::fabs(value), format);
    // The bare amount, with no symbol and format 0, is what the negative patterns insert and what
    // the zero test reads.
    format.CurrencyString.clear();
    format.CurrencyFormat = 0;
    std::string amount = CurrencyText(std::fabs(value), format);
    // A negative value that rounds to no nonzero digit, such as -0.001 with two decimals, has no
    // digit 1 to 9 in its amount. It is shown in positive form so that no negative zero appears.
    bool zero = amount.find_first_of("123456789") == std::string::npos;
    if (value >= 0 || zero) return positive;
    int pattern = settings.NegCurrFormat;
    // Pattern numbers outside 0 to 15 fall back to 0 so that the table index stays in range.
    if (pattern < 0 || pattern > 15) pattern = 0;
    std::string text;
    // Each "$" becomes the symbol and each "1" becomes the amount. With pattern 1, symbol "$" and
    // amount "12.50", the result is "-$12.50".
    for (const char* p = NegativeCurrencyPatterns[pattern]; *p; ++p) {
        if (*p == '$')
            text += settings.CurrencyString;
        else if (*p == '1')
            text += amount;
        else
            text += *p;
    }
    return text;
}

std::string FormatDisplay(const std::string& text, TDisplayFormat format,
                          const TCurrencySettings& settings) {
    switch (format) {
    case TDisplayFormat::Seconds: {
        auto number = ParseNumber(text);
        return number ? HoursMinutesSeconds(*number) : text;
    }
    case TDisplayFormat::Currency: {
        auto number = ParseNumber(text);
        return number ? CurrencyValue(*number, settings) : text;
    }
    case TDisplayFormat::Fixed2:
        // Unlike the other numeric formats, fixed-point formats show unreadable text as 0, padded
        // to width 10.
        return Padded("%*.2f", ParseNumber(text).value_or(0));
    case TDisplayFormat::Whole: {
        auto number = ParseNumber(text);
        return number ? WholeNumber(*number) : text;
    }
    case TDisplayFormat::Boolean:
        return WordAt(BooleanWords, text);
    case TDisplayFormat::Weekday:
        return WordAt(WeekdayWords, text);
    case TDisplayFormat::Interval:
        return WordAt(IntervalWords, text);
    case TDisplayFormat::YesNo:
        return WordAt(YesNoWords, text);
    case TDisplayFormat::LongDate:
        return LongDate(text);
    case TDisplayFormat::Fixed3:
        return Padded("%*.3f", ParseNumber(text).value_or(0));
    case TDisplayFormat::TimeOfDay:
        return TimeOfDay(text);
    // Text, and any format without a case, passes through unchanged.
    default:
        return text;
    }
}

std::string FormatTotal(double value, TDisplayFormat format, const TCurrencySettings& settings) {
    switch (format) {
    case TDisplayFormat::Text: {
        // Keeps at most two decimals and drops trailing zeros. 12.50 becomes "12.5", 3.00 becomes
        // "3." and then "3", and -0.001 becomes "-0" and then "0".
        std::string text = Printf("%.2f", value);
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
        return text == "-0" ? "0" : text;
    }
    case TDisplayFormat::Seconds:
        return HoursMinutesSeconds(value);
    case TDisplayFormat::Whole:
        return WholeNumber(value);
    // Every other format, Fixed2 and Fixed3 included, shows its total as currency.
    default:
        return CurrencyValue(value, settings);
    }
}

} // namespace ws
