/*
 * Drives the main window with a fake station whose services record calls such as "start" and
 * "stop", along with status lines and opened addresses. Settings are published before each form is
 * built, because the form reads them when it is constructed. Online checks and downloads run in
 * the background, so tests poll with WaitFor until BackgroundBusy is false. Scale readings and
 * restarts are sent from other threads to show they reach the window, and that they are dropped
 * once the window is gone.
 */
#include "window/setup_dialog.h"
#include "window_fixture.h"

#include <QApplication>
#include <QDateEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace ws {
namespace {

using testkit::TextOf;
using testkit::TFakeStation;
using testkit::WaitFor;

// Starts from default settings with a master id already set, so that mode 2 has an id to show,
// then applies the test's change.
TSettings SettingsWith(const std::function<void(TSettings&)>& change) {
    TSettings s;
    s.MASTERID = "123-456-789";
    change(s);
    return s;
}

class MainWindowTest : public ::testing::Test {
  protected:
    // The first local address is the one shown in the URL box. The station starts offline, with a
    // scale text of 0.000.
    void SetUp() override {
        PublishSettings(SettingsWith([](TSettings&) {}));
        SetLocalAddresses("192.168.1.5,10.0.0.2");
        SetOnlineConnected(false);
        SetScaleWeightText("0.000");
    }
    QWidget* Child(TForm1& form, const char* name) { return form.findChild<QWidget*>(name); }
    std::vector<std::string> Memo(TForm1& form) { return form.StatusLines(); }
    bool MemoHas(TForm1& form, const std::string& line) {
        auto lines = Memo(form);
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    TFakeStation station;
};

TEST_F(MainWindowTest, ControlsShowTheirCaptionsAndStartingState) {
    // With the scale active, the weight box starts at "No Reading" even though the scale text is
    // 0.000.
    PublishSettings(SettingsWith([](TSettings& s) { s.SCALEACTIVE = true; }));
    TForm1 form(station.Services(), nullptr);
    const std::pair<const char*, std::string> captions[] = {
        {"Button2", "Run Competition (No Internet Required)"},
        {"Button5", "Test Receipt Printer"},
        {"Panel1", "Not Connected to Tallyfin Net"},
        {"Label2", "Weigh In Date"},
        {"Label3", "Weight on Scale"},
        {"Edit1", "No Reading"},
        {"Label4", "Mode"},
        {"Label5", "Master ID"},
        {"Label6", "Multi Device Weigh in"},
        {"Label7", "Metric or Imperial"},
        {"Label8", "Weigh Station Software - Webserver"},
        {"Button4", "Setup"},
        {"Label1", "Version - " + ProgramVersion()},
        {"Panel2", "Click to install the Latest Version"},
        {"Button1", "Close"},
    };
    for (const auto& [name, caption] : captions) {
        QWidget* widget = Child(form, name);
        ASSERT_NE(widget, nullptr) << name;
        EXPECT_EQ(TextOf(widget).toStdString(), caption) << name;
    }
    EXPECT_EQ(form.windowTitle().toStdString(), "Tallyfin - Weigh Station Software");
    EXPECT_TRUE(form.font().bold());
    EXPECT_EQ(form.font().pixelSize(), 16);
    EXPECT_TRUE(form.findChild<QPushButton*>("Button2")->isDefault());
    EXPECT_FALSE(Child(form, "Panel2")->isVisibleTo(&form));
    EXPECT_EQ(Child(form, "Panel1")->palette().color(QPalette::Window), QColor(Qt::red));
    EXPECT_EQ(Child(form, "Panel2")->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(qobject_cast<QLineEdit*>(Child(form, "Edit1"))->alignment() & Qt::AlignRight,
              Qt::AlignRight);

    auto* date = form.findChild<QDateEdit*>("DateEdit1");
    EXPECT_EQ(date->displayFormat(), "yyyy-MM-dd");
    EXPECT_TRUE(date->calendarPopup());
    EXPECT_EQ(date->toolTip(), "Make sure this date is correct");
    EXPECT_EQ(date->date().toString("yyyy-MM-dd").toStdString(), DateText(WeighInDate()));

    // The timer fires every 300000 ms, which is five minutes. It is already running because the
    // services were started exactly once at construction, and the memo holds the lines that start
    // returned.
    auto* timer = form.findChild<QTimer*>("Timer1");
    EXPECT_EQ(timer->interval(), 300000);
    EXPECT_TRUE(timer->isActive()) << "started with the services";
    EXPECT_EQ(station.Calls, std::vector<std::string>{"start"});
    EXPECT_EQ(Memo(form), station.Lines);
}

TEST_F(MainWindowTest, ModeDecidesTheModeWordAndTheMasterIdBox) {
    struct TCase {
        int mode;
        std::string slaveId, word, shownId;
        bool idEnabled;
    };
    // Mode 2 shows the master id and mode 3 shows the slave id, even when empty. Mode 7 is
    // unknown: it shows "Standard" and leaves both boxes enabled.
    const TCase cases[] = {
        {0, "", "Standalone", "", false},
        {1, "", "Testing", "", false},
        {2, "", "Master", "123-456-789", true},
        {3, "555-666-777", "Slave", "555-666-777", true},
        {3, "", "Slave", "", true},    // a hand-edited file: a slave without a master id
        {7, "", "Standard", "", true}, // an unknown mode leaves the boxes as they were
    };
    for (const auto& c : cases) {
        PublishSettings(SettingsWith([&](TSettings& s) {
            s.MODE = c.mode;
            s.SLAVEID = c.slaveId;
        }));
        TForm1 form(station.Services(), nullptr);
        EXPECT_EQ(TextOf(Child(form, "Edit3")).toStdString(), c.word) << c.mode;
        EXPECT_EQ(TextOf(Child(form, "Edit2")).toStdString(), c.shownId) << c.mode;
        EXPECT_EQ(Child(form, "Edit2")->isEnabled(), c.idEnabled) << c.mode;
        EXPECT_EQ(Child(form, "Label5")->isEnabled(), c.idEnabled) << c.mode;
    }
}

TEST_F(MainWindowTest, BoxesShowTheSettingsAndAPortThatIsNotANumberAsStored) {
    // A port of "abc" is shown as stored, after the first local address. The browser, however, is
    // sent to loopback at 1080.
    PublishSettings(SettingsWith([](TSettings& s) {
        s.PORT = "abc";
        s.MANYDEVICES = true;
        s.UNITS = 1;
    }));
    TForm1 form(station.Services(), nullptr);
    EXPECT_EQ(TextOf(Child(form, "Edit6")).toStdString(), "URL=http://192.168.1.5:abc/");
    EXPECT_EQ(TextOf(Child(form, "Edit4")).toStdString(), "Yes");
    EXPECT_EQ(TextOf(Child(form, "Edit5")).toStdString(), "Imperial");
    EXPECT_EQ(TextOf(Child(form, "Edit1")).toStdString(), "0.000");
    // Without an active scale, the weight box and its label are disabled.
    EXPECT_FALSE(Child(form, "Edit1")->isEnabled());
    EXPECT_FALSE(Child(form, "Label3")->isEnabled());

    // The browser goes where the listener really is: 1080 when the port is not a number.
    form.Button2Click();
    EXPECT_EQ(station.Opened, std::vector<std::string>{"http://127.0.0.1:1080/"});
    form.Label1Click();
    EXPECT_EQ(station.Opened.back(), OnlineSiteUrl);
}

TEST_F(MainWindowTest, OnlineCheckRunsInTheBackgroundAndColoursThePanel) {
    std::atomic<bool> reachable{true};
    // The reachable flag is atomic because the check calls this on a background thread.
    station.Online = [&] {
        return reachable ? TOnlineAnswer{true, "99999"} : TOnlineAnswer{false, "timed out"};
    };
    TForm1 form(station.Services(), nullptr);
    ASSERT_TRUE(WaitFor([&] { return !form.BackgroundBusy(); }));
    ASSERT_TRUE(WaitFor([&] { return MemoHas(form, "Succesfully connected to Tallyfin Net"); }));
    EXPECT_TRUE(MemoHas(form, "Latest Scale Station Software version = 99999"));
    EXPECT_TRUE(MemoHas(form, "KFS Webserver Succesfully started!"));
    EXPECT_EQ(TextOf(Child(form, "Panel1")).toStdString(), "Connected to Tallyfin Net");
    // The panel turns green. The update panel shows because "99999" compares greater than the
    // program's version as text.
    EXPECT_EQ(Child(form, "Panel1")->palette().color(QPalette::Window), QColor(0, 255, 0));
    EXPECT_TRUE(OnlineConnected());
    EXPECT_EQ(form.LatestVersion(), "99999");
    EXPECT_TRUE(Child(form, "Panel2")->isVisibleTo(&form));

    // The five-minute check is quiet; a double click on the panel asks aloud.
    reachable = false;
    std::size_t before = Memo(form).size();
    // The timed check adds no memo lines. On failure it still turns the panel red, hides the
    // update panel and clears the latest version.
    form.Timer1Timer();
    ASSERT_TRUE(WaitFor([&] { return !OnlineConnected() && !form.BackgroundBusy(); }));
    EXPECT_EQ(Memo(form).size(), before);
    EXPECT_EQ(TextOf(Child(form, "Panel1")).toStdString(), "Not Connected to Tallyfin Net");
    EXPECT_EQ(Child(form, "Panel1")->palette().color(QPalette::Window), QColor(Qt::red));
    EXPECT_FALSE(Child(form, "Panel2")->isVisibleTo(&form));
    EXPECT_EQ(form.LatestVersion(), "");

    // A double click runs the same check but reports the failure and its returned text in the
    // memo.
    form.Panel1DblClick();
    ASSERT_TRUE(WaitFor([&] {
        return MemoHas(form, "Failed to connect to Tallyfin Net Message returned = timed out");
    }));
}

// The check asks the service the settings name (maybe the station's own venue-network
// service): it runs only once the services have started, and again after each restart, its
// lines above the status lines.
TEST_F(MainWindowTest, TheOnlineCheckRunsAfterEachStartOfTheServices) {
    std::atomic<int> starts{0};
    std::mutex seenMutex;
    std::vector<int> startsSeenByChecks;
    TWindowServices services = station.Services();
    // The counter is raised only after start returns. Each check records the count it saw, which
    // proves it came after a start.
    services.StartServices = [&, start = services.StartServices] {
        auto lines = start();
        ++starts;
        return lines;
    };
    services.LatestVersion = [&] {
        // The check runs on a background thread, so the recorded counts are guarded by the mutex.
        std::lock_guard guard(seenMutex);
        startsSeenByChecks.push_back(starts);
        return TOnlineAnswer{true, "99999"};
    };
    auto checks = [&] {
        std::lock_guard guard(seenMutex);
        return startsSeenByChecks;
    };
    const std::vector<std::string> answer{"Succesfully connected to Tallyfin Net",
                                          "Latest Scale Station Software version = 99999"};
    auto withAnswerFirst = [&](std::vector<std::string> lines) {
        lines.insert(lines.begin(), answer.begin(), answer.end());
        return lines;
    };

    TSetupDialog setup({});
    TForm1 form(services, &setup);
    ASSERT_TRUE(WaitFor([&] { return checks().size() == 1 && !form.BackgroundBusy(); }));
    EXPECT_EQ(checks(), std::vector<int>{1});
    // The check's two answer lines are placed above the lines the start returned.
    EXPECT_TRUE(WaitFor([&] { return Memo(form) == withAnswerFirst(station.Lines); }))
        << Memo(form).front();

    // A restart the setup page asked for: checked again once the services listen.
    std::vector<std::string> restarted{"KFS Webserver Succesfully started!", "Tag Filter=B"};
    // A restart sent through the station's listener does not go through StartServices. The second
    // check therefore still sees 1.
    std::thread([&] { station.Restarts(restarted); }).join();
    ASSERT_TRUE(WaitFor([&] { return checks().size() == 2 && !form.BackgroundBusy(); }));
    EXPECT_TRUE(WaitFor([&] { return Memo(form) == withAnswerFirst(restarted); }));

    // Setup, then Close: the check follows the second start.
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    // The setup dialog runs modally, and the queued zero-delay timer rejects it once shown so the
    // call returns. The services are stopped and started again, raising the count to 2 for the
    // third check.
    form.Button4Click();
    ASSERT_TRUE(WaitFor([&] { return checks().size() == 3 && !form.BackgroundBusy(); }));
    EXPECT_EQ(checks(), (std::vector<int>{1, 1, 2}));
    EXPECT_TRUE(WaitFor([&] { return Memo(form) == withAnswerFirst(station.Lines); }));
}

TEST_F(MainWindowTest, WithoutAnOnlineClientNothingIsAskedOrShown) {
    TForm1 form(station.Services(), nullptr);
    // The fake station has no online answer here, so a double click starts nothing and the panel
    // stays as it was.
    form.Panel1DblClick();
    EXPECT_FALSE(form.BackgroundBusy());
    EXPECT_EQ(Memo(form), station.Lines);
    EXPECT_EQ(TextOf(Child(form, "Panel1")).toStdString(), "Not Connected to Tallyfin Net");
}

TEST(UpdatePanel, ShowsWhenTheLatestVersionComparesGreaterAsText) {
    struct TCase {
        bool connected;
        std::string latest, control;
        bool shown;
    };
    // The comparison is on text: "100000" loses to "19700" because "10" sorts before "19". An
    // empty latest version, or no connection, never shows the panel.
    const TCase cases[] = {
        {true, "19800", "19700", true},
        {true, "2000", "19700", true}, // text, not numbers: "2" sorts after "1"
        {true, "100000", "19700", false},
        {true, "19700", "19700", false},
        {true, "", "19700", false},
        {false, "19800", "19700", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UpdatePanelWanted(c.connected, c.latest, c.control), c.shown)
            << c.latest << " against " << c.control;
}

TEST_F(MainWindowTest, AFailedDownloadRestartsTheServices) {
    station.Online = [] { return TOnlineAnswer{true, "99999"}; };
    // A failed download still restarts the services it stopped. Nothing is installed and the panel
    // text is restored.
    station.Download = [](std::string&) {
        return TResult::Failure(TErrorKind::Update, "bad signature");
    };
    TForm1 form(station.Services(), nullptr);
    ASSERT_TRUE(WaitFor([&] { return Child(form, "Panel2")->isVisibleTo(&form); }));
    form.Panel2Click();
    ASSERT_TRUE(WaitFor([&] {
        return MemoHas(form, "Failed to download the latest version. Reason = bad signature");
    }));
    EXPECT_EQ(station.Calls, (std::vector<std::string>{"start", "stop", "start"}));
    EXPECT_TRUE(station.Installed.empty());
    EXPECT_EQ(TextOf(Child(form, "Panel2")).toStdString(), "Click to install the Latest Version");
    ASSERT_TRUE(WaitFor([&] { return !form.BackgroundBusy(); }));
}

TEST_F(MainWindowTest, AVerifiedDownloadIsInstalledAndTheWindowCloses) {
    station.Online = [] { return TOnlineAnswer{true, "99999"}; };
    // The downloaded path is handed to install and the window hides. The services are left
    // stopped.
    station.Download = [](std::string& file) {
        file = "/station/tmp/weighstation.download";
        return TResult::Success();
    };
    TForm1 form(station.Services(), nullptr);
    form.show();
    ASSERT_TRUE(WaitFor([&] { return Child(form, "Panel2")->isVisible(); }));
    form.Panel2Click();
    ASSERT_TRUE(WaitFor([&] { return !form.isVisible(); }));
    EXPECT_EQ(station.Installed, std::vector<std::string>{"/station/tmp/weighstation.download"});
    EXPECT_TRUE(MemoHas(form, "Latest Version Downloaded successfully!"));
    EXPECT_EQ(station.Calls.back(), "stop");
}

TEST_F(MainWindowTest, ReadingsAndRestartsFromOtherThreadsReachTheWindow) {
    PublishSettings(SettingsWith([](TSettings& s) { s.SCALEACTIVE = true; }));
    TForm1 form(station.Services(), nullptr);
    // The form hands the station its scale and restart listeners when it is constructed.
    ASSERT_TRUE(station.Scale && station.Restarts);
    std::thread([&] { station.Scale("12.345"); }).join();
    EXPECT_TRUE(WaitFor([&] { return TextOf(Child(form, "Edit1")) == "12.345"; }));

    // Settings are changed before the restart, so the restart re-reads them and shows Imperial.
    // The memo is replaced by the restart's lines.
    PublishSettings(SettingsWith([](TSettings& s) { s.UNITS = 1; }));
    std::vector<std::string> lines{"KFS Webserver Succesfully started!",
                                   "Local Webserver Port=2080"};
    std::thread([&] { station.Restarts(lines); }).join();
    EXPECT_TRUE(WaitFor([&] { return Memo(form) == lines; }));
    EXPECT_EQ(TextOf(Child(form, "Edit5")).toStdString(), "Imperial");
}

TEST_F(MainWindowTest, ListenersCalledAfterTheWindowIsGoneAreDropped) {
    std::function<void(const std::string&)> scale;
    {
        TForm1 form(station.Services(), nullptr);
        // The listener is copied out so it outlives the form. Calling it after the form is
        // destroyed must do nothing, and qWait gives any queued work time to run.
        scale = station.Scale;
    }
    scale("1.000");
    QTest::qWait(20); // nothing may run on the deleted window
}

TEST_F(MainWindowTest, SetupStopsTheServicesAndStartsThemAgain) {
    TSetupDialog setup({});
    // The "DO NOT PRINT" printer disables the receipt test button. After setup, the re-read
    // settings name a printer and the button is enabled again.
    PublishSettings(SettingsWith([](TSettings& s) { s.PRINTER = "DO NOT PRINT"; }));
    TForm1 form(station.Services(), &setup);
    form.show();
    EXPECT_FALSE(Child(form, "Button5")->isEnabled());

    PublishSettings(SettingsWith([](TSettings& s) { s.PRINTER = "Receipts"; }));
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    form.Button4Click();
    EXPECT_EQ(station.Calls, (std::vector<std::string>{"start", "stop", "start"}));
    EXPECT_TRUE(Child(form, "Button5")->isEnabled());
    form.Button5Click();
    EXPECT_EQ(station.Calls.back(), "test receipt");
}

TEST_F(MainWindowTest, TheDateBoxSetsTheWeighInDate) {
    TForm1 form(station.Services(), nullptr);
    auto* box = form.findChild<QDateEdit*>("DateEdit1");
    // Showing the date in the box does not mark it as set by hand. Only a change made through the
    // box does.
    EXPECT_FALSE(WeighInDateSetByHand()) << "showing the date does not fix it";
    box->setDate(QDate(2031, 2, 28));
    EXPECT_EQ(DateText(WeighInDate()), "2031-02-28");
    EXPECT_TRUE(WeighInDateSetByHand());

    // Changed on the setup page meanwhile: the box shows it when the window comes forward.
    SetWeighInDateByHand(
        TDate{std::chrono::year(2031), std::chrono::month(3), std::chrono::day(1)});
    // Bringing the window forward refreshes the box from the date that was set elsewhere.
    form.show();
    form.activateWindow();
    EXPECT_TRUE(WaitFor([&] { return box->date() == QDate(2031, 3, 1); }));
    // Returns the weigh-in date to the calendar so the hand-set date does not carry into later
    // tests.
    FollowCalendarForWeighInDate();
}

TEST_F(MainWindowTest, ClosingStopsTheServices) {
    TForm1 form(station.Services(), nullptr);
    form.show();
    // Closing stops the services once and halts the five-minute timer.
    form.close();
    EXPECT_EQ(station.Calls, (std::vector<std::string>{"start", "stop"}));
    EXPECT_FALSE(form.findChild<QTimer*>("Timer1")->isActive());
}

} // namespace
} // namespace ws
