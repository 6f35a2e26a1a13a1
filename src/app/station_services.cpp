#include "app/station_services.h"

#include "competition/current_competition.h"
#include "db/competition_schema.h"
#include "devices/print_receipt_thread.h"
#include "devices/scale_thread.h"
#include "support/program_state.h"
#include "support/settings.h"
#include "web/web_application.h"

namespace ws {
namespace {

constexpr auto ReceiptDrainTime = std::chrono::seconds(10);

const char* YesOrFalse(bool value) {
    return value ? "Yes" : "False";
}

} // namespace

TStationServices::TStationServices(TStationPaths paths)
    : paths_(std::move(paths)), settingsPath_(paths_.SettingsFile()) {}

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
    return StatusLines(status);
}

void TStationServices::StopServices() {
    SetCurrentDatabaseFile(StopWebServer());
    ReleaseCurrentDatabase(CurrentDatabaseFile());
    scale_.reset();
    TPrintReceipt::WaitUntilIdle(ReceiptDrainTime);
}

std::string TStationServices::StartWebServer(const std::string& databaseFile) {
    if (web_) return "";
    TWebServerOptions options;
    options.Port = Settings()->PortNumber();
    options.Paths = paths_;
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
