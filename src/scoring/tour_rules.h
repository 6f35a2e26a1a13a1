#pragma once
// Typed view of a competition's tournament rules text (lines of key=value).
#include <string>
#include <string_view>
#include <vector>

namespace ws {

// One step of the tour scale: places From..To each move the scale by Points.
struct TPointInterval {
    int From = 0;
    int To = 0;
    double Points = 0;
    bool operator==(const TPointInterval&) const = default;
};

inline constexpr std::string_view DefaultFormula =
    "(numfish * pntspecies) + (numdead * pntdead) + (numshort * pntshort) + "
    "(numpenalty * pntpenalty) + (valweight * pntweight) + (vallen * pntlen)";

// Field names follow the keys of the rules text.
class TTourRules {
  public:
    explicit TTourRules(std::string_view rulesText);

    // NOLINTBEGIN(readability-identifier-naming): the keys of the rules text
    double shortfish = 0;
    double deadfish = 0;
    double fishlength = 0;
    double fishweight = 0;
    double latepoints = 0;
    double bagsize = 0;
    double tourpenalty = 0;
    double attendancebonus = 0;
    double bonusbigfish = 0;
    double bonusbigbag = 0;
    double dailywinner = 0;
    int bonusfrequency = 0;
    double nofishbonus = 0;
    int nofishbonustype = 0;
    int gptype = 0;
    double max = 0;
    double min = 0;
    int tie = 0;
    bool reset = false;
    std::vector<TPointInterval> pointintervals;
    std::string pointintervalsText;
    std::string expression;
    std::string tourterm;
    bool downloadtags = false;
    // NOLINTEND(readability-identifier-naming)

  private:
    void ApplyNoTextDefaults();
};

// The bag limit the weigh station warns at: the value of "bagsize" in the rules text itself,
// read as a whole number; the defaults above do not apply. 0 (no limit) when it is missing,
// not a whole number or not above 0.
int BagSizeOfRules(std::string_view rulesText);

// Formula words to operators: " plus " -> "+", " times " -> "*", " divide " -> "/",
// " minus " -> "-", matched exactly and case-sensitively.
std::string ConvertFormulaWording(std::string_view formula);

// Items "[from,to,points]" in sequence; a part that is not a whole number reads as 0.
std::vector<TPointInterval> ParsePointIntervals(std::string_view text);

} // namespace ws
