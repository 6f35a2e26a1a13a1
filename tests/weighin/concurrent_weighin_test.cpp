/*
 * Drives the running web server with four raw HTTP clients at once, each connecting from its own
 * loopback address and posting fifty identical weigh-ins of one fish at 1.25. Clients 0 and 2
 * weigh for team 1 and clients 1 and 3 for team 2, so two concurrent connections update each
 * team's totals. Each thread sorts its answers into three shared atomic counters. Those counters
 * and the database are checked only after every thread has joined and the server has stopped. A
 * lost or duplicated row, or a lost update to a team total, shows up as a count other than the
 * expected one.
 */
#include "app/station_wiring.h"
#include "testkit/raw_client.h"
#include "testkit/web_station.h"
#include "weighin_fixture.h"

#include "devices/print_receipt_thread.h"
#include "support/translate.h"
#include "web/web_application.h"

#include <atomic>
#include <thread>

namespace ws {
namespace {

using testkit::Has;
using testkit::WeighInTest;

using testkit::TRawClient;
using testkit::TRawResponse;

// Together with WeighInsPerClient this fixes the expected totals: 4 × 50 = 200 weigh-ins, and 2 ×
// 50 = 100 for each team.
constexpr int Clients = 4;
constexpr int WeighInsPerClient = 50;

// Content-Length is computed from the body actually built, so the server reads exactly this form
// and the next request on the same connection starts cleanly after it.
std::string WeighInRequest(long long team) {
    std::string body = "scaleteam=" + std::to_string(team) +
                       "&scalespecies=1&scalefish=1&scaledead=0&scaleshort=0&scalelength=0"
                       "&scaleweight=1.25&scalelate=0&scaletourbonus=0";
    return "POST /addweight HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: http://127.0.0.1\r\n"
           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Four devices post at once, two of them for each team, so the team totals of one team are
// written by concurrent transactions.
TEST_F(WeighInTest, ManyDevicesWeighingInAtOnceLoseNothing) {
    testkit::TempDir base;
    CreateSharedTranslators(base.Path().string());
    // Any device may weigh here (pairing off): the devices' pairing is tested in tests/web.
    UseSettings([](TSettings& s) {
        s.MANYDEVICES = true;
        s.PAIRDEVICES = false;
    });
    TStationWiring wiring(*StationPaths());
    auto web = testkit::StartWebServer({.CompFile = comp.File()});
    ASSERT_TRUE(web);

    std::atomic<int> pages{0}, databaseErrors{0}, otherAnswers{0};
    std::vector<std::thread> devices;
    // Each device gets its own source address, so the server sees four separate remote devices
    // rather than one.
    const char* addresses[Clients] = {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"};
    for (int client = 0; client < Clients; ++client)
        devices.emplace_back([&, client] {
            TRawClient connection(web->BoundPort(), addresses[client]);
            for (int i = 0; i < WeighInsPerClient; ++i) {
                // client % 2 + 1 maps clients 0, 1, 2, 3 to teams 1, 2, 1, 2. A failed send ends
                // that client's loop early, and the missing answers then show as pages below 200.
                if (!connection.Send(WeighInRequest(client % 2 + 1))) break;
                // The long timeout lets a request wait behind the other devices' transactions
                // without being counted as a failure.
                TRawResponse answer = connection.Read(false, std::chrono::seconds(120));
                // The SQL error text is tested before the page check, so an error page that also
                // carries the form is never counted as a stored weigh-in.
                if (Has(answer.Body, "ERROR With SQL"))
                    ++databaseErrors;
                else if (answer.StatusCode == 200 && Has(answer.Body, "action=\"addweight\""))
                    ++pages;
                else
                    ++otherAnswers;
            }
        });
    for (auto& device : devices)
        device.join();
    // The server is stopped and the translators are freed before any assertion, so the database is
    // read only after every request has finished.
    web.reset();
    FreeSharedTranslators();

    EXPECT_EQ(pages.load(), Clients * WeighInsPerClient);
    EXPECT_EQ(databaseErrors.load(), 0);
    EXPECT_EQ(otherAnswers.load(), 0);
    EXPECT_EQ(Count(), "200");
    // 200 distinct ids next to a count of 200 rows shows that no two concurrent inserts shared an
    // id.
    EXPECT_EQ(comp.Value("SELECT COUNT(DISTINCT W_ID) FROM WEIGHIN"), "200");
    for (const char* team : {"1", "2"}) {
        EXPECT_EQ(Count(std::string("W_TEAM_LINK = ") + team), "100");
        EXPECT_EQ(comp.Value(std::string("SELECT T_FISH FROM TEAM WHERE T_ID = ") + team), "100");
        // 100 fish at 1.25 each gives 125. The points equal the fish count, 100.
        EXPECT_EQ(comp.Value(std::string("SELECT T_WEIGHT FROM TEAM WHERE T_ID = ") + team), "125");
        EXPECT_EQ(comp.Value(std::string("SELECT T_TOTALPOINTS FROM TEAM WHERE T_ID = ") + team),
                  "100");
    }
}

} // namespace
} // namespace ws
