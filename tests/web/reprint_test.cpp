// Reprints of a receipt, on real sockets: only the station (or a weigh device) from one of its
// own pages, and one print job per weigh-in however many are asked for at once.
#include "app/station_wiring.h"
#include "devices/print_receipt_thread.h"
#include "support/settings.h"
#include "support/station_paths.h"
#include "testkit/competition_file.h"
#include "testkit/event_capture.h"
#include "testkit/raw_client.h"
#include "testkit/station_dir.h"
#include "testkit/text_checks.h"
#include "testkit/web_station.h"
#include "web/web_application.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace ws {
namespace {

using testkit::Has;
using testkit::TRawClient;
using testkit::TRawResponse;

class ReprintTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testkit::EmptyStation();
        file = testkit::NewCompetitionFile(StationPaths()->Competitions());
        testkit::Exec(file, testkit::InsertSpecies(1, 1, "Carp"));
        testkit::Exec(file, testkit::InsertTeam({.Id = 1, .Name = "Sharks"}));
        for (int i = 0; i < 3; ++i)
            testkit::Exec(file, testkit::InsertWeighIn({.Team = 1, .Weight = 2.5}));
        TSettings settings;
        settings.PRINTER = "NoSuchQueue"; // every job fails, and says so in the event log
        PublishSettings(settings);
        web = testkit::StartWebServer({.CompFile = file});
        ASSERT_TRUE(web);
        station = "127.0.0.1:" + std::to_string(web->BoundPort());
    }
    void TearDown() override {
        WaitForPrints();
        web.reset();
        PublishSettings(TSettings{});
    }
    static void WaitForPrints() {
        for (int i = 0; i < 500 && TPrintReceipt::Running() > 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::string Request(const std::string& wid, const std::string& headers) const {
        return "GET /reprint?wid=" + wid + " HTTP/1.1\r\nHost: " + station + "\r\n" + headers +
               "\r\n";
    }
    // The print jobs' lines in the event log so far.
    std::size_t PrintLines() {
        WaitForPrints();
        return events.Containing("Receipt").size();
    }

    std::string file, station;
    TStationWiring wiring{*StationPaths()};
    std::unique_ptr<TWebServer> web;
    testkit::TEventCapture events;
};

TEST_F(ReprintTest, OnlyTheStationsOwnPagesReprint) {
    const std::string own = "Referer: http://" + station + "/getweighstation\r\n";
    struct Case {
        const char* label;
        const char* from;
        std::string headers;
        bool printed;
    } cases[] = {
        {"the weigh station page's button", "127.0.0.1", own, true},
        {"an image on another site's page", "127.0.0.1", "", false},
        {"another site's page", "127.0.0.1", "Referer: http://evil.example/\r\n", false},
        {"a device without the weigh-in rights", "127.0.0.2",
         "Referer: http://127.0.0.3/getweighstation\r\n", false},
    };
    int wid = 0;
    for (const auto& c : cases) {
        std::size_t before = PrintLines();
        TRawClient client(web->BoundPort(), c.from);
        client.Send(Request(std::to_string(++wid), c.headers));
        TRawResponse answer = client.Read();
        EXPECT_EQ(Has(answer.Body, "id=\"currenttime\""), !c.printed) << c.label;
        EXPECT_EQ(PrintLines() > before, c.printed) << c.label << "\n" << events.All();
    }
}

TEST_F(ReprintTest, APipelinedBurstPrintsEachWeighInOnce) {
    const std::string own = "Referer: http://" + station + "/getweighstation\r\n";
    auto burst = [&](const std::string& wid, int count) {
        TRawClient client(web->BoundPort());
        std::string requests;
        for (int i = 0; i < count; ++i)
            requests += Request(wid, own);
        client.Send(requests);
        for (int i = 0; i < count; ++i)
            EXPECT_TRUE(client.Read().Complete) << wid << " answer " << i;
    };
    burst("1", 1);
    std::size_t oneJob = PrintLines();
    ASSERT_GE(oneJob, 1U) << events.All();
    burst("1", 200);
    EXPECT_EQ(PrintLines(), oneJob) << "no second job for the same weigh-in at once";
    burst("2", 200);
    EXPECT_EQ(PrintLines(), 2 * oneJob) << "another weigh-in prints once";
}

} // namespace
} // namespace ws
