#pragma once
// One input of the request fuzzer, run through the request reader the connections use and the
// writers behind it, checking what each promises. Shared by the fuzz target and the test that
// replays the corpus, so both check the same things.
#include <string>
#include <string_view>

namespace ws::fuzz {

struct TRequestInputResult {
    int RequestsRead = 0; // requests read whole (status Ok)
    std::string Broken;   // the first promise that did not hold; empty when all held
};

// input: one control byte (bit 7: the requests may keep files; bits 0-6: the piece size the
// memory source hands out is 1 + 3 * that number), then the bytes of one kept-alive connection.
// uploadDir: an empty directory with a trailing delimiter, empty again on return.
TRequestInputResult RunRequestInput(std::string_view input, const std::string& uploadDir);

} // namespace ws::fuzz
