#include "app/station_wiring.h"

#include "app/limits.h"
#include "competition/station_hooks.h"
#include "devices/raw_printer.h"
#include "devices/serial_port.h"
#include "online/online_service.h"
#include "online/online_station.h"
#include "results/limits.h"
#include "results/refresh.h"
#include "results/refresh_worker.h"
#include "results/results_fragments.h"
#include "support/event_log.h"
#include "support/reopen_state.h"
#include "weighin/routes.h"

namespace ws {
namespace {

// A change waits (boundedly) for the merged refresh that includes it, so the page answering
// it shows the new results.
std::function<void(const std::string&)> RefreshOn(std::shared_ptr<TRefreshWorker> worker) {
    return [worker = std::move(worker)](const std::string& file) {
        worker->WaitFor(worker->Request(file), results_limits::RefreshAnswerWait);
    };
}

// Written after the refresh, while the operator already has the answer; a burst of weigh-ins
// writes it once.
std::function<void(const std::string&)> QueueOn(std::shared_ptr<TRefreshWorker> worker) {
    return [worker = std::move(worker)](const std::string& file) { (void)worker->Request(file); };
}

std::function<void()> FinishOn(std::shared_ptr<TRefreshWorker> worker) {
    return [worker = std::move(worker)] {
        if (!worker->WaitForAll(app_limits::UploadFileDrainWait))
            LogEvent(TEventLevel::Warning, "The upload file was still being written at shutdown");
    };
}

std::function<void(const std::string&)> RecordSelectionIn(const std::string& statePath) {
    return [statePath](const std::string& file) {
        if (!SaveSelectedCompetition(statePath, file))
            LogEvent(TEventLevel::Warning,
                     "Cannot record the selected competition in " + statePath);
    };
}

} // namespace

TStationWiring::TStationWiring(const TStationPaths& paths, std::function<void()> restartServices)
    : refreshWorker_(std::make_shared<TRefreshWorker>(RefreshResultsAndDashboard)),
      uploadWorker_(std::make_shared<TRefreshWorker>([](const std::string& file) {
          QueueResultsUpdate(file);
          return true;
      })) {
    TStationHooks hooks;
    // competition -> results, weigh-in, online, start-up code
    hooks.RefreshResultsAndDashboard = RefreshOn(refreshWorker_);
    hooks.FillReportFragments = [](const std::string& file, TCompRec& record) {
        RebuildResultsFragments(file, record);
    };
    hooks.ResultsMenu = ResultsMenu;
    hooks.WeighStationPage = CurrentWeighStationPage;
    hooks.ListTournaments = ListMyTournaments;
    hooks.FinalSlaveSend = FinalSendToMaster;
    hooks.SelectionChanged = RecordSelectionIn(ReopenStatePath(paths.SettingsFile()));
    // weigh-in -> online
    hooks.WriteUploadFile = QueueOn(uploadWorker_);
    // web -> start-up code
    hooks.FinishUploadFiles = FinishOn(uploadWorker_);
    // setup page -> start-up code, devices
    hooks.RestartServices = std::move(restartServices);
    hooks.Printers = ListPrinters;
    hooks.SerialPorts = [] { return ListSerialPorts(); };
    InstallStationHooks(std::move(hooks));
}

TStationWiring::~TStationWiring() {
    InstallStationHooks({});
}

} // namespace ws
