/*
 * Gives widget tests a TFakeStation, whose Services() builds TWindowServices callbacks that record
 * into the station's vectors and answer from its fields. TextOf reads the visible text of a label,
 * button or line edit, and WaitFor polls a condition while the event loop runs. A test sets Lines,
 * Online or Download before handing the services to a window. It then checks Calls, Installed and
 * Opened, or calls the captured Scale and Restarts listeners to push events in.
 */
#pragma once
// A station the window can drive without starting real services: it records what the window
// asked for and answers as a test sets it up.
#include "support/program_state.h"
#include "support/settings.h"
#include "window/main_window.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace ws::testkit {

struct TFakeStation {
    std::vector<std::string> Calls;
    std::vector<std::string> Lines{"KFS Webserver Succesfully started!", "Tag Filter="};
    std::function<TOnlineAnswer()> Online;
    std::function<TResult(std::string&)> Download;
    std::vector<std::string> Installed;
    std::vector<std::string> Opened;
    std::function<void(const std::string&)> Scale;
    std::function<void(const std::vector<std::string>&)> Restarts;

    // The callbacks capture this, so the station must outlive any window holding them. Online and
    // Download are copied now, so setting them after this call does not reach these services.
    // Lines is read on each start.
    TWindowServices Services() {
        TWindowServices s;
        s.StartServices = [this] {
            Calls.push_back("start");
            return Lines;
        };
        s.StopServices = [this] { Calls.push_back("stop"); };
        s.LatestVersion = Online;
        s.DownloadLatest = Download;
        s.InstallUpdate = [this](const std::string& file) {
            Installed.push_back(file);
            return TResult::Success();
        };
        s.OpenUrl = [this](const std::string& url) { Opened.push_back(url); };
        s.TestReceipt = [this] { Calls.push_back("test receipt"); };
        // The window's listeners are stored, not called; a test calls Scale or Restarts itself to
        // deliver a reading or a restart.
        s.ListenToScale = [this](auto listener) { Scale = std::move(listener); };
        s.ListenToRestarts = [this](auto listener) { Restarts = std::move(listener); };
        return s;
    }
};

// Any other widget type, or null, gives an empty string, since qobject_cast of null is null.
inline QString TextOf(const QWidget* widget) {
    if (auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
    if (auto* edit = qobject_cast<const QLineEdit*>(widget)) return edit->text();
    return {};
}

// Runs the event loop until condition holds or the time is up.
inline bool WaitFor(const std::function<bool()>& condition, int milliseconds = 5000) {
    // Polls every 10 ms, up to 500 times for the default 5000 ms; the check after the loop still
    // counts a condition that came true during the last wait.
    for (int waited = 0; waited < milliseconds; waited += 10) {
        if (condition()) return true;
        QTest::qWait(10);
    }
    return condition();
}

} // namespace ws::testkit
