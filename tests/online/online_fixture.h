#pragma once
// A station directory with the stand-in online service running over HTTPS, the settings
// pointing at it (ONLINEURL, ONLINECAFILE) and the online hooks installed.
#include "competition/current_competition.h"
#include "competition/station_hooks.h"
#include "db/engine.h"
#include "online/online_pages.h"
#include "online/online_service.h"
#include "online/online_station.h"
#include "online/upload_queue.h"
#include "support/program_state.h"
#include "support/settings.h"
#include "support/station_paths.h"
#include "testkit/competition_file.h"
#include "testkit/standin_service.h"
#include "testkit/station_dir.h"
#include "testkit/temp_dir.h"
#include "testkit/text_checks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace ws::testkit {

class OnlineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The engine keeps its lock directory for the life of the process: the binary's station
        // holds it, not the first test's directory, which goes when that test ends.
        TResult engine =
            InitDatabaseEngine(TStationPaths::At(Station().Path().string()).DatabaseLocks());
        ASSERT_TRUE(engine) << engine.Message;
        SetStationPaths(TStationPaths::At(dir.Path().string()));
        for (const char* name : {"competitions", "backup", "tmp", "lingo", "html"})
            std::filesystem::create_directories(StationPaths()->Dir(name));
        PublishCurrentCompetition(TCurrentCompetition{"", CompDefaults()});
        UseSettings([](TSettings&) {});
        // What the station wires for the online layer.
        InstallStationHooks({.ListTournaments = ListMyTournaments,
                             .FinalSlaveSend = FinalSendToMaster,
                             .WriteUploadFile = QueueResultsUpdate});
    }
    void TearDown() override {
        (void)WaitForUploads(std::chrono::seconds(30));
        InstallStationHooks({});
        PublishCurrentCompetition(TCurrentCompetition{"", CompDefaults()});
        PublishSettings(TSettings{});
        SetOnlineConnected(false);
    }

    // The settings pointing at the stand-in, changed by edit.
    void UseSettings(const std::function<void(TSettings&)>& edit) {
        TSettings settings;
        settings.ONLINEURL = service.BaseUrl();
        settings.ONLINECAFILE = service.CaFile();
        edit(settings);
        PublishSettings(settings);
    }
    void EditContent(const std::function<void(StandinService::Content&)>& edit) {
        auto content = service.Get();
        edit(content);
        service.Set(content);
    }

    std::string NewCompetition(const std::string& tourLink = "77") {
        std::string file = NewCompetitionFile(StationPaths()->Competitions());
        Run(file, "UPDATE COMPETITION SET C_NAME='Local Cup', C_DATE='2026-03-07', "
                  "C_VENUE='Vaal', C_TOURNAMENT_LINK=" +
                      tourLink);
        return file;
    }
    void Run(const std::string& file, const std::string& sql) { Exec(file, sql); }
    std::string Value(const std::string& file, const std::string& sql) {
        return testkit::Value(file, sql);
    }
    // Runs one of the online pages as the router would, for the station itself.
    std::string Call(const std::string& name, TPageRequest request, TPageResponse& response) {
        request.Document = name;
        request.IsLocal = true;
        for (const auto& route : OnlinePageRoutes())
            if (route.Name == name) return route.Handler(request, response);
        ADD_FAILURE() << "no route " << name;
        return "";
    }
    std::string Call(const std::string& name, TPageRequest request) {
        TPageResponse response;
        return Call(name, std::move(request), response);
    }

    TempDir dir;
    TempDir serviceDir;
    StandinService service{serviceDir.Path().string()};
};

} // namespace ws::testkit
