#pragma once
// File helpers shared by the station's subsystems.
#include "support/result.h"

#include <cstddef>
#include <string>

namespace ws {

// True when the file exists and another process holds it open for writing.
bool FileIsLocked(const std::string& path);
// The executable's directory with a trailing delimiter, computed once.
const std::string& AppDir();
std::string IncludeTrailingDelimiter(const std::string& path);
// Whole file as bytes; empty when it cannot be read.
bool ReadFileText(const std::string& path, std::string& content);
// Replaces the file's content; the failure names the file.
TResult WriteFileText(const std::string& path, const std::string& content);
// Entries of a directory; 0 when it cannot be read.
std::size_t FilesIn(const std::string& directory);
// "yyyymmdd" of the local date now.
std::string TodayStamp();

} // namespace ws
