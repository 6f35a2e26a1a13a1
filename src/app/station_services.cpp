/*
 * Owns the station's scale reader, venue-network service, web application and results publisher,
 * and starts or stops them together while holding servicesMutex_. The constructor brings back what
 * the state file beside the settings recorded: the selected competition, the standings hold and a
 * weigh-in date set by hand. RestartInBackground only raises a flag, and the restarter_ thread
 * does the stop and start later, then hands the new status lines to the restart listener.
 * StopLocked takes the open competition back from the web server before the database is released.
 */
#include "app/station_services.h"

#include "app/limits.h"
#include "competition/backups.h"
#include "competition/current_competition.h"
#include "db/competition_schema.h"
#include "devices/print_receipt_thread.h"
#include "devices/scale_thread.h"
#include "online/lan_service.h"
#include "results/standings_hold_file.h"
#include "support/event_log.h"
#include "support/file_utils.h"
#include "support/password_hash.h"
#include "support/program_state.h"
#include "support/reopen_state.h"
#include "support/settings.h"
#include "support/text_utils.h"
#include "web/web_application.h"

namespace ws {
namespace {

// How long stopping waits for queued receipts to finish printing before it goes on.
constexpr auto ReceiptDrainTime = std::chrono::seconds(10);

// An empty guid, a missing backup or an unpacking failure all give an empty file, so the station
// starts with no competition instead of failing; only the unpacking failure is logged.
std::string CompletedCopyOf(const std::string& guid) {
    std::string zip = guid.empty() ? "" : BackupZipOf(guid);
    if (zip.empty()) return "";
    TValueOr<std::string> copy = UnpackFinalCopy(zip);
    if (!copy)
        LogEvent(TEventLevel::Warning,
                 "Cannot reopen the completed competition: " + copy.Message());
    return copy ? *copy : "";
}

const char* YesOrFalse(bool value) {
    return value ? "Yes" : "False";
}

} // namespace

// statePath_ is built from paths_, not from the moved-from parameter, which holds only because
// paths_ is declared first; restarter_ is declared last, so its thread starts after every member
// it touches exists.
TStationServices::TStationServices(TStationPaths paths)
    : paths_(std::move(paths)), statePath_(ReopenStatePath(paths_.SettingsFile())),
      wiring_(paths_, [this] { RestartInBackground(); }),
      restarter_([this](std::stop_token stop) { RestartLoop(stop); }) {
    // After a power cut or an update the competition that was selected comes back.
    if (CurrentDatabaseFile().empty()) {
        // A competition still in the competitions directory wins over a completed one's backup
        // copy.
        std::string file = SelectedCompetitionToReopen(statePath_, paths_.Competitions());
        // One completed while selected is read from its backup again, still final.
        if (file.empty()) file = CompletedCopyOf(SelectedCompetitionGuid(statePath_));
        SetCurrentDatabaseFile(file);
    }
    // Standings frozen or hidden for the prize-giving stay so until it lifts the hold.
    KeepStandingsHoldIn(StandingsHoldPath(paths_.SettingsFile()));
    // A date set by hand earlier today (day 2 of a competition) survives the restart.
    if (auto kept = HandSetWeighInDateToKeep(statePath_, Today())) SetWeighInDateByHand(*kept);
    // Every change of the date rewrites the state: a hand-set date is saved, and a date following
    // the calendar saves nothing, which clears it.
    SetWeighInDateListener([statePath = statePath_] {
        std::optional<TDate> date;
        if (WeighInDateSetByHand()) date = WeighInDate();
        if (!SaveHandSetWeighInDate(statePath, date, Today()))
            LogEvent(TEventLevel::Warning, "Cannot record the weigh-in date in " + statePath);
    });
}

// The listener goes first so teardown saves no date; the restart thread is stopped and joined
// before the final stop, so no background restart can run during or after it.
TStationServices::~TStationServices() {
    SetWeighInDateListener({});
    restarter_.request_stop();
    restarter_ = {};
    StopServices();
}

// The scale reader takes the listener when it is created, so a new listener takes effect at the
// next start or restart.
void TStationServices::SetWeightListener(std::function<void(const std::string&)> listener) {
    std::lock_guard guard(servicesMutex_);
    weightListener_ = std::move(listener);
}

void TStationServices::SetRestartListener(TStatusListener listener) {
    std::lock_guard guard(restartMutex_);
    restartListener_ = std::move(listener);
}

std::vector<std::string> TStationServices::StartServices() {
    std::lock_guard guard(servicesMutex_);
    return StartLocked();
}

void TStationServices::StopServices() {
    std::lock_guard guard(servicesMutex_);
    StopLocked();
}

// Caller holds servicesMutex_.
std::vector<std::string> TStationServices::StartLocked() {
    TSettings settings = LoadSettings(paths_.SettingsFile());
    // A generated station identifier is kept from now on.
    (void)SaveMasterId(paths_.SettingsFile(), settings.MASTERID);
    // A station password typed into the file is replaced by its hash at once.
    if (!settings.LANPASSWORD.empty() && !IsPasswordHash(settings.LANPASSWORD)) {
        // The settings published below carry the hash even when it cannot be saved, so the typed
        // password is not passed on in this run.
        std::string hash = HashPassword(settings.LANPASSWORD);
        settings.LANPASSWORD = hash;
        if (hash.empty() || !SaveLanPassword(paths_.SettingsFile(), hash))
            LogEvent(TEventLevel::Error, "The station password could not be stored as a hash");
    }
    PublishSettings(settings);
    wiring_.StartPublisher(settings);
    scale_ = StartScaleReader(settings, weightListener_);
    // Before the pages: the station's own online check may ask its own service.
    std::string lanProblem = StartLanService(settings);
    std::string status = StartWebServer(CurrentDatabaseFile());
    std::vector<std::string> lines = StatusLines(status);
    if (lan_)
        lines.push_back(VenueNetworkLine(LocalAddresses(), settings.LANPORT));
    else if (!lanProblem.empty())
        lines.push_back(lanProblem);
    return lines;
}

// lan_ is non-null only while the service runs: a failed start resets it.
std::string TStationServices::StartLanService(const TSettings& settings) {
    if (!LanServiceWanted(settings))
        return settings.LANSERVICE
                   ? "Venue network service is off: set a station password on the setup page"
                   : "";
    lan_ = std::make_unique<TLanService>(LanServiceOptionsFrom(settings));
    TResult started = lan_->Start();
    if (started) return "";
    lan_.reset();
    LogEvent(TEventLevel::Error, "Venue network service: " + started.Message);
    return "Venue network service failed: " + started.Message;
}

// Caller holds servicesMutex_. The web server hands back the competition it had open, and only
// then is that database released; receipts are drained last.
void TStationServices::StopLocked() {
    wiring_.StopPublisher();
    SetCurrentDatabaseFile(StopWebServer());
    lan_.reset();
    ReleaseCurrentDatabase(CurrentDatabaseFile());
    scale_.reset();
    TPrintReceipt::WaitUntilIdle(ReceiptDrainTime);
}

// Returns at once, so a request handler can call it; calls made before the loop takes the flag end
// in one restart.
void TStationServices::RestartInBackground() {
    std::lock_guard guard(restartMutex_);
    restartPending_ = true;
    restartWanted_.notify_all();
}

void TStationServices::RestartLoop(std::stop_token stop) {
    std::unique_lock lock(restartMutex_);
    // With a stop requested, the wait returns false and the loop ends.
    while (restartWanted_.wait(lock, stop, [this] { return restartPending_; })) {
        // Asked again while settling: one restart serves both.
        restartWanted_.wait_for(lock, stop, app_limits::RestartSettle, [] { return false; });
        if (stop.stop_requested()) return;
        restartPending_ = false;
        // A request made while the restart runs sets the flag again and brings one more restart
        // after this one.
        lock.unlock();
        std::vector<std::string> lines;
        {
            std::lock_guard guard(servicesMutex_);
            StopLocked();
            lines = StartLocked();
        }
        lock.lock();
        // The listener runs with restartMutex_ held, so it must not call SetRestartListener or
        // RestartInBackground.
        if (restartListener_) restartListener_(lines);
    }
}

// A server already running is kept, and the status is then empty.
std::string TStationServices::StartWebServer(const std::string& databaseFile) {
    if (web_) return "";
    TWebServerOptions options;
    options.Port = Settings()->PortNumber();
    options.Paths = paths_;
    if (!databaseFile.empty()) CheckDatabaseVersion(databaseFile);
    options.CompFile = databaseFile;
    web_ = std::make_unique<TWebServer>(options);
    TResult started = web_->Start();
    // "Succesfully" (sic): the status line operators and their scripts look for; keep it.
    return started ? "KFS Webserver Succesfully started!"
                   : started.ErrorClass + " " + started.Message;
}

// Without a server the current file is returned unchanged; otherwise it is the competition the
// server has open, read before the server goes.
std::string TStationServices::StopWebServer() {
    if (!web_) return CurrentDatabaseFile();
    std::string file = CurrentCompetition()->CompFile;
    web_.reset();
    return file;
}

// 0 while no web server exists.
int TStationServices::BoundPort() const {
    return web_ ? web_->BoundPort() : 0;
}

std::string VenueNetworkLine(const std::string& addresses, int port) {
    std::string urls;
    std::string rest = addresses;
    while (!rest.empty()) {
        std::string address = Trim(GetToken(rest, ','));
        if (address.empty()) continue;
        if (!urls.empty()) urls += ", ";
        urls += "https://" + address + ":" + std::to_string(port) + "/";
    }
    // Without a known address the station itself still reaches its service.
    if (urls.empty()) urls = "https://127.0.0.1:" + std::to_string(port) + "/";
    return "Venue network service URL=" + urls;
}

// The values come from the published settings, not the file; the local URL holds LocalAddresses as
// one unsplit string.
std::vector<std::string> StatusLines(const std::string& statusMessage) {
    auto s = Settings();
    return {statusMessage,
            "Local Webserver URL=http://" + LocalAddresses() + ":" + s->PORT + "/",
            std::string("Autoscroll=") + YesOrFalse(s->AUTOSCROLL),
            "Local Webserver Port=" + s->PORT,
            "Printer=" + s->PRINTER,
            std::string("Scale Active=") + YesOrFalse(s->SCALEACTIVE),
            "Scale Port=" + s->SCALEPORT,
            std::string("Allow multi Device Weigh in=") + YesOrFalse(s->MANYDEVICES),
            "Tag Filter=" + s->TAGFILTER,
            "KFS Version Control=" + VersionControl(),
            WeighInDateStatusLine()};
}

} // namespace ws
