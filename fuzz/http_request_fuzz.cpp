// The request fuzzer: each input runs through the request reader and the writers behind it
// (http_request_input.cpp); a broken promise aborts, so the fuzzer keeps the input.
#include "http_request_input.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

// A private upload directory for this process, empty between inputs.
const std::string& UploadDir() {
    static const std::string dir = [] {
        char path[] = "/tmp/ws-fuzz-XXXXXX";
        if (::mkdtemp(path) == nullptr) std::abort();
        return std::string(path) + "/";
    }();
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto result = ws::fuzz::RunRequestInput(input, UploadDir());
    if (!result.Broken.empty()) {
        std::fprintf(stderr, "broken: %s\n", result.Broken.c_str());
        std::abort();
    }
    return 0;
}
