#include "app/station_wiring.h"

#include "competition/station_hooks.h"
#include "devices/raw_printer.h"
#include "devices/serial_port.h"
#include "online/online_service.h"
#include "online/online_station.h"
#include "online/publish_target.h"
#include "online/site_publisher.h"
#include "online/site_team_links.h"
#include "results/limits.h"
#include "results/refresh.h"
#include "results/refresh_worker.h"
#include "results/results_fragments.h"
#include "support/event_log.h"
#include "support/reopen_state.h"
#include "weighin/routes.h"

#include <mutex>

namespace ws {

// The running publisher, if any: a refresh takes a copy of the pointer and tells it without
// holding the lock, so stopping a publisher never waits for a refresh or the other way round.
struct TPublisherSlot {
    std::mutex Mutex;
    std::shared_ptr<TSitePublisher> Publisher;

    std::shared_ptr<TSitePublisher> Get() {
        std::lock_guard lock(Mutex);
        return Publisher;
    }
    void Notify() {
        if (auto publisher = Get()) publisher->Notify();
    }
    // The old publisher is stopped outside the lock.
    std::shared_ptr<TSitePublisher> Replace(std::shared_ptr<TSitePublisher> next) {
        std::lock_guard lock(Mutex);
        Publisher.swap(next);
        return next;
    }
};

namespace {

// A change waits (boundedly) for the merged refresh that includes it, so the page answering
// it shows the new results.
std::function<void(const std::string&)> RefreshOn(std::shared_ptr<TRefreshWorker> worker) {
    return [worker = std::move(worker)](const std::string& file) {
        worker->WaitFor(worker->Request(file), results_limits::RefreshAnswerWait);
    };
}

std::function<void(const std::string&)> RecordSelectionIn(const std::string& statePath) {
    return [statePath](const std::string& file) {
        if (!SaveSelectedCompetition(statePath, file))
            LogEvent(TEventLevel::Warning,
                     "Cannot record the selected competition in " + statePath);
    };
}

// Where the published site keeps a team's page: the target's own object address, which is what
// readers open when the bucket or folder is served as the site. Empty while nothing is
// published or the target cannot be resolved.
std::string PublishedTeamPage(long long teamId) {
    TPublishSettings publish = PublishSettingsFrom(*Settings());
    if (!publish.On) return "";
    TValueOr<TPublishTarget> target = ResolvePublishTarget(publish);
    return target ? target->ObjectBase + EncodeObjectKey(TeamPageKey(teamId)) : "";
}

} // namespace

TStationWiring::TStationWiring(const TStationPaths& paths, std::function<void()> restartServices)
    : paths_(paths), publisher_(std::make_shared<TPublisherSlot>()),
      refreshWorker_(std::make_shared<TRefreshWorker>([slot = publisher_](const std::string& file) {
          bool done = RefreshResultsAndDashboard(file);
          if (done) slot->Notify();
          return done;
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
    // A newly selected competition is published without waiting for its first weigh-in.
    hooks.SelectionChanged = [record = RecordSelectionIn(ReopenStatePath(paths.SettingsFile())),
                              slot = publisher_](const std::string& file) {
        record(file);
        slot->Notify();
    };
    // weigh-in -> online
    // The archive itself is written by the upload scan, or here when the station stops.
    hooks.WriteUploadFile = NoteResultsUpdateOwed;
    hooks.PublishedTeamPage = PublishedTeamPage;
    // web -> start-up code
    hooks.FinishUploadFiles = [] { WriteOwedResultsUpdates(); };
    // setup page -> start-up code, devices
    hooks.RestartServices = std::move(restartServices);
    hooks.Printers = ListPrinters;
    hooks.SerialPorts = [] { return ListSerialPorts(); };
    InstallStationHooks(std::move(hooks));
}

TStationWiring::~TStationWiring() {
    InstallStationHooks({});
    StopPublisher();
}

void TStationWiring::StartPublisher(const TSettings& settings) {
    StopPublisher();
    TPublishSettings publish = PublishSettingsFrom(settings);
    if (!publish.On) return;
    auto publisher = std::make_shared<TSitePublisher>(publish, paths_.Base + PublishedHashesFile,
                                                      StationSiteParts());
    // What changed while the station was stopped goes out at once.
    publisher->Notify();
    (void)publisher_->Replace(std::move(publisher));
}

void TStationWiring::StopPublisher() {
    (void)publisher_->Replace(nullptr);
}

} // namespace ws
