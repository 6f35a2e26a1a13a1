/*
 * Builds the calculator tab's widgets around one TFormulaCalculator and moves text between them
 * and it. The constructor makes an edit box for each calculator field and keeps each field's
 * string paired with its box in fields_. A Calculate click copies the expression and every box
 * into the calculator, runs it, and writes its result lines to the read-only memo. Choosing a
 * predefined formula hands the index to the calculator, then shows the calculator's expression in
 * the edit box.
 */
#include "window/calculator_tab.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ws {
namespace {

constexpr int FieldWidth = 64;
// Width in characters the predefined box sizes itself to under the policy set below, however long
// the formulas are.
constexpr int PredefinedBoxLength = 20;
constexpr int ResultsHeight = 80;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

TCalculatorTab::TCalculatorTab(QWidget* parent) : QWidget(parent) {
    setObjectName("CalculatorTab");
    auto* layout = new QVBoxLayout(this);
    expressionEdit_ = new QLineEdit(Q(calculator_.Expression), this);
    expressionEdit_->setObjectName("ExpressionEdit");
    layout->addWidget(expressionEdit_);
    predefinedCombo_ = new QComboBox(this);
    predefinedCombo_->setObjectName("PredefinedCombo");
    predefinedCombo_->setPlaceholderText("Predefined");
    // The formulas are long; the list opens wide enough, the box itself stays narrow.
    predefinedCombo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    predefinedCombo_->setMinimumContentsLength(PredefinedBoxLength);
    for (const auto& entry : calculator_.PredefinedFormulas())
        predefinedCombo_->addItem(Q(entry));
    // No entry starts current, so the placeholder shows until a formula is chosen.
    predefinedCombo_->setCurrentIndex(-1);
    layout->addWidget(predefinedCombo_);

    TCalculatorFields& f = calculator_.Fields;
    // Each group pairs a title with field names and pointers into calculator_.Fields. The names
    // serve as both labels and object names. The pointers stay valid as long as the tab, because
    // calculator_ is a member of it.
    const std::pair<const char*, std::vector<std::pair<const char*, std::string*>>> groups[] = {
        {"Numbers",
         {{"numfish", &f.numfish},
          {"numdead", &f.numdead},
          {"numshort", &f.numshort},
          {"numpenalty", &f.numpenalty}}},
        {"Values", {{"valweight", &f.valweight}, {"vallen", &f.vallen}, {"valline", &f.valline}}},
        {"Points",
         {{"pntspecies", &f.pntspecies},
          {"pntdead", &f.pntdead},
          {"pntshort", &f.pntshort},
          {"pntpenalty", &f.pntpenalty},
          {"pntweight", &f.pntweight},
          {"pntlen", &f.pntlen}}}};
    // Numbers and values side by side, the six points below them in three columns, so the tab
    // fits the dialog's small frame.
    auto* boxes = new QGridLayout;
    int group = 0;
    for (const auto& [title, names] : groups) {
        auto* box = new QGroupBox(title, this);
        auto* grid = new QGridLayout(box);
        // Only Points has more than four fields, so it alone gets three columns; the other groups
        // run one field per row.
        int columns = names.size() > 4 ? 3 : 1;
        int i = 0;
        for (const auto& [name, value] : names) {
            auto* edit = new QLineEdit(Q(*value), box);
            edit->setObjectName(name);
            edit->setFixedWidth(FieldWidth);
            // Each field takes two grid columns, label then box. For example, with three columns
            // the fifth point field (i = 4) lands in row 1, label in grid column 2 and box in
            // column 3.
            int row = i / columns, column = (i % columns) * 2;
            grid->addWidget(new QLabel(name, box), row, column);
            grid->addWidget(edit, row, column + 1);
            fields_.emplace_back(value, edit);
            ++i;
        }
        // Groups 0 and 1 share the top row, top-aligned; the third group spans both columns of the
        // second row.
        if (group < 2)
            boxes->addWidget(box, 0, group, Qt::AlignTop);
        else
            boxes->addWidget(box, 1, 0, 1, 2);
        ++group;
    }
    layout->addLayout(boxes);

    resultsMemo_ = new QPlainTextEdit(this);
    resultsMemo_->setObjectName("ResultsMemo");
    resultsMemo_->setReadOnly(true);
    resultsMemo_->setFixedHeight(ResultsHeight);
    layout->addWidget(resultsMemo_);
    auto* buttons = new QHBoxLayout;
    calculateButton_ = new QPushButton("Calculate", this);
    calculateButton_->setObjectName("CalculateButton");
    clearButton_ = new QPushButton("Clear", this);
    clearButton_->setObjectName("ClearButton");
    buttons->addWidget(calculateButton_);
    buttons->addWidget(clearButton_);
    layout->addLayout(buttons);

    connect(calculateButton_, &QPushButton::clicked, this, &TCalculatorTab::CalculateClick);
    connect(clearButton_, &QPushButton::clicked, this, &TCalculatorTab::ClearClick);
    connect(predefinedCombo_, &QComboBox::activated, this, &TCalculatorTab::PredefinedCloseUp);
}

// Run before Calculate so the calculator works on what the boxes hold now.
void TCalculatorTab::CopyFieldsIn() {
    calculator_.Expression = expressionEdit_->text().toStdString();
    for (auto& [value, edit] : fields_)
        *value = edit->text().toStdString();
}

void TCalculatorTab::ShowResults() {
    QStringList lines;
    for (const auto& line : calculator_.ResultLines)
        lines << Q(line);
    resultsMemo_->setPlainText(lines.join('\n'));
}

void TCalculatorTab::CalculateClick() {
    CopyFieldsIn();
    calculator_.Calculate();
    ShowResults();
}

// Only the memo is refreshed; the expression and field boxes keep their text, whatever Clear does
// inside the calculator.
void TCalculatorTab::ClearClick() {
    calculator_.Clear();
    ShowResults();
}

void TCalculatorTab::PredefinedCloseUp(int index) {
    // An index of -1 means no entry; the cast to size_t happens only after this check.
    if (index < 0) return;
    calculator_.ChoosePredefined(static_cast<std::size_t>(index));
    expressionEdit_->setText(Q(calculator_.Expression));
}

} // namespace ws
