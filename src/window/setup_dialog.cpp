#include "window/setup_dialog.h"

#include "support/settings.h"
#include "window/calculator_tab.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

namespace ws {
namespace {

constexpr int DialogWidth = 320;
constexpr int DialogHeight = 385;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

std::string S(const QString& text) {
    return text.toStdString();
}

QLineEdit* NumbersOnly(const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
    return edit;
}

QCheckBox* Check(const char* caption, const char* name, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    return box;
}

// A titled radio group laid out in columns; the buttons' ids are their positions.
QButtonGroup* RadioGroup(const char* title, const char* name, const QStringList& items, int columns,
                         QWidget* parent, QVBoxLayout* layout) {
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(name);
    auto* grid = new QGridLayout(box);
    auto* group = new QButtonGroup(box);
    group->setObjectName(QString(name) + "Buttons");
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], box);
        grid->addWidget(button, i / columns, i % columns);
        group->addButton(button, i);
    }
    layout->addWidget(box);
    return group;
}

void Select(QButtonGroup* group, int id) {
    if (QAbstractButton* button = group->button(id)) {
        button->setChecked(true);
    } else if (QAbstractButton* checked = group->checkedButton()) {
        group->setExclusive(false);
        checked->setChecked(false);
        group->setExclusive(true);
    }
}

} // namespace

TSetupDialog::TSetupDialog(TSetupSources sources, QWidget* parent)
    : QDialog(parent), sources_(std::move(sources)) {
    setObjectName("TForm2");
    setWindowTitle("Setup");
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    PageControl1->addTab(BuildWebServerTab(), "Local Web Server");
    PageControl1->addTab(BuildScaleTab(), "Scale");
    PageControl1->addTab(BuildPrinterTab(), "Printer");
    PageControl1->addTab(BuildOtherTab(), "Other");
    Calculator = new TCalculatorTab(this);
    PageControl1->addTab(Calculator, "Calculator");

    CloseButton = new QPushButton("Close", this);
    CloseButton->setObjectName("CloseButton");
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(CloseButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(bottom);
    connect(CloseButton, &QPushButton::clicked, this, &TSetupDialog::CloseClick);

    QSize size = sizeHint().expandedTo(QSize(DialogWidth, DialogHeight));
    setFixedSize(size);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QWidget* TSetupDialog::BuildWebServerTab() {
    auto* tab = new QWidget;
    auto* form = new QFormLayout(tab);
    PortEdit = NumbersOnly("PortEdit", tab);
    form->addRow("Web Server Port", PortEdit);
    AutoScrollCheck = Check("Autoscroll on remote screens", "AutoScrollCheck", tab);
    form->addRow(AutoScrollCheck);
    ScrollDelayEdit = NumbersOnly("ScrollDelayEdit", tab);
    ScrollDelayEdit->setToolTip("Bigger is slower and smaller is faster");
    form->addRow("Scroll Delay", ScrollDelayEdit);
    return tab;
}

QWidget* TSetupDialog::BuildScaleTab() {
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    ScaleActiveCheck =
        Check("Is there a Scale Connected via a Serial Port", "ScaleActiveCheck", tab);
    layout->addWidget(ScaleActiveCheck);
    layout->addWidget(new QLabel("Comm Port", tab));
    PortCombo = new QComboBox(tab);
    PortCombo->setObjectName("PortCombo");
    PortCombo->setEditable(true);
    PortCombo->setInsertPolicy(QComboBox::NoInsert);
    layout->addWidget(PortCombo);
    AskForTagCheck = Check("Use Tags Numbers to Identify Teams", "AskForTagCheck", tab);
    layout->addWidget(AskForTagCheck);
    layout->addStretch();
    return tab;
}

QWidget* TSetupDialog::BuildPrinterTab() {
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    SignatureCheck = Check("Leave Space for Angler Signature on Receipt", "SignatureCheck", tab);
    layout->addWidget(SignatureCheck);
    auto* form = new QFormLayout;
    PrinterWidthEdit = NumbersOnly("PrinterWidthEdit", tab);
    form->addRow("Printer Width", PrinterWidthEdit);
    CopiesEdit = NumbersOnly("CopiesEdit", tab);
    form->addRow("Copies", CopiesEdit);
    layout->addLayout(form);
    layout->addWidget(new QLabel("Select your Receipt Printer", tab));
    PrinterList = new QListWidget(tab);
    PrinterList->setObjectName("PrinterList");
    layout->addWidget(PrinterList);
    return tab;
}

QWidget* TSetupDialog::BuildOtherTab() {
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    UnitsGroup = RadioGroup("Units", "UnitsGroup", {"Metric", "Imperial"}, 2, tab, layout);
    CkEditorCheck = Check("Use a HTML Markup Editor for notes ", "CkEditorCheck", tab);
    ManyDevicesCheck = Check("Allow multiple Devices to Weigh Fish", "ManyDevicesCheck", tab);
    LastTeamNameCheck = Check("Remember Last Name and Species    ", "LastTeamNameCheck", tab);
    layout->addWidget(CkEditorCheck);
    layout->addWidget(ManyDevicesCheck);
    layout->addWidget(LastTeamNameCheck);
    ModeGroup =
        RadioGroup("Mode", "ModeGroup", {"Standalone", "Test", "Master", "Slave"}, 4, tab, layout);
    MasterIdLabel = new QLabel("ID of Master Weigh Station", tab);
    MasterIdLabel->setObjectName("MasterIdLabel");
    MasterIdEdit = new QLineEdit(tab);
    MasterIdEdit->setObjectName("MasterIdEdit");
    layout->addWidget(MasterIdLabel);
    layout->addWidget(MasterIdEdit);
    layout->addWidget(new QLabel("Filter Teams by Tags", tab));
    TagFilterEdit = new QLineEdit(tab);
    TagFilterEdit->setObjectName("TagFilterEdit");
    TagFilterEdit->setToolTip("If blank then no filter is applied.  Filters are applied "
                              "partiallly matched left e.g. Zone A*");
    layout->addWidget(TagFilterEdit);
    layout->addStretch();
    connect(ModeGroup, &QButtonGroup::idClicked, this, &TSetupDialog::ModeClick);
    connect(MasterIdEdit, &QLineEdit::textChanged, this, &TSetupDialog::ColourMasterId);
    connect(TagFilterEdit, &QLineEdit::textChanged, this, &TSetupDialog::ColourMasterId);
    return tab;
}

void TSetupDialog::showEvent(QShowEvent* event) {
    LoadCurrentSettings();
    QDialog::showEvent(event);
}

void TSetupDialog::LoadCurrentSettings() {
    TSetupValues v = SetupValuesFrom(*Settings());
    masterId_ = v.MASTERID;

    PrinterList->clear();
    if (sources_.Printers)
        for (const auto& name : sources_.Printers())
            PrinterList->addItem(Q(name));
    PrinterList->addItem(NoPrinter);
    const auto matches = PrinterList->findItems(Q(v.PRINTER), Qt::MatchExactly);
    PrinterList->setCurrentItem(matches.isEmpty() ? nullptr : matches.first());
    if (matches.isEmpty()) PrinterList->clearSelection();

    PortEdit->setText(Q(v.PORT));
    AutoScrollCheck->setChecked(v.AUTOSCROLL);
    ScrollDelayEdit->setText(Q(v.SCROLLDELAY));
    ScaleActiveCheck->setChecked(v.SCALEACTIVE);
    AskForTagCheck->setChecked(v.ASKFORTAG);
    SignatureCheck->setChecked(v.SIGNATURE);
    PrinterWidthEdit->setText(Q(v.PRINTERWIDTH));
    CopiesEdit->setText(Q(v.PRINTERCOPIES));
    Select(UnitsGroup, v.UNITS);
    CkEditorCheck->setChecked(v.USECKEDITOR);
    ManyDevicesCheck->setChecked(v.MANYDEVICES);
    LastTeamNameCheck->setChecked(v.LASTTEAMNAME);
    Select(ModeGroup, v.MODE);
    MasterIdEdit->setText(Q(v.SLAVEID));
    TagFilterEdit->setText(Q(v.TAGFILTER));

    PortCombo->clear();
    if (sources_.SerialPorts)
        for (const auto& port : sources_.SerialPorts())
            PortCombo->addItem(Q(port));
    PortCombo->setEditText(Q(v.ScalePortText));

    ModeClick();
    ColourMasterId();
    PageControl1->setCurrentIndex(WebServerTab);
}

void TSetupDialog::ModeClick() {
    bool slave = ModeGroup->checkedId() == static_cast<int>(TStationMode::Slave);
    MasterIdLabel->setVisible(slave);
    MasterIdEdit->setVisible(slave);
}

void TSetupDialog::ColourMasterId() {
    QPalette colours = QApplication::palette(MasterIdEdit);
    if (MasterIdMissing(S(MasterIdEdit->text()))) colours.setColor(QPalette::Base, Qt::red);
    MasterIdEdit->setPalette(colours);
}

bool TSetupDialog::MasterIdShownRed() const {
    return MasterIdEdit->palette().color(QPalette::Base) == QColor(Qt::red);
}

TSetupValues TSetupDialog::Values() const {
    TSetupValues v;
    v.PORT = S(PortEdit->text());
    v.AUTOSCROLL = AutoScrollCheck->isChecked();
    v.SCROLLDELAY = S(ScrollDelayEdit->text());
    v.SCALEACTIVE = ScaleActiveCheck->isChecked();
    v.ScalePortText = S(PortCombo->currentText());
    v.ASKFORTAG = AskForTagCheck->isChecked();
    v.SIGNATURE = SignatureCheck->isChecked();
    v.PRINTERWIDTH = S(PrinterWidthEdit->text());
    v.PRINTERCOPIES = S(CopiesEdit->text());
    const auto selected = PrinterList->selectedItems();
    v.PRINTER = selected.isEmpty() ? "" : S(selected.first()->text());
    v.UNITS = std::max(UnitsGroup->checkedId(), 0);
    v.USECKEDITOR = CkEditorCheck->isChecked();
    v.MANYDEVICES = ManyDevicesCheck->isChecked();
    v.LASTTEAMNAME = LastTeamNameCheck->isChecked();
    v.MODE = std::max(ModeGroup->checkedId(), 0);
    v.SLAVEID = S(MasterIdEdit->text());
    v.TAGFILTER = S(TagFilterEdit->text());
    v.MASTERID = masterId_;
    return v;
}

void TSetupDialog::CloseClick() {
    TSetupValues values = Values();
    if (CheckSetup(values) == TSetupCheck::SlaveWithoutMaster) {
        PageControl1->setCurrentIndex(OtherTab);
        ColourMasterId();
        return;
    }
    if (!SaveSetup(sources_.SettingsPath, values)) {
        QMessageBox::warning(this, "Setup",
                             "The settings file could not be written: " + Q(sources_.SettingsPath));
        return;
    }
    accept();
}

} // namespace ws
