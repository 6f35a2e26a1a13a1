#include "app/window_station.h"

#include "app/end_signals.h"
#include "app/self_update.h"
#include "app/station_services.h"
#include "app/station_start.h"
#include "devices/raw_printer.h"
#include "devices/receipt.h"
#include "devices/serial_port.h"
#include "html/html_text.h"
#include "online/online_service.h"
#include "support/file_utils.h"
#include "support/instance_lock.h"
#include "support/text_utils.h"
#include "window/main_window.h"
#include "window/setup_dialog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include <atomic>
#include <iostream>
#include <mutex>

namespace ws {
namespace {

constexpr int ExitAnotherInstance = 1;
constexpr int ExitNoLockFile = 2;
constexpr const char* TestCompetitionName = "This is a test Competition";
constexpr const char* TestReceiptLanguage = "ENGLISH_ZA";

// An end signal may come before the application object exists, or while the question of a
// second start is open: it is remembered, and quits the Qt loop as soon as there is one.
class TEndRequest {
  public:
    // Called on the signal thread.
    void Request() {
        std::lock_guard guard(mutex_);
        requested_ = true;
        QuitLoop();
    }
    void Attach(QCoreApplication* application) {
        std::lock_guard guard(mutex_);
        application_ = application;
        if (requested_) QuitLoop();
    }
    void Detach() {
        std::lock_guard guard(mutex_);
        application_ = nullptr;
    }
    bool Requested() {
        std::lock_guard guard(mutex_);
        return requested_;
    }

  private:
    // The loop quits on its own thread.
    void QuitLoop() {
        if (application_)
            QMetaObject::invokeMethod(
                application_, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    }

    std::mutex mutex_;
    bool requested_ = false;
    QCoreApplication* application_ = nullptr;
};

// The question of a second start: "Exit" (the default) or "Ignore", which takes the lock over.
bool UserIgnoresOtherInstance() {
    QMessageBox box(QMessageBox::Question, "Please Note", AnotherInstanceText);
    QPushButton* exit = box.addButton("Exit", QMessageBox::RejectRole);
    box.addButton("Ignore", QMessageBox::AcceptRole);
    box.setDefaultButton(exit);
    box.exec();
    return box.clickedButton() != exit;
}

// closing turns true when the window has closed: an update download still running is then
// abandoned at once.
TWindowServices WindowServices(TStationServices& services, bool& startAgain,
                               const std::atomic<bool>& closing) {
    TWindowServices w;
    w.StartServices = [&services] { return services.StartServices(); };
    w.StopServices = [&services] { services.StopServices(); };
    w.LatestVersion = [] {
        TOnlineCheck check = CheckOnline();
        return TOnlineAnswer{check.Connected,
                             check.Connected ? check.LatestVersion : WindowText(check.Message)};
    };
    w.DownloadLatest = [&closing](std::string& programFile) {
        if (!SelfUpdateAllowed())
            return TResult::Failure(TErrorKind::DownloadLatest, PackagedUpdateText);
        TResult download = DownloadLatest(&closing);
        if (!download)
            return TResult::Failure(TErrorKind::DownloadLatest, WindowText(download.Message));
        programFile = LatestProgramPath();
        return TResult::Success();
    };
    w.InstallUpdate = [&startAgain](const std::string& programFile) {
        if (!SelfUpdateAllowed())
            return TResult::Failure(TErrorKind::InstallUpdate, PackagedUpdateText);
        TResult replaced = ReplaceExecutable(programFile, OwnExecutablePath());
        if (replaced) startAgain = true;
        return replaced;
    };
    w.OpenUrl = [](const std::string& url) {
        QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
    };
    w.TestReceipt = [] { TestReceipt(TestCompetitionName, TestReceiptLanguage); };
    w.ListenToScale = [&services](std::function<void(const std::string&)> listener) {
        services.SetWeightListener(std::move(listener));
    };
    w.ListenToRestarts = [&services](TStatusListener listener) {
        services.SetRestartListener(std::move(listener));
    };
    return w;
}

} // namespace

std::string WindowText(const std::string& pageText) {
    std::string text = pageText;
    for (const char* lineBreak : {"<br>", "<br/>", "<br />"})
        text = ReplaceText(text, lineBreak, " ", true);
    std::string plain;
    bool inTag = false;
    for (char c : text) {
        if (c == '<') inTag = true;
        if (!inTag) plain += c;
        if (c == '>') inTag = false;
    }
    return UnescapeHTML(ReplaceText(plain, "&nbsp;", " "));
}

int RunWindowStation(int argc, char** argv, const std::string& baseDir) {
    // Before any thread starts (Qt's, the database engine's, the services'), so all of them
    // inherit the mask and only the watcher takes the signals.
    const sigset_t endSignals = BlockEndSignals();
    TEndRequest end;
    TEndSignalWatcher watcher(endSignals, [&end] { end.Request(); });
    const std::string executable = OwnExecutablePath();
    const TStationPaths paths = TStationPaths::At(baseDir);
    QApplication application(argc, argv);
    end.Attach(&application);

    TInstanceLock lock;
    if (lock.State() != TLockState::Free && (end.Requested() || !UserIgnoresOtherInstance()))
        return ExitAnotherInstance;
    // Ended while the question was open: the lock stays the other station's.
    if (end.Requested() || !lock.Take()) return end.Requested() ? 0 : ExitNoLockFile;

    PrepareStation(paths);
    bool startAgain = false;
    std::atomic<bool> closing{false};
    {
        TStationServices services(paths);
        TSetupDialog setup({ListPrinters, [] { return ListSerialPorts(); }});
        TForm1 window(WindowServices(services, startAgain, closing), &setup);
        window.show();
        application.exec();
        closing = true;
        // A signal quit the loop with the window still open: closed as its "Close" button does.
        if (window.isVisible()) window.close();
        services.SetRestartListener({});
        services.StopServices();
    }
    end.Detach();
    EndStation();
    lock.Release();
    if (startAgain) {
        std::cout << "Starting the new version " << executable << std::endl;
        StartAgain(executable);
        std::cerr << "Cannot start " << executable << std::endl;
    }
    return 0;
}

} // namespace ws
