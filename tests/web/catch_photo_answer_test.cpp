// A catch photo served through the running station, on a real socket: the bytes arrive exactly
// as stored (no text treatment of any kind), and only while the weigh-in counts.
#include "app/station_wiring.h"
#include "competition/catch_photos.h"
#include "support/file_utils.h"
#include "support/settings.h"
#include "support/station_paths.h"
#include "testkit/competition_file.h"
#include "testkit/raw_client.h"
#include "testkit/station_dir.h"
#include "testkit/web_station.h"
#include "web/web_application.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace ws {
namespace {

using testkit::TRawClient;
using testkit::TRawResponse;

// Bytes a JPEG may hold anywhere in its data: bare LF, bare CR, CR LF, zeros and high bytes.
const std::string PhotoBytes("\xFF\xD8\xFF\xDB\x00\x43\x0A\x0D\x0A\x0E\x0D\x0A\x0A\x00"
                             "\x0D\x80\xFF\xFE line\n end\r\n\xFF\xD9",
                             32);

class CatchPhotoAnswerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testkit::EmptyStation();
        file = testkit::NewCompetitionFile(StationPaths()->Competitions());
        testkit::Exec(file, testkit::InsertSpecies(1, 1, "Carp"));
        testkit::Exec(file, testkit::InsertTeam({.Id = 1, .Name = "Sharks"}));
        testkit::Exec(file, testkit::InsertWeighIn({.Team = 1, .Weight = 2.5, .Id = 1}));
        testkit::Exec(file,
                      testkit::InsertWeighIn({.Team = 1, .Weight = 1.5, .Discard = 1, .Id = 2}));
        std::filesystem::create_directories(CatchPhotoDirectory(file));
        for (const char* id : {"1", "2"})
            for (TPhotoSize size : {TPhotoSize::Display, TPhotoSize::Thumb})
                ASSERT_TRUE(WriteFileText(CatchPhotoFile(file, id, size), PhotoBytes));
        PublishSettings(TSettings{});
        web = testkit::StartWebServer({.CompFile = file});
        ASSERT_TRUE(web);
    }
    void TearDown() override { web.reset(); }

    TRawResponse Get(const std::string& target) const {
        TRawClient client(web->BoundPort(), "127.0.0.2"); // any reader, as a venue screen
        client.Send("GET /" + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        return client.Read();
    }

    std::string file;
    TStationWiring wiring{*StationPaths()};
    std::unique_ptr<TWebServer> web;
};

TEST_F(CatchPhotoAnswerTest, ThePhotoArrivesByteForByteOnlyWhileItsWeighInCounts) {
    for (const char* target : {"catchphoto?wid=1", "catchphoto?wid=1&size=thumb"}) {
        TRawResponse answer = Get(target);
        EXPECT_EQ(answer.StatusCode, 200) << target;
        EXPECT_EQ(answer.Header("content-type"), "image/jpeg") << target;
        EXPECT_EQ(answer.Body, PhotoBytes) << target;
    }
    struct TCase {
        const char* Target;
        const char* Why;
    } hidden[] = {
        {"catchphoto?wid=2", "discarded"},
        {"catchphoto?wid=3", "no such weigh-in"},
        {"catchphoto?wid=../1", "not an id"},
        {"catchphoto", "no id"},
    };
    for (const auto& c : hidden) {
        TRawResponse answer = Get(c.Target);
        EXPECT_EQ(answer.StatusCode, 404) << c.Why;
        EXPECT_NE(answer.Header("content-type"), "image/jpeg") << c.Why;
    }
}

} // namespace
} // namespace ws
