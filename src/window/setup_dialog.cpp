/*
 * Builds the setup dialog, binds each control to a settings key, fills the controls from the
 * current settings each time the dialog shows and, on Close, reads them back, checks them with the
 * shared setup rules and saves them. The bound controls are kept as plain QObjects in bound_. Show
 * and TextOf convert between a setting's text and each kind of control, so loading and saving walk
 * the same list. shown_ holds the values as loaded and is passed to SaveSetup together with the
 * edited ones.
 */
#include "window/setup_dialog.h"

#include "support/settings.h"
#include "support/station_paths.h"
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

// The dialog is never smaller than this, though its size hint may make it larger.
constexpr int DialogWidth = 320;
constexpr int DialogHeight = 385;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

std::string S(const QString& text) {
    return text.toStdString();
}

// The pattern also accepts empty text, so a field can be cleared, and the empty text then reaches
// the setup rules.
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
    // The group is a child of the box and goes with it. Each button's id is its position, so a
    // setting's number selects the choice at that position.
    auto* group = new QButtonGroup(box);
    group->setObjectName(QString(name) + "Buttons");
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], box);
        // With 2 columns, item 1 goes to row 0, column 1. The mode group's 4 columns put all four
        // choices in one row.
        grid->addWidget(button, i / columns, i % columns);
        group->addButton(button, i);
    }
    layout->addWidget(box);
    return group;
}

// Declared ahead so that Show can use it.
void Select(QButtonGroup* group, int id);

// A bound control shows a setting's text: "1"/"0" for a check box, a choice's position for a
// radio group, the name of the selected printer for the list (none selected when it is gone).
void Show(QObject* control, const std::string& text) {
    // The casts are tried in turn. A control of any other type is left as it is.
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(Q(text));
    } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
        box->setChecked(text == "1");
    } else if (auto* group = qobject_cast<QButtonGroup*>(control)) {
        // toInt gives 0 for text that is not a number, so such a setting selects the first choice.
        Select(group, QString::fromStdString(text).toInt());
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        // The combo is editable, so a saved port shows even when it is not among the listed ones.
        combo->setEditText(Q(text));
    } else if (auto* list = qobject_cast<QListWidget*>(control)) {
        const auto matches = list->findItems(Q(text), Qt::MatchExactly);
        // When the saved printer is not listed, both the current item and the selection are
        // cleared, so TextOf then reads "".
        list->setCurrentItem(matches.isEmpty() ? nullptr : matches.first());
        if (matches.isEmpty()) list->clearSelection();
    }
}

std::string TextOf(const QObject* control) {
    if (auto* edit = qobject_cast<const QLineEdit*>(control)) return S(edit->text());
    // Reads each control back in the same texts that Show accepts.
    if (auto* box = qobject_cast<const QCheckBox*>(control)) return box->isChecked() ? "1" : "0";
    if (auto* group = qobject_cast<const QButtonGroup*>(control))
        return std::to_string(std::max(group->checkedId(), 0));
    if (auto* combo = qobject_cast<const QComboBox*>(control)) return S(combo->currentText());
    if (auto* list = qobject_cast<const QListWidget*>(control)) {
        const auto selected = list->selectedItems();
        // Only a selected item counts; a current item without a selection reads as "".
        return selected.isEmpty() ? "" : S(selected.first()->text());
    }
    return "";
}

// An id with no button, for example 7 in a two-button group, unchecks the checked one instead. An
// exclusive group won't let its checked button be unchecked, so exclusivity is lifted for that
// step.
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
    // The object names let each control be found by name.
    setObjectName("TForm2");
    setWindowTitle("Setup");
    pageControl1_ = new QTabWidget(this);
    pageControl1_->setObjectName("PageControl1");
    // The tabs are added in TTab's order, because TabIndex uses the enum value as the tab index.
    // The calculator, added last, is TTab::Calculator.
    pageControl1_->addTab(BuildWebServerTab(), "Local Web Server");
    pageControl1_->addTab(BuildScaleTab(), "Scale");
    pageControl1_->addTab(BuildPrinterTab(), "Printer");
    pageControl1_->addTab(BuildOtherTab(), "Other");
    // Binding has to come after the tab builders, which create these controls; earlier, only
    // uninitialised pointers would be stored.
    Bind("PORT", portEdit_);
    Bind("AUTOSCROLL", autoScrollCheck_);
    Bind("SCROLLDELAY", scrollDelayEdit_);
    Bind("SCALEACTIVE", scaleActiveCheck_);
    Bind("SCALEPORT", portCombo_);
    Bind("ASKFORTAG", askForTagCheck_);
    Bind("SIGNATURE", signatureCheck_);
    Bind("PRINTERWIDTH", printerWidthEdit_);
    Bind("PRINTERCOPIES", copiesEdit_);
    Bind("PRINTER", printerList_);
    Bind("UNITS", unitsGroup_);
    Bind("USECKEDITOR", ckEditorCheck_);
    Bind("MANYDEVICES", manyDevicesCheck_);
    Bind("LASTTEAMNAME", lastTeamNameCheck_);
    Bind("MODE", modeGroup_);
    Bind("SLAVEID", masterIdEdit_);
    Bind("TAGFILTER", tagFilterEdit_);
    // The calculator has no setting bound to it.
    calculator_ = new TCalculatorTab(this);
    pageControl1_->addTab(calculator_, "Calculator");

    closeButton_ = new QPushButton("Close", this);
    closeButton_->setObjectName("CloseButton");
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(closeButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pageControl1_);
    layout->addLayout(bottom);
    connect(closeButton_, &QPushButton::clicked, this, &TSetupDialog::CloseClick);

    // expandedTo takes the larger value of each dimension: a 300x400 hint gives 320x400. The fixed
    // size keeps the dialog from being resized.
    QSize size = sizeHint().expandedTo(QSize(DialogWidth, DialogHeight));
    setFixedSize(size);
    // Without a primary screen the position is left to Qt.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QWidget* TSetupDialog::BuildWebServerTab() {
    auto* tab = new QWidget;
    auto* form = new QFormLayout(tab);
    portEdit_ = NumbersOnly("PortEdit", tab);
    form->addRow("Web Server Port", portEdit_);
    autoScrollCheck_ = Check("Autoscroll on remote screens", "AutoScrollCheck", tab);
    form->addRow(autoScrollCheck_);
    scrollDelayEdit_ = NumbersOnly("ScrollDelayEdit", tab);
    scrollDelayEdit_->setToolTip("Bigger is slower and smaller is faster");
    form->addRow("Scroll Delay", scrollDelayEdit_);
    return tab;
}

QWidget* TSetupDialog::BuildScaleTab() {
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    scaleActiveCheck_ =
        Check("Is there a Scale Connected via a Serial Port", "ScaleActiveCheck", tab);
    layout->addWidget(scaleActiveCheck_);
    layout->addWidget(new QLabel("Comm Port", tab));
    portCombo_ = new QComboBox(tab);
    portCombo_->setObjectName("PortCombo");
    // With NoInsert, a typed port is not added to the list but stays as the current text, which is
    // what TextOf reads.
    portCombo_->setEditable(true);
    portCombo_->setInsertPolicy(QComboBox::NoInsert);
    layout->addWidget(portCombo_);
    askForTagCheck_ = Check("Use Tags Numbers to Identify Teams", "AskForTagCheck", tab);
    layout->addWidget(askForTagCheck_);
    layout->addStretch();
    return tab;
}

QWidget* TSetupDialog::BuildPrinterTab() {
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    signatureCheck_ = Check("Leave Space for Angler Signature on Receipt", "SignatureCheck", tab);
    layout->addWidget(signatureCheck_);
    auto* form = new QFormLayout;
    printerWidthEdit_ = NumbersOnly("PrinterWidthEdit", tab);
    form->addRow("Printer Width", printerWidthEdit_);
    copiesEdit_ = NumbersOnly("CopiesEdit", tab);
    form->addRow("Copies", copiesEdit_);
    layout->addLayout(form);
    layout->addWidget(new QLabel("Select your Receipt Printer", tab));
    printerList_ = new QListWidget(tab);
    printerList_->setObjectName("PrinterList");
    layout->addWidget(printerList_);
    return tab;
}

QWidget* TSetupDialog::BuildOtherTab() {
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    // Ids 0 Metric and 1 Imperial, so UNITS=1 selects Imperial.
    unitsGroup_ = RadioGroup("Units", "UnitsGroup", {"Metric", "Imperial"}, 2, tab, layout);
    ckEditorCheck_ = Check("Use a HTML Markup Editor for notes ", "CkEditorCheck", tab);
    manyDevicesCheck_ = Check("Allow multiple Devices to Weigh Fish", "ManyDevicesCheck", tab);
    lastTeamNameCheck_ = Check("Remember Last Name and Species    ", "LastTeamNameCheck", tab);
    layout->addWidget(ckEditorCheck_);
    layout->addWidget(manyDevicesCheck_);
    layout->addWidget(lastTeamNameCheck_);
    modeGroup_ =
        RadioGroup("Mode", "ModeGroup", {"Standalone", "Test", "Master", "Slave"}, 4, tab, layout);
    masterIdLabel_ = new QLabel("ID of Master Weigh Station", tab);
    masterIdLabel_->setObjectName("MasterIdLabel");
    masterIdEdit_ = new QLineEdit(tab);
    masterIdEdit_->setObjectName("MasterIdEdit");
    layout->addWidget(masterIdLabel_);
    layout->addWidget(masterIdEdit_);
    layout->addWidget(new QLabel("Filter Teams by Tags", tab));
    tagFilterEdit_ = new QLineEdit(tab);
    tagFilterEdit_->setObjectName("TagFilterEdit");
    tagFilterEdit_->setToolTip("If blank then no filter is applied.  Filters are applied "
                               "partiallly matched left e.g. Zone A*");
    layout->addWidget(tagFilterEdit_);
    layout->addStretch();
    // idClicked fires only on the user's clicks, not on setChecked, which is why
    // LoadCurrentSettings calls ModeClick itself.
    connect(modeGroup_, &QButtonGroup::idClicked, this, &TSetupDialog::ModeClick);
    connect(masterIdEdit_, &QLineEdit::textChanged, this, &TSetupDialog::ColourMasterId);
    connect(tagFilterEdit_, &QLineEdit::textChanged, this, &TSetupDialog::ColourMasterId);
    return tab;
}

void TSetupDialog::showEvent(QShowEvent* event) {
    // Reloading on every show discards edits left over from a closing that did not go through
    // Close.
    LoadCurrentSettings();
    QDialog::showEvent(event);
}

void TSetupDialog::Bind(const char* key, QObject* control) {
    bound_.emplace_back(key, control);
}

void TSetupDialog::LoadCurrentSettings() {
    // Both lists are rebuilt on every load, so printers and ports that appeared since the last
    // opening are listed. The NoPrinter entry comes after the system's printers.
    printerList_->clear();
    if (sources_.Printers)
        for (const auto& name : sources_.Printers())
            printerList_->addItem(Q(name));
    printerList_->addItem(NoPrinter);
    portCombo_->clear();
    if (sources_.SerialPorts)
        for (const auto& port : sources_.SerialPorts())
            portCombo_->addItem(Q(port));

    // The controls are filled after the lists, so the saved printer can be found among the items.
    TSetupValues v = SetupValuesFrom(*Settings(), TSetupEditor::Dialog);
    for (const auto& [key, control] : bound_)
        Show(control, v.Text(key));

    // setText signals only when the text changes and setChecked does not signal idClicked, so both
    // updates are run here by hand.
    ModeClick();
    ColourMasterId();
    pageControl1_->setCurrentIndex(TabIndex(TTab::WebServer));
    // Taken after Show, so shown_ holds what the controls render, for example "" for a printer
    // that is no longer listed.
    shown_ = Values();
}

void TSetupDialog::ModeClick() {
    bool slave = modeGroup_->checkedId() == static_cast<int>(TStationMode::Slave);
    masterIdLabel_->setVisible(slave);
    masterIdEdit_->setVisible(slave);
}

void TSetupDialog::ColourMasterId() {
    // Starting from the application's palette for the edit removes an earlier red once the id is
    // no longer missing.
    QPalette colours = QApplication::palette(masterIdEdit_);
    if (MasterIdMissing(S(masterIdEdit_->text()))) colours.setColor(QPalette::Base, Qt::red);
    masterIdEdit_->setPalette(colours);
}

bool TSetupDialog::MasterIdShownRed() const {
    // Reads back the colour that ColourMasterId set.
    return masterIdEdit_->palette().color(QPalette::Base) == QColor(Qt::red);
}

TSetupValues TSetupDialog::Values() const {
    // Keys without a control here (the station's own id, what the setup page alone shows) are
    // written back as the settings hold them.
    TSetupValues v = SetupValuesFrom(*Settings(), TSetupEditor::Dialog);
    // Only the bound keys are overwritten.
    for (const auto& [key, control] : bound_)
        v.Set(key, TextOf(control));
    return v;
}

void TSetupDialog::CloseClick() {
    TSetupValues values = Values();
    // When the check fails, the dialog stays open on the Other tab, where the master id is, with
    // its colour refreshed.
    if (!CheckSetup(values)) {
        pageControl1_->setCurrentIndex(TabIndex(TTab::Other));
        ColourMasterId();
        return;
    }
    const std::string path = StationPaths()->SettingsFile();
    // When the write fails, the dialog stays open and keeps the edits.
    if (!SaveSetup(path, values, shown_)) {
        QMessageBox::warning(this, "Setup", "The settings file could not be written: " + Q(path));
        return;
    }
    // accept() closes the dialog with the Accepted result.
    accept();
}

} // namespace ws
