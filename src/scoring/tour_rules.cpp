/*
 * Turns a competition's rules text into a TTourRules. FindValue scans the text for a key and
 * TRulesReader converts the value it finds into a number, whole number, truth or raw text; a
 * missing key and an unreadable value both become 0, false or empty. Text that is blank after
 * trimming is not read at all and gets the fixed defaults of ApplyNoTextDefaults instead. The
 * point intervals and the formula are parsed or rewritten after reading.
 */
#include "scoring/tour_rules.h"

#include "support/text_utils.h"

#include <charconv>
#include <optional>

namespace ws {
namespace {

// Keys are compared without regard to case; the first line with the key wins.
std::optional<std::string> FindValue(std::string_view text, std::string_view key) {
    // Works on a copy because GetToken takes each line off the front of rest.
    std::string rest(text);
    while (!rest.empty()) {
        std::string line = GetToken(rest, '\n');
        // Drops the carriage return of CRLF lines so that no value ends in '\r'.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto equals = line.find('=');
        // The value is everything after the first '=', untrimmed, so "max=1=2" gives "1=2" for
        // max.
        if (equals == std::string::npos) continue;
        if (SameText(Trim(line.substr(0, equals)), key)) return line.substr(equals + 1);
    }
    return std::nullopt;
}

// The whole trimmed text must be consumed, so "1.5" read as an int gives nothing rather than 1;
// one leading '+' is skipped because from_chars does not accept it, so " +3 " reads as 3.
template <typename T> std::optional<T> ReadNumber(std::string_view text) {
    std::string trimmed = Trim(text);
    T value{};
    const char* first = trimmed.data();
    const char* last = first + trimmed.size();
    if (!trimmed.empty() && *first == '+') ++first;
    auto [end, error] = std::from_chars(first, last, value);
    if (trimmed.empty() || error != std::errc() || end != last) return std::nullopt;
    return value;
}

// "true" and "false" match in any case; otherwise a number decides, so "2" is true, "0.0" false
// and "yes" nothing.
std::optional<bool> ReadTruth(std::string_view text) {
    std::string trimmed = Trim(text);
    if (SameText(trimmed, "true")) return true;
    if (SameText(trimmed, "false")) return false;
    if (auto number = ReadNumber<double>(trimmed)) return *number != 0;
    return std::nullopt;
}

class TRulesReader {
  public:
    explicit TRulesReader(std::string_view text) : text_(text) {}

    // A missing key and an unreadable value both give 0, so a caller cannot tell them apart.
    double Real(std::string_view key) const {
        auto value = FindValue(text_, key);
        return value ? ReadNumber<double>(*value).value_or(0) : 0;
    }
    int Whole(std::string_view key) const {
        auto value = FindValue(text_, key);
        return value ? ReadNumber<int>(*value).value_or(0) : 0;
    }
    bool Truth(std::string_view key) const {
        auto value = FindValue(text_, key);
        return value ? ReadTruth(*value).value_or(false) : false;
    }
    // The raw value after '=', untrimmed; callers trim it themselves.
    std::string Text(std::string_view key) const { return FindValue(text_, key).value_or(""); }

  private:
    std::string_view text_;
};

// A blank value falls back to DefaultFormula, and the operator words are converted in both cases.
std::string FormulaOrDefault(std::string_view value) {
    std::string formula = Trim(value);
    if (formula.empty()) formula = DefaultFormula;
    return ConvertFormulaWording(formula);
}

} // namespace

TTourRules::TTourRules(std::string_view rulesText) {
    // Defaults apply only to blank text: in non-blank text every absent key stays 0, so text
    // without "max" gives max 0, not 100.
    if (Trim(rulesText).empty()) {
        ApplyNoTextDefaults();
        return;
    }
    TRulesReader rules(rulesText);
    shortfish = rules.Real("shortfish");
    deadfish = rules.Real("deadfish");
    fishlength = rules.Real("fishlength");
    fishweight = rules.Real("fishweight");
    latepoints = rules.Real("latepoints");
    bagsize = rules.Real("bagsize");
    tourpenalty = rules.Real("tourpenalty");
    attendancebonus = rules.Real("attendancebonus");
    bonusbigfish = rules.Real("bonusbigfish");
    bonusbigbag = rules.Real("bonusbigbag");
    dailywinner = rules.Real("dailywinner");
    bonusfrequency = rules.Whole("bonusfrequency");
    nofishbonus = rules.Real("nofishbonus");
    nofishbonustype = rules.Whole("nofishbonustype");
    gptype = rules.Whole("gptype");
    max = rules.Real("max");
    min = rules.Real("min");
    tie = rules.Whole("tie");
    reset = rules.Truth("reset");
    // Keeps both the trimmed source text of the intervals and their parsed form.
    pointintervalsText = Trim(rules.Text("pointintervals"));
    pointintervals = ParsePointIntervals(pointintervalsText);
    expression = FormulaOrDefault(rules.Text("expression"));
    tourterm = UpperCase(Trim(rules.Text("tourterm")));
    downloadtags = rules.Truth("downloadtags");
}

// Sets only these fields; every other field keeps its 0 or false initialiser. The single interval
// gives places 1 to 100 one point each.
void TTourRules::ApplyNoTextDefaults() {
    shortfish = -1.5;
    deadfish = -1;
    fishweight = 1;
    bagsize = 5;
    max = 100;
    min = 0;
    pointintervals = {{1, 100, 1}};
    pointintervalsText = "[1,100,1]";
    expression = FormulaOrDefault("");
}

// Reads the text directly, so blank text gives 0 here even though the constructor defaults bagsize
// to 5; "5.0" is not a whole number and also gives 0.
int BagSizeOfRules(std::string_view rulesText) {
    int size = TRulesReader(rulesText).Whole("bagsize");
    return size > 0 ? size : 0;
}

// Each word must have a space on both sides, and those spaces are consumed: "a plus b" becomes
// "a+b", while "a plus(b)" is left unchanged.
std::string ConvertFormulaWording(std::string_view formula) {
    std::string converted = ReplaceText(formula, " plus ", "+");
    converted = ReplaceText(converted, " times ", "*");
    converted = ReplaceText(converted, " divide ", "/");
    return ReplaceText(converted, " minus ", "-");
}

// Splits at ']' and drops everything up to the first '[' of each piece, so "[1,10,5], [11,20,2]"
// gives {1,10,5} and {11,20,2}; a missing or unreadable part reads as 0.
std::vector<TPointInterval> ParsePointIntervals(std::string_view text) {
    std::vector<TPointInterval> intervals;
    std::string rest = Trim(text);
    while (!rest.empty()) {
        std::string piece = GetToken(rest, ']');
        auto bracket = piece.find('[');
        if (bracket != std::string::npos) piece.erase(0, bracket + 1);
        TPointInterval interval;
        interval.From = ReadNumber<int>(GetToken(piece, ',')).value_or(0);
        interval.To = ReadNumber<int>(GetToken(piece, ',')).value_or(0);
        interval.Points = ReadNumber<int>(GetToken(piece, ',')).value_or(0);
        intervals.push_back(interval);
    }
    return intervals;
}

} // namespace ws
