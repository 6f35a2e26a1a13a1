#pragma once
// Small checks on page texts shared by the test binaries. Assertions use gmock's HasSubstr, which
// shows the text on failure; Has is for conditions inside a test (a wait, a count).
#include <gmock/gmock.h>

#include <string>

namespace ws::testkit {

inline bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

} // namespace ws::testkit

namespace ws {
// Every test reads text with these; declared once here instead of in each file.
using ::testing::HasSubstr;
using ::testing::Not;
} // namespace ws
