#pragma once
// TForm2, the setup dialog: five tabs over the station's settings and the formula calculator.
// Closing it checks and saves through the same setup rules the setup page uses.
#include "support/setup_values.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace ws {

class TCalculatorTab;

// Where the dialog gets its lists from; the app passes the system's printers and serial ports.
// It saves into the station's settings file (TStationPaths::SettingsFile).
struct TSetupSources {
    std::function<std::vector<std::string>()> Printers;
    std::function<std::vector<std::string>()> SerialPorts;
};

class TSetupDialog : public QDialog {
    Q_OBJECT
  public:
    explicit TSetupDialog(TSetupSources sources, QWidget* parent = nullptr);

    // Every control takes the current value of its setting; the first tab is shown.
    void LoadCurrentSettings();
    // The controls' values as the setup rules see them.
    TSetupValues Values() const;
    // "Close": saves and closes, or stays open on the "Other" tab when a slave has no master id.
    void CloseClick();
    bool MasterIdShownRed() const;

    // The tabs in the order they are shown.
    enum class TTab { WebServer, Scale, Printer, Other, Calculator };
    static int TabIndex(TTab tab) { return static_cast<int>(tab); }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QWidget* BuildWebServerTab();
    QWidget* BuildScaleTab();
    QWidget* BuildPrinterTab();
    QWidget* BuildOtherTab();
    void ModeClick();
    void ColourMasterId();
    // A control that shows the setting key, in SettingFields()' texts.
    void Bind(const char* key, QObject* control);

    TSetupSources sources_;
    std::vector<std::pair<const char*, QObject*>> bound_;
    // The values as the controls showed them when loaded: what the official left alone is
    // written back as the file had it.
    TSetupValues shown_;

    QTabWidget* pageControl1_;
    QLineEdit* portEdit_;
    QCheckBox* autoScrollCheck_;
    QLineEdit* scrollDelayEdit_;
    QCheckBox* scaleActiveCheck_;
    QComboBox* portCombo_;
    QCheckBox* askForTagCheck_;
    QCheckBox* signatureCheck_;
    QLineEdit* printerWidthEdit_;
    QLineEdit* copiesEdit_;
    QListWidget* printerList_;
    QButtonGroup* unitsGroup_;
    QCheckBox* ckEditorCheck_;
    QCheckBox* manyDevicesCheck_;
    QCheckBox* lastTeamNameCheck_;
    QButtonGroup* modeGroup_;
    QLabel* masterIdLabel_;
    QLineEdit* masterIdEdit_;
    QLineEdit* tagFilterEdit_;
    TCalculatorTab* calculator_;
    QPushButton* closeButton_;
};

} // namespace ws
