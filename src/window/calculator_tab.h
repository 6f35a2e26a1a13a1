#pragma once
// The calculator tab of the setup dialog: the widgets of the formula calculator, whose logic is
// the scoring layer's TFormulaCalculator.
#include "scoring/calculator.h"

#include <QWidget>

#include <string>
#include <utility>
#include <vector>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ws {

class TCalculatorTab : public QWidget {
    Q_OBJECT
  public:
    explicit TCalculatorTab(QWidget* parent = nullptr);

    void CalculateClick();
    void ClearClick();
    // The drop-down closed on an entry: its formula goes into the expression field.
    void PredefinedCloseUp(int index);

  private:
    void CopyFieldsIn();
    void ShowResults();

    TFormulaCalculator calculator_;
    QLineEdit* expressionEdit_;
    QComboBox* predefinedCombo_;
    std::vector<std::pair<std::string*, QLineEdit*>> fields_;
    QPlainTextEdit* resultsMemo_;
    QPushButton* calculateButton_;
    QPushButton* clearButton_;
};

} // namespace ws
