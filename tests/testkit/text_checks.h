#pragma once
// Small checks on page texts shared by the test binaries.
#include <string>

namespace ws::testkit {

inline bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

} // namespace ws::testkit
