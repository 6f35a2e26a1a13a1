#pragma once
// A plain ini file: sections of key=value lines, keys and sections matched without regard to
// case, values trimmed on reading. Writing a key changes its own line only: comments (";" or
// "#"), blank lines and the other sections and keys stay as they were.
#include "support/result.h"

#include <string>
#include <vector>

namespace ws {

class TIniFile {
  public:
    explicit TIniFile(std::string path);

    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& fallback) const;
    long long ReadInteger(const std::string& section, const std::string& key,
                          long long fallback) const;
    // "1" reads as true; a missing key gives the fallback.
    bool ReadBool(const std::string& section, const std::string& key, bool fallback) const;
    bool KeyExists(const std::string& section, const std::string& key) const {
        return FindKey(section, key) >= 0;
    }

    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, long long value);
    void WriteBool(const std::string& section, const std::string& key, bool value);
    // Writes the file; false when it cannot be written.
    TResult Save() const;

    const std::string& Path() const { return path_; }

  private:
    // Line number of the key's first line in the section, or -1.
    int FindKey(const std::string& section, const std::string& key) const;
    // Line number of the section's header, or -1.
    int FindSection(const std::string& section) const;
    // Where a new key of the section goes: after its last key line.
    std::size_t EndOfSection(int header) const;

    std::string path_;
    std::vector<std::string> lines_; // the file as it was read, line ends removed
    std::string lineEnd_ = "\n";     // the file's own line end, kept when it is written
};

} // namespace ws
