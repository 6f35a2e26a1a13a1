#pragma once
// Every call a lower layer makes into a higher one, in one record. The start-up code fills it
// once (src/app/station_wiring.cpp) and nothing else installs a hook; until then, and in tests
// that leave a hook empty, each caller takes the fallback written beside the hook.
#include "competition/comp_rec.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ws {

struct TStationHooks {
    // Called by the competition layer.

    // Rebuilds the results and dashboard of file after its data changed: the station runs
    // results/refresh.cpp's function of the same name on its refresh worker (results layer).
    // Fallback: nothing is rebuilt.
    std::function<void(const std::string& file)> RefreshResultsAndDashboard;
    // The report fragments of file filled into its record (results layer). Fallback: none.
    std::function<void(const std::string& file, TCompRec& record)> FillReportFragments;
    // The results menu with every link prefixed (results layer). Fallback: empty.
    std::function<std::string(const std::string& linkPrefix)> ResultsMenu;
    // The weigh station page shown after selecting a competition (weigh-in layer).
    // Fallback: the competition information.
    std::function<std::string()> WeighStationPage;
    // The user's tournaments at the online service for a session and program version (online
    // layer). Fallback: none listed.
    std::function<std::string(const std::string& session, const std::string& version)>
        ListTournaments;
    // The final send of a slave's weigh-ins to the master with the user's session (online
    // layer); the weigh-ins are read before it returns. Fallback: nothing.
    // Returns what the finalise page says about it (HTML).
    std::function<std::string(const std::string& file, const std::string& session)> FinalSlaveSend;
    // The selected competition changed (empty: none is selected), so the station can open it
    // again after a restart (start-up code). Fallback: nothing.
    std::function<void(const std::string& file)> SelectionChanged;

    // Called by the weigh-in layer.

    // After a weigh-in: the competition owes its results archive for the online service
    // (online layer). The station only marks it here; the upload scan writes it, so a burst of
    // weigh-ins writes it once and the answer waits for none. Fallback: nothing is written.
    std::function<void(const std::string& file)> WriteUploadFile;
    // The address of a team's page on the published site (online layer), for the QR code on a
    // receipt. Fallback, or empty while nothing is published: the station's own team page.
    std::function<std::string(long long teamId)> PublishedTeamPage;

    // Called by the web layer.

    // When the web server stops, before its last upload scan: every owed upload file is
    // written. Fallback: nothing is written.
    std::function<void()> FinishUploadFiles;

    // Returns at once: the restart runs on another thread, after this request is answered.
    // Fallback: the saved settings wait for the next start.
    std::function<void()> RestartServices;
    // The printers and serial ports offered (devices layer). Fallback: none offered.
    std::function<std::vector<std::string>()> Printers;
    std::function<std::vector<std::string>()> SerialPorts;
};

// Replaces every hook at once; an empty record takes them all away.
void InstallStationHooks(TStationHooks hooks);
// The installed hooks; a caller keeps its copy for the call it makes.
std::shared_ptr<const TStationHooks> StationHooks();

} // namespace ws
