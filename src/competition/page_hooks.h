#pragma once
// Pieces of the competition pages that higher layers provide (results, weigh station, online
// service). Installed once at start-up; until then each seam gives the stated fallback.
#include "competition/comp_rec.h"

#include <functional>
#include <string>

namespace ws {

struct TCompetitionPageHooks {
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
    std::function<void(const std::string& file, const std::string& session)> FinalSlaveSend;
    // Lets go of any attachment the station keeps to file before it is moved into the backup
    // directory (the station's database holder). Fallback: nothing.
    std::function<void(const std::string& file)> ReleaseDatabase;
    // After selecting: both translation tables reloaded (the station). Fallback: nothing.
    std::function<void()> ReloadTranslations;
    // The selected competition changed (empty: none is selected), so the station can open it
    // again after a restart. Fallback: nothing.
    std::function<void(const std::string& file)> SelectionChanged;
};

void SetCompetitionPageHooks(TCompetitionPageHooks hooks);
TCompetitionPageHooks CompetitionPageHooks();

} // namespace ws
