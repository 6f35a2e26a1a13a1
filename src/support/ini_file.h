#pragma once
// A plain ini file: sections of key=value lines, keys and sections matched without regard to
// case. Writes keep the other sections and keys as they were.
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

    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, long long value);
    void WriteBool(const std::string& section, const std::string& key, bool value);
    // Writes the file; false when it cannot be written.
    [[nodiscard]] bool Save() const;

    const std::string& Path() const { return path_; }

  private:
    struct Entry {
        std::string Section, Key, Value;
    };
    const Entry* Find(const std::string& section, const std::string& key) const;
    void NoteSection(const std::string& section);

    std::string path_;
    std::vector<std::string> sectionOrder_;
    std::vector<Entry> entries_;
};

} // namespace ws
