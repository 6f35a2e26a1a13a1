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
constexpr int PredefinedBoxLength = 20;
constexpr int ResultsHeight = 80;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

TCalculatorTab::TCalculatorTab(QWidget* parent) : QWidget(parent) {
    setObjectName("CalculatorTab");
    auto* layout = new QVBoxLayout(this);
    ExpressionEdit = new QLineEdit(Q(calculator_.Expression), this);
    ExpressionEdit->setObjectName("ExpressionEdit");
    layout->addWidget(ExpressionEdit);
    PredefinedCombo = new QComboBox(this);
    PredefinedCombo->setObjectName("PredefinedCombo");
    PredefinedCombo->setPlaceholderText("Predefined");
    // The formulas are long; the list opens wide enough, the box itself stays narrow.
    PredefinedCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    PredefinedCombo->setMinimumContentsLength(PredefinedBoxLength);
    for (const auto& entry : calculator_.PredefinedFormulas())
        PredefinedCombo->addItem(Q(entry));
    PredefinedCombo->setCurrentIndex(-1);
    layout->addWidget(PredefinedCombo);

    TCalculatorFields& f = calculator_.Fields;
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
        int columns = names.size() > 4 ? 3 : 1;
        int i = 0;
        for (const auto& [name, value] : names) {
            auto* edit = new QLineEdit(Q(*value), box);
            edit->setObjectName(name);
            edit->setFixedWidth(FieldWidth);
            int row = i / columns, column = (i % columns) * 2;
            grid->addWidget(new QLabel(name, box), row, column);
            grid->addWidget(edit, row, column + 1);
            fields_.emplace_back(value, edit);
            ++i;
        }
        if (group < 2)
            boxes->addWidget(box, 0, group, Qt::AlignTop);
        else
            boxes->addWidget(box, 1, 0, 1, 2);
        ++group;
    }
    layout->addLayout(boxes);

    ResultsMemo = new QPlainTextEdit(this);
    ResultsMemo->setObjectName("ResultsMemo");
    ResultsMemo->setReadOnly(true);
    ResultsMemo->setFixedHeight(ResultsHeight);
    layout->addWidget(ResultsMemo);
    auto* buttons = new QHBoxLayout;
    CalculateButton = new QPushButton("Calculate", this);
    CalculateButton->setObjectName("CalculateButton");
    ClearButton = new QPushButton("Clear", this);
    ClearButton->setObjectName("ClearButton");
    buttons->addWidget(CalculateButton);
    buttons->addWidget(ClearButton);
    layout->addLayout(buttons);

    connect(CalculateButton, &QPushButton::clicked, this, &TCalculatorTab::CalculateClick);
    connect(ClearButton, &QPushButton::clicked, this, &TCalculatorTab::ClearClick);
    connect(PredefinedCombo, &QComboBox::activated, this, &TCalculatorTab::PredefinedCloseUp);
}

void TCalculatorTab::CopyFieldsIn() {
    calculator_.Expression = ExpressionEdit->text().toStdString();
    for (auto& [value, edit] : fields_)
        *value = edit->text().toStdString();
}

void TCalculatorTab::ShowResults() {
    QStringList lines;
    for (const auto& line : calculator_.ResultLines)
        lines << Q(line);
    ResultsMemo->setPlainText(lines.join('\n'));
}

void TCalculatorTab::CalculateClick() {
    CopyFieldsIn();
    calculator_.Calculate();
    ShowResults();
}

void TCalculatorTab::ClearClick() {
    calculator_.Clear();
    ShowResults();
}

void TCalculatorTab::PredefinedCloseUp(int index) {
    if (index < 0) return;
    calculator_.ChoosePredefined(static_cast<std::size_t>(index));
    ExpressionEdit->setText(Q(calculator_.Expression));
}

} // namespace ws
