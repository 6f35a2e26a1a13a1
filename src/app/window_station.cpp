#include "app/window_station.h"

#include "app/self_update.h"
#include "app/station_services.h"
#include "app/station_start.h"
#include "devices/raw_printer.h"
#include "devices/receipt.h"
#include "devices/serial_port.h"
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
#include <QSocketNotifier>
#include <QUrl>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <iostream>
#include <unistd.h>

namespace ws {
namespace {

constexpr int ExitAnotherInstance = 1;
constexpr int ExitNoLockFile = 2;
constexpr const char* TestCompetitionName = "This is a test Competition";
constexpr const char* TestReceiptLanguage = "ENGLISH_ZA";

int endSignalPipe[2] = {-1, -1};

void OnEndSignal(int) {
    char one = 1;
    [[maybe_unused]] auto ignored = ::write(endSignalPipe[1], &one, 1);
}

// SIGINT and SIGTERM close the window as its "Close" button does, so the services stop and
// the lock file goes; the handler only writes to a pipe the main thread watches.
bool CatchEndSignals() {
    if (::pipe2(endSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    return true;
}

// The question of a second start: "Exit" (the default) or "Ignore", which takes the lock over.
bool UserIgnoresOtherInstance() {
    QMessageBox box(QMessageBox::Question, "Please Note", AnotherInstanceText);
    QPushButton* exit = box.addButton("Exit", QMessageBox::RejectRole);
    box.addButton("Ignore", QMessageBox::AcceptRole);
    box.setDefaultButton(exit);
    box.exec();
    return box.clickedButton() != exit;
}

// The online client's texts are written for the pages: the window shows them without the
// translation markers.
std::string WindowText(const std::string& pageText) {
    return ReplaceText(ReplaceText(pageText, "<tl>", ""), "</tl>", "");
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
        TResult download = DownloadLatest(&closing);
        if (!download) return TResult::Failure("DownloadLatest", WindowText(download.Message));
        programFile = LatestProgramPath();
        return TResult::Success();
    };
    w.InstallUpdate = [&startAgain](const std::string& programFile) {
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

int RunWindowStation(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    const std::string executable = OwnExecutablePath();
    const TStationPaths paths = TStationPaths::At(AppDir());
    QApplication application(argc, argv);

    TInstanceLock lock;
    if (lock.State() != TLockState::Free && !UserIgnoresOtherInstance()) return ExitAnotherInstance;
    if (!lock.Take()) return ExitNoLockFile;

    PrepareStation(paths);
    bool startAgain = false;
    std::atomic<bool> closing{false};
    {
        TStationServices services(paths);
        TSetupDialog setup(
            {services.SettingsPath(), ListPrinters, [] { return ListSerialPorts(); }});
        TForm1 window(WindowServices(services, startAgain, closing), &setup);
        window.show();
        std::unique_ptr<QSocketNotifier> endSignals;
        if (CatchEndSignals()) {
            endSignals = std::make_unique<QSocketNotifier>(endSignalPipe[0], QSocketNotifier::Read);
            QObject::connect(endSignals.get(), &QSocketNotifier::activated, &window,
                             [&window] { window.close(); });
        }
        application.exec();
        closing = true;
        services.SetRestartListener({});
        services.StopServices();
    }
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
