#pragma once
// TForm1, the station's main window: a thin front end over the station services the headless
// mode runs as well. It starts and restarts them, shows their status, the scale reading, the
// online state and the weigh-in date, opens the browser, tests the printer, opens the setup
// dialog and offers the self-update.
#include "support/result.h"
#include "window/main_thread_mailbox.h"

#include <QWidget>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace ws {

class TPanel;
class THoverLabel;
class TSetupDialog;

inline constexpr const char* OnlineSiteUrl = "https://www.tallyfin.net";

// What one version query of the online service answered: the latest version, or the failure.
struct TOnlineAnswer {
    bool Connected = false;
    std::string Text;
};

// What the window drives. The app wires these to the station services shared with the
// headless mode; tests wire their own.
struct TWindowServices {
    // Starts the scale reader and the web application; the status lines to show.
    std::function<std::vector<std::string>()> StartServices;
    // Stops both; the competition in use is kept for the next start.
    std::function<void()> StopServices;
    // The online client's version query. It may wait for the network, so it runs off the main
    // thread. Empty while the program has no online client: nothing is asked, nothing shown.
    std::function<TOnlineAnswer()> LatestVersion;
    // Downloads the latest program and verifies its signature; the verified file's path, or
    // the reason it failed. Runs off the main thread.
    std::function<TResult(std::string& programFile)> DownloadLatest;
    // Puts the verified program in place of the running one; it is started when the window
    // has closed.
    std::function<TResult(const std::string& programFile)> InstallUpdate;
    // Opens an address in the default browser.
    std::function<void(const std::string& url)> OpenUrl;
    // Prints the test receipt.
    std::function<void()> TestReceipt;
    // Take the window's listeners before the first start: each scale reading (called on the
    // reader's thread) and the status lines of a restart the setup page asked for (called on
    // the services' thread). The listeners may be called after the window is gone.
    std::function<void(std::function<void(const std::string&)>)> ListenToScale;
    std::function<void(std::function<void(const std::vector<std::string>&)>)> ListenToRestarts;
};

// The update panel shows when the service was reached and its latest version compares greater
// than this program's version number as text (byte by byte, not as numbers).
bool UpdatePanelWanted(bool onlineConnected, const std::string& latestVersion,
                       const std::string& versionControl);
// "Standalone", "Testing", "Master", "Slave"; empty for any other value.
std::string ModeWord(int mode);

class TForm1 : public QWidget {
    Q_OBJECT
  public:
    // Creation: shows the weigh-in date and the version, then starts the services.
    TForm1(TWindowServices services, TSetupDialog* setup, QWidget* parent = nullptr);
    ~TForm1() override;

    void StartServices();
    void CheckOnline(bool verbose);

    std::vector<std::string> StatusLines() const;
    const std::string& LatestVersion() const { return latestVersion_; }
    // An online check or download is still running.
    bool BackgroundBusy() const { return onlineBusy_ || downloadBusy_; }

    // Window events.
    void Button2Click();
    void Button4Click();
    void Button5Click();
    void Label1Click();
    void Panel1DblClick();
    void Panel2Click();
    void Timer1Timer();
    void DateEdit1Change();

  protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    std::function<void(const std::string&)> ScaleReadingPoster();
    std::function<void(const std::vector<std::string>&)> RestartPoster();
    void BuildControls();
    void AddLine(const std::string& line);
    void ShowSettings();
    void CheckAfterStart();
    void ShowOnlineAnswer(const TOnlineAnswer& answer, bool verbose);
    void ShowScaleReading(const std::string& weightText);
    void ShowServicesRestarted(const std::vector<std::string>& lines);
    void ShowDownloadResult(const TResult& result, const std::string& programFile);
    void ResetUpdatePanel();
    void EnableTestPrinter();

    TWindowServices services_;
    TSetupDialog* setup_;
    TMailboxPtr mailbox_;
    std::string latestVersion_;
    std::atomic<bool> onlineBusy_{false};
    std::atomic<bool> downloadBusy_{false};
    bool verbosePending_ = false;
    // The answer of the check a start asked for goes above the start's status lines.
    bool answerLinesFirst_ = false;
    bool checkAgain_ = false;
    std::jthread onlineWorker_;
    std::jthread downloadWorker_;

    // NOLINTBEGIN(readability-identifier-naming): the controls keep this system's own names
    // for them (Button1, Edit1, ...), the names its window tests find them by
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button4;
    QPushButton* Button5;
    TPanel* Panel1;
    TPanel* Panel2;
    QLabel* Label2;
    QDateEdit* DateEdit1;
    QLabel* Label3;
    QLineEdit* Edit1;
    QLabel* Label4;
    QLineEdit* Edit3;
    QLabel* Label5;
    QLineEdit* Edit2;
    QLabel* Label6;
    QLineEdit* Edit4;
    QLabel* Label7;
    QLineEdit* Edit5;
    QLabel* Label8;
    QLineEdit* Edit6;
    QPlainTextEdit* Memo1;
    THoverLabel* Label1;
    QTimer* Timer1;
    // NOLINTEND(readability-identifier-naming)
};

} // namespace ws
