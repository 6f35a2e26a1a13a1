#include "support/ini_file.h"

#include "support/file_utils.h"
#include "support/text_utils.h"

#include <algorithm>
#include <charconv>
#include <sstream>

namespace ws {

TIniFile::TIniFile(std::string path) : path_(std::move(path)) {
    std::string content;
    if (!ReadFileText(path_, content)) return;
    std::istringstream lines(content);
    std::string line, section;
    while (std::getline(lines, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            section = Trim(line.substr(1, line.size() - 2));
            NoteSection(section);
            continue;
        }
        auto equals = line.find('=');
        if (equals == std::string::npos) continue;
        WriteString(section, Trim(line.substr(0, equals)), line.substr(equals + 1));
    }
}

const TIniFile::Entry* TIniFile::Find(const std::string& section, const std::string& key) const {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return SameText(e.Section, section) && SameText(e.Key, key);
    });
    return it == entries_.end() ? nullptr : &*it;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& fallback) const {
    const Entry* entry = Find(section, key);
    return entry ? entry->Value : fallback;
}

long long TIniFile::ReadInteger(const std::string& section, const std::string& key,
                                long long fallback) const {
    std::string text = Trim(ReadString(section, key, ""));
    long long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return fallback;
    return value;
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key, bool fallback) const {
    const Entry* entry = Find(section, key);
    return entry ? Trim(entry->Value) == "1" : fallback;
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
    if (auto* entry = const_cast<Entry*>(Find(section, key))) {
        entry->Value = value;
        return;
    }
    NoteSection(section);
    entries_.push_back({section, key, value});
}

void TIniFile::NoteSection(const std::string& section) {
    bool known = std::any_of(sectionOrder_.begin(), sectionOrder_.end(),
                             [&](const std::string& s) { return SameText(s, section); });
    if (!known) sectionOrder_.push_back(section);
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, long long value) {
    WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

bool TIniFile::Save() const {
    std::string text;
    for (const auto& section : sectionOrder_) {
        if (!text.empty()) text += "\n";
        text += "[" + section + "]\n";
        for (const auto& e : entries_)
            if (SameText(e.Section, section)) text += e.Key + "=" + e.Value + "\n";
    }
    return WriteFileText(path_, text);
}

} // namespace ws
