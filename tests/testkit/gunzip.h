#pragma once
// Decompresses a gzip body as a browser would, to compare it with the plain answer.
#include <string>

namespace ws::testkit {

// The bytes inside data; "<broken gzip>" when data is no complete gzip stream.
std::string Gunzip(const std::string& data);

} // namespace ws::testkit
