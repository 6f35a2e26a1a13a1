// The status lines a master station with its venue-network service prints when it starts: one
// well-formed URL per address in the venue-network line, and the local web server's line in its
// own form.
#include "station_process.h"
#include "testkit/temp_dir.h"
#include "testkit/text_checks.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

namespace ws {
namespace {

using testkit::FreePort;
using testkit::TStationProcess;

// Starts a master station with its venue-network service on a free port and checks two of the
// status lines it prints. LineStarting returns the first output line that begins with a prefix, or
// an empty string when none does. The venue-network line's tail is split on ", " and each piece
// must be a whole https URL with a four-part numeric address and the chosen port. The local web
// server's line must end with the station's own port.
std::string LineStarting(const std::string& output, const std::string& start) {
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(start)) return line;
    return "";
}

TEST(StatusLines, TheVenueNetworkLineHoldsOneUrlPerAddress) {
    testkit::TempDir root;
    TStationProcess station(root.Path().string() + "/master");
    const std::string lanPort = std::to_string(FreePort());
    ASSERT_TRUE(station.Start({{"MODE", "2"},
                               {"MASTERID", "111-111-111"},
                               {"LANSERVICE", "1"},
                               {"LANPASSWORD", "venue pw"},
                               {"LANPORT", lanPort}}))
        << station.Output();
    const std::string output = station.Output();

    const std::string prefix = "Venue network service URL=";
    std::string line = LineStarting(output, prefix);
    ASSERT_FALSE(line.empty()) << output;
    std::string rest = line.substr(prefix.size());
    // regex_match must match the whole piece, so the trailing slash is required and nothing may
    // follow it.
    const std::regex url("https://[0-9]{1,3}(\\.[0-9]{1,3}){3}:" + lanPort + "/");
    for (std::size_t start = 0; start <= rest.size();) {
        std::size_t end = rest.find(", ", start);
        // When end is npos, substr's count is npos and takes the rest of the line.
        std::string one = rest.substr(start, end == std::string::npos ? end : end - start);
        EXPECT_TRUE(std::regex_match(one, url)) << one;
        if (end == std::string::npos) break;
        start = end + 2;
    }

    std::string local = LineStarting(output, "Local Webserver URL=http://");
    EXPECT_TRUE(local.ends_with(":" + std::to_string(station.Port()) + "/")) << local;
}

} // namespace
} // namespace ws
