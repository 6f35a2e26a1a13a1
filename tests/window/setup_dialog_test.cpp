/*
 * Tests the setup dialog as a widget, in four steps: it is built from fixed printer and port
 * lists, filled from published settings, driven through child controls found by object name, and
 * its saved file is read back from a temporary station directory. Each test starts from the
 * settings published in SetUp, with station paths pointing at a fresh temporary directory;
 * TearDown puts the earlier paths back. Several tests compare the exact text of weighstation.ini,
 * key order included, or the values LoadSettings reads back from it.
 */
#include "window/setup_dialog.h"
#include "window_fixture.h"

#include "support/station_paths.h"
#include "testkit/temp_dir.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ws {
namespace {

using testkit::TempDir;
using testkit::TextOf;

class SetupDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The dialog saves into the station's settings file.
        SetStationPaths(TStationPaths::At(dir.Path().string()));
        // Only three fields are set here; every other field keeps its default, and the first test
        // reads those defaults from the controls.
        TSettings s;
        s.MASTERID = "123-456-789";
        s.PRINTER = "Kitchen";
        s.SCALEPORT = "/dev/ttyUSB0";
        PublishSettings(s);
    }

    // The first function lists printers and the second lists serial ports; their order becomes row
    // and item order in the dialog, which the tests check by index.
    TSetupSources Sources() {
        return {[] {
                    return std::vector<std::string>{"Receipts", "Kitchen"};
                },
                [] {
                    return std::vector<std::string>{"/dev/ttyS0", "/dev/ttyUSB0"};
                }};
    }
    // findChild gives null when no child has that object name, and the tests use the result
    // unchecked, so a renamed control makes them dereference null.
    template <typename T = QWidget> T* Child(QWidget& parent, const char* name) {
        return parent.findChild<T*>(name);
    }
    // Button groups are looked up under the given name with "Buttons" appended, e.g. "ModeGroup"
    // becomes "ModeGroupButtons".
    QButtonGroup* Group(TSetupDialog& d, const char* name) {
        return d.findChild<QButtonGroup*>(QString(name) + "Buttons");
    }
    // The mode is a button id in the group, not a position, and click() goes through the button's
    // clicked signal as a user's click would.
    void ChooseMode(TSetupDialog& d, int mode) { Group(d, "ModeGroup")->button(mode)->click(); }
    // An empty result is what the slave-mode test expects when closing wrote nothing.
    std::string Saved() { return dir.Read("weighstation.ini"); }

    void TearDown() override { SetStationPaths(previous); }

    TempDir dir;
    // Member initialisers run when the fixture is constructed, before SetUp, so this copies the
    // station paths in force before SetUp points them at dir.
    TStationPaths previous = *StationPaths();
};

TEST_F(SetupDialogTest, ShowingFillsEveryControlAndOpensTheFirstTab) {
    TSetupDialog dialog(Sources());
    EXPECT_EQ(dialog.windowTitle(), "Setup");
    auto* tabs = Child<QTabWidget>(dialog, "PageControl1");
    // ASSERT stops the test here so tabText below is never read past the tab count.
    ASSERT_EQ(tabs->count(), 5);
    const char* titles[] = {"Local Web Server", "Scale", "Printer", "Other", "Calculator"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(tabs->tabText(i).toStdString(), titles[i]);
    // Moving to Calculator first lets the test see that LoadCurrentSettings switches back to the
    // web-server tab.
    tabs->setCurrentIndex(TSetupDialog::TabIndex(TSetupDialog::TTab::Calculator));

    dialog.LoadCurrentSettings();
    EXPECT_EQ(tabs->currentIndex(), TSetupDialog::TabIndex(TSetupDialog::TTab::WebServer));
    EXPECT_EQ(TextOf(Child(dialog, "PortEdit")), "1080");
    EXPECT_EQ(TextOf(Child(dialog, "ScrollDelayEdit")), "200");
    EXPECT_EQ(TextOf(Child(dialog, "PrinterWidthEdit")), "40");
    EXPECT_EQ(TextOf(Child(dialog, "CopiesEdit")), "1");
    EXPECT_TRUE(Child<QCheckBox>(dialog, "CkEditorCheck")->isChecked());
    EXPECT_EQ(Group(dialog, "UnitsGroup")->checkedId(), 0);
    EXPECT_EQ(Group(dialog, "ModeGroup")->checkedId(), 0);
    EXPECT_EQ(Child(dialog, "ScrollDelayEdit")->toolTip(),
              "Bigger is slower and smaller is faster");

    auto* printers = Child<QListWidget>(dialog, "PrinterList");
    // Two printers from Sources, then a "DO NOT PRINT" row last; the published "Kitchen" is the
    // single selected row.
    ASSERT_EQ(printers->count(), 3);
    EXPECT_EQ(printers->item(2)->text(), "DO NOT PRINT");
    ASSERT_EQ(printers->selectedItems().size(), 1);
    EXPECT_EQ(printers->selectedItems().first()->text(), "Kitchen");

    auto* ports = Child<QComboBox>(dialog, "PortCombo");
    ASSERT_EQ(ports->count(), 2);
    EXPECT_EQ(ports->itemText(1), "/dev/ttyUSB0");
    EXPECT_EQ(ports->currentText(), "/dev/ttyUSB0");
    // In the published mode 0 the master id field is hidden; the next tests show it appearing for
    // mode 3.
    EXPECT_TRUE(Child(dialog, "MasterIdEdit")->isHidden());
}

TEST_F(SetupDialogTest, NumbersOnlyFieldsRefuseOtherKeys) {
    TSetupDialog dialog(Sources());
    dialog.LoadCurrentSettings();
    // Each field gets "8a0-8.0x"; keeping digits only leaves 8, 0, 8, 0, so "8080" shows that
    // letters, minus and point are all refused.
    for (const char* name : {"PortEdit", "ScrollDelayEdit", "PrinterWidthEdit", "CopiesEdit"}) {
        auto* edit = Child<QLineEdit>(dialog, name);
        edit->clear();
        QTest::keyClicks(edit, "8a0-8.0x");
        EXPECT_EQ(edit->text(), "8080") << name;
    }
}

TEST_F(SetupDialogTest, ASlaveWithoutAMasterIdStaysOpenOnTheOtherTabWithTheFieldRed) {
    TSetupDialog dialog(Sources());
    dialog.LoadCurrentSettings();
    // Mode 3 shows the master id field, and it is red straight away.
    ChooseMode(dialog, 3);
    EXPECT_FALSE(Child(dialog, "MasterIdEdit")->isHidden());
    EXPECT_TRUE(dialog.MasterIdShownRed());
    // Three spaces count as no id, so the close below is refused.
    Child<QLineEdit>(dialog, "MasterIdEdit")->setText("   ");

    // A refused close leaves the result Rejected, moves to the Other tab, keeps the field red and
    // writes no file.
    dialog.CloseClick();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(Child<QTabWidget>(dialog, "PageControl1")->currentIndex(),
              TSetupDialog::TabIndex(TSetupDialog::TTab::Other));
    EXPECT_TRUE(dialog.MasterIdShownRed());
    EXPECT_EQ(Saved(), "") << "nothing is saved";

    // A real id clears the red at once, without another close.
    Child<QLineEdit>(dialog, "MasterIdEdit")->setText("555-666-777");
    EXPECT_FALSE(dialog.MasterIdShownRed());
}

TEST_F(SetupDialogTest, BackToMasterHidesTheMasterIdButKeepsAndSavesIt) {
    TSetupDialog dialog(Sources());
    dialog.LoadCurrentSettings();
    // The id typed in mode 3 is kept after returning to mode 2 and saved as SLAVEID, not MASTERID.
    ChooseMode(dialog, 3);
    Child<QLineEdit>(dialog, "MasterIdEdit")->setText("555-666-777");
    ChooseMode(dialog, 2);
    EXPECT_TRUE(Child(dialog, "MasterIdEdit")->isHidden());
    dialog.CloseClick();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    TSettings back = LoadSettings(dir.File("weighstation.ini"));
    EXPECT_EQ(back.MODE, 2);
    EXPECT_EQ(back.SLAVEID, "555-666-777");
}

TEST_F(SetupDialogTest, CloseSavesEveryKeyInOrderAsTyped) {
    TSetupDialog dialog(Sources());
    dialog.LoadCurrentSettings();
    Child<QLineEdit>(dialog, "PortEdit")->setText("8080");
    Child<QCheckBox>(dialog, "AutoScrollCheck")->setChecked(true);
    Child<QLineEdit>(dialog, "ScrollDelayEdit")->setText("");
    Child<QCheckBox>(dialog, "ScaleActiveCheck")->setChecked(true);
    // Only the text before '=' is saved, with spaces trimmed: "/dev/ttyACM0".
    Child<QComboBox>(dialog, "PortCombo")->setEditText(" /dev/ttyACM0 = USB scale ");
    Child<QCheckBox>(dialog, "AskForTagCheck")->setChecked(true);
    Child<QCheckBox>(dialog, "SignatureCheck")->setChecked(true);
    Child<QLineEdit>(dialog, "PrinterWidthEdit")->setText("42");
    Child<QLineEdit>(dialog, "CopiesEdit")->setText("2");
    // With no printer selected, closing saves "DO NOT PRINT".
    Child<QListWidget>(dialog, "PrinterList")->clearSelection();
    Group(dialog, "UnitsGroup")->button(1)->click();
    Child<QCheckBox>(dialog, "CkEditorCheck")->setChecked(false);
    Child<QCheckBox>(dialog, "ManyDevicesCheck")->setChecked(true);
    Child<QCheckBox>(dialog, "LastTeamNameCheck")->setChecked(true);
    ChooseMode(dialog, 3);
    // The typed id goes to SLAVEID, while MASTERID keeps the published 123-456-789.
    Child<QLineEdit>(dialog, "MasterIdEdit")->setText("555-666-777");
    Child<QLineEdit>(dialog, "TagFilterEdit")->setText("Zone A*");
    // Clicking CloseButton, rather than calling CloseClick, also covers the button's connection.
    Child<QPushButton>(dialog, "CloseButton")->click();

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The expected text fixes key order as well as values; the emptied scroll delay is written
    // empty, not as its default.
    EXPECT_EQ(Saved(), "[SETTINGS]\n"
                       "PORT=8080\n"
                       "AUTOSCROLL=1\n"
                       "SCROLLDELAY=\n"
                       "PRINTER=DO NOT PRINT\n"
                       "UNITS=1\n"
                       "PRINTERWIDTH=42\n"
                       "PRINTERCOPIES=2\n"
                       "USECKEDITOR=0\n"
                       "MODE=3\n"
                       "SIGNATURE=1\n"
                       "RECEIPTQR=0\n"
                       "SCALEPORT=/dev/ttyACM0\n"
                       "SCALEACTIVE=1\n"
                       "ASKFORTAG=1\n"
                       "MASTERID=123-456-789\n"
                       "SLAVEID=555-666-777\n"
                       "MANYDEVICES=1\n"
                       "PAIRDEVICES=1\n"
                       "LASTTEAMNAME=1\n"
                       "TAGFILTER=Zone A*\n");
    // An empty numbers-only field reads back as its default.
    EXPECT_EQ(LoadSettings(dir.File("weighstation.ini")).SCROLLDELAY, 200);
}

// A hand-edited file the dialog cannot show as it is: closing without touching a field writes
// that field back as the file had it; a field the official changed is written as typed.
TEST_F(SetupDialogTest, FieldsLeftAloneKeepTheirTextFromTheFile) {
    // Each line holds a value the dialog cannot show as it is: a non-number or an out-of-range
    // mode or units. A null touch means closing untouched; the last case repeats PORT=abc but
    // types 8081 so the typed value wins.
    struct Case {
        const char* line;
        const char* touch; // a control to change, or nothing
    } cases[] = {{"PORT=abc", nullptr},         {"MODE=7", nullptr},
                 {"UNITS=5", nullptr},          {"MODE=-1", nullptr},
                 {"SCROLLDELAY=soon", nullptr}, {"PRINTERWIDTH=wide", nullptr},
                 {"PORT=abc", "PortEdit"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The file is loaded and published before the dialog is built, so the dialog starts from
        // exactly this line plus MASTERID.
        dir.Write("weighstation.ini", std::string("[SETTINGS]\n") + c.line + "\nMASTERID=1-2-3\n");
        PublishSettings(LoadSettings(dir.File("weighstation.ini")));
        TSetupDialog dialog(Sources());
        dialog.LoadCurrentSettings();
        if (c.touch) Child<QLineEdit>(dialog, c.touch)->setText("8081");
        dialog.CloseClick();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        if (c.touch)
            EXPECT_THAT(Saved(), testing::HasSubstr("\nPORT=8081\n"));
        else
            EXPECT_THAT(Saved(), testing::HasSubstr(std::string("\n") + c.line + "\n"));
        // The other keys are written, so the file holds every setting afterwards.
        EXPECT_THAT(Saved(), testing::HasSubstr("\nTAGFILTER="));
    }
}

TEST_F(SetupDialogTest, AChosenPrinterIsSavedByName) {
    TSetupDialog dialog(Sources());
    dialog.LoadCurrentSettings();
    auto* printers = Child<QListWidget>(dialog, "PrinterList");
    // Row 0 is "Receipts", the first name Sources gives.
    printers->setCurrentRow(0);
    dialog.CloseClick();
    EXPECT_EQ(LoadSettings(dir.File("weighstation.ini")).PRINTER, "Receipts");
}

// A saved printer missing from the list leaves no row selected, and closing then replaces the old
// name with DO NOT PRINT.
TEST_F(SetupDialogTest, APrinterThatIsGoneIsNotSelected) {
    TSettings s = *Settings();
    s.PRINTER = "Unplugged";
    PublishSettings(s);
    TSetupDialog dialog(Sources());
    dialog.LoadCurrentSettings();
    EXPECT_TRUE(Child<QListWidget>(dialog, "PrinterList")->selectedItems().isEmpty());
    dialog.CloseClick();
    EXPECT_EQ(LoadSettings(dir.File("weighstation.ini")).PRINTER, "DO NOT PRINT");
}

TEST_F(SetupDialogTest, CalculatorTabUsesTheFormulaCalculator) {
    // LoadCurrentSettings is not called; the calculator tab works without it.
    TSetupDialog dialog(Sources());
    auto* expression = Child<QLineEdit>(dialog, "ExpressionEdit");
    EXPECT_EQ(expression->text(), "(numfish * 10) + (valweight * 10)");
    auto* predefined = Child<QComboBox>(dialog, "PredefinedCombo");
    ASSERT_EQ(predefined->count(), 6);
    EXPECT_TRUE(predefined->itemText(5).startsWith("DefaultExpression="));

    int pi = predefined->findText("Pi=", Qt::MatchStartsWith);
    predefined->setCurrentIndex(pi);
    // setCurrentIndex does not emit activated, since Qt emits it only for a user's choice, so the
    // test emits it to run the dialog's handler.
    emit predefined->activated(pi);
    EXPECT_TRUE(expression->text().startsWith("( (6 * arctan(1,8) )"));
    auto* results = Child<QPlainTextEdit>(dialog, "ResultsMemo");
    Child<QPushButton>(dialog, "CalculateButton")->click();
    // A result line is the value with four decimals, then " <--- " and the expression.
    EXPECT_TRUE(results->toPlainText().startsWith(" 3.1416 <--- ( (6 * arctan(1,8) )"))
        << results->toPlainText().toStdString();

    expression->setText("numfish * 2 + valweight");
    // The variable fields carry the variables' names; with " 3 " read as 3, 3 * 2 + 2.5 gives 8.5,
    // shown as " 8.5000".
    Child<QLineEdit>(dialog, "numfish")->setText(" 3 ");
    Child<QLineEdit>(dialog, "valweight")->setText("2.5");
    Child<QPushButton>(dialog, "CalculateButton")->click();
    QStringList lines = results->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], " 8.5000 <--- numfish * 2 + valweight");

    // An unbalanced expression writes an error message where a number would go.
    expression->setText("1 / (");
    Child<QPushButton>(dialog, "CalculateButton")->click();
    EXPECT_TRUE(results->toPlainText().startsWith("ERROR With Expression:"));
    Child<QPushButton>(dialog, "ClearButton")->click();
    EXPECT_TRUE(results->toPlainText().isEmpty());
}

} // namespace
} // namespace ws
