/*
 * Wraps a uniquely named directory under the system temp directory that is removed recursively on
 * destruction. File, Write and Read resolve names relative to it, and File and Write create
 * missing parent directories first.
 */
#include "testkit/temp_dir.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <stdlib.h>

namespace ws::testkit {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "wstest-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so pattern becomes the created path; on failure the
    // constructor throws instead of keeping an unusable path.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::File(const std::string& relative) const {
    auto full = path_ / relative;
    std::filesystem::create_directories(full.parent_path());
    return full.string();
}

void TempDir::Write(const std::string& relative, const std::string& content) const {
    std::ofstream(File(relative), std::ios::binary) << content;
}

std::string TempDir::Read(const std::string& relative) const {
    std::ifstream in(path_ / relative, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace ws::testkit
