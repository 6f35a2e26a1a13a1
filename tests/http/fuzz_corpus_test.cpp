// The request fuzzer's corpus replayed through the request reader with the fuzz target's own
// checks, so a change that breaks one of its promises on a known input fails here first.
#include "../../fuzz/http_request_input.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace ws::http {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(FuzzCorpus, EveryInputKeepsTheReadersPromises) {
    const char* sourceDir = std::getenv("WS_SOURCE_DIR");
    ASSERT_NE(sourceDir, nullptr) << "run through ctest, or set WS_SOURCE_DIR to the checkout";
    const fs::path corpus = fs::path(sourceDir) / "fuzz/corpus/http_request";
    ASSERT_TRUE(fs::is_directory(corpus)) << corpus;
    testkit::TempDir uploads;
    int requestsRead = 0;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        SCOPED_TRACE(entry.path().filename().string());
        const auto result =
            fuzz::RunRequestInput(ReadAll(entry.path()), uploads.Path().string() + "/");
        EXPECT_EQ(result.Broken, "");
        requestsRead += result.RequestsRead;
    }
    // The replay reached the checks behind the reader, not only its refusals.
    EXPECT_GT(requestsRead, 0);
}

} // namespace
} // namespace ws::http
