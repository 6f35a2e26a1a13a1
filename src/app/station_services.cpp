#include "app/station_services.h"

#include "competition/current_competition.h"
#include "db/competition_schema.h"
#include "devices/print_receipt_thread.h"
#include "devices/scale_thread.h"
#include "online/upload_queue.h"
#include "support/file_utils.h"
#include "support/program_state.h"
#include "support/settings.h"
#include "web/web_application.h"

namespace ws {
namespace {

constexpr auto ReceiptDrainTime = std::chrono::seconds(10);
// Uploads started before stopping may finish this long; then they are abandoned and their
// archives wait for the next start.
constexpr auto UploadDrainTime = std::chrono::seconds(10);
constexpr auto UploadCancelTime = std::chrono::seconds(5);

const char* YesOrFalse(bool value) {
    return value ? "Yes" : "False";
}

} // namespace

TStationServices::TStationServices(std::string baseDirectory)
    : baseDirectory_(IncludeTrailingDelimiter(baseDirectory)),
      settingsPath_(baseDirectory_ + "weighstation.ini") {}

TStationServices::~TStationServices() {
    StopServices();
}

std::vector<std::string> TStationServices::StartServices() {
    TSettings settings = LoadSettings(settingsPath_);
    // A generated station identifier is kept from now on.
    (void)SaveMasterId(settingsPath_, settings.MASTERID);
    PublishSettings(settings);
    scale_ = StartScaleReader(settings);
    std::string status = StartWebServer(CurrentDatabaseFile());
    // The first online check runs on the monitor's thread, never on the start-up path.
    online_ = std::make_unique<TOnlineMonitor>(onlineListener_);
    return StatusLines(status);
}

void TStationServices::StopServices() {
    online_.reset();
    SetCurrentDatabaseFile(StopWebServer());
    if (!WaitForUploads(UploadDrainTime)) {
        CancelUploads();
        (void)WaitForUploads(UploadCancelTime);
    }
    ReleaseCurrentDatabase(CurrentDatabaseFile());
    scale_.reset();
    TPrintReceipt::WaitUntilIdle(ReceiptDrainTime);
}

std::string TStationServices::StartWebServer(const std::string& databaseFile) {
    if (web_) return "";
    TWebServerOptions options;
    options.Port = Settings()->PortNumber();
    options.BaseDirectory = baseDirectory_;
    if (!databaseFile.empty()) CheckDatabaseVersion(databaseFile);
    options.CompFile = databaseFile;
    web_ = std::make_unique<TWebServer>(options);
    TResult started = web_->Start();
    return started ? "KFS Webserver Succesfully started!"
                   : started.ErrorClass + " " + started.Message;
}

std::string TStationServices::StopWebServer() {
    if (!web_) return CurrentDatabaseFile();
    std::string file = CurrentCompetition()->CompFile;
    web_.reset();
    return file;
}

void TStationServices::CheckOnlineSoon() {
    if (online_) online_->CheckSoon();
}

int TStationServices::BoundPort() const {
    return web_ ? web_->BoundPort() : 0;
}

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
            "KFS Version Control=" + VersionControl()};
}

} // namespace ws
