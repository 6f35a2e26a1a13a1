#pragma once
// The formula calculator of the setup dialog, without its widgets: the dialog copies its fields
// in, calls these operations and shows ResultLines.
#include <string>
#include <vector>

namespace ws {

// The value fields as typed, each labelled in the dialog with its variable's name.
struct TCalculatorFields {
    // NOLINTBEGIN(readability-identifier-naming): the formula's variable names
    std::string numfish = "0";
    std::string numdead = "0";
    std::string numshort = "0";
    std::string numpenalty = "0";
    std::string valweight = "0.0";
    std::string vallen = "0.0";
    std::string valline = "0.0";
    std::string pntspecies = "0.0";
    std::string pntdead = "0.0";
    std::string pntshort = "0.0";
    std::string pntpenalty = "0.0";
    std::string pntweight = "0.0";
    std::string pntlen = "0.0";
    // NOLINTEND(readability-identifier-naming)
};

class TFormulaCalculator {
  public:
    TFormulaCalculator();

    std::string Expression = "(numfish * 10) + (valweight * 10)";
    TCalculatorFields Fields;
    // The results box, newest line first.
    std::vector<std::string> ResultLines;

    // Entries "name=formula" of the drop-down, in order.
    const std::vector<std::string>& PredefinedFormulas() const { return predefined_; }
    // Puts the formula of an entry into the expression; an index out of range changes nothing.
    void ChoosePredefined(std::size_t index);
    // Evaluates the expression over the fields and adds the result or the error on top.
    void Calculate();
    void Clear() { ResultLines.clear(); }

  private:
    std::vector<std::string> predefined_;
};

} // namespace ws
