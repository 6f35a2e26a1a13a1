/*
 * Holds an ini file as its list of text lines, read once by the constructor and written back whole
 * by Save, so every line the class does not change keeps its text. Each lookup rescans the lines
 * from the top. FindKey tracks the current header while it walks, FindSection finds a header, and
 * EndOfSection finds where a new key goes. Reads return the trimmed text after a key's first "=",
 * and writes replace that line, insert one into the section or append a new section. Nothing
 * reaches the disk until Save.
 */
#include "support/ini_file.h"

#include "support/file_utils.h"
#include "support/text_utils.h"

#include <charconv>

namespace ws {
namespace {

// Blank lines count as comments, so KeyOf skips them too.
bool IsComment(std::string_view trimmed) {
    return trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#';
}

// The section name of a "[NAME]" line, or false.
bool SectionOf(const std::string& line, std::string& section) {
    std::string trimmed = Trim(line);
    // The brackets must be the first and last characters after trimming, and the name inside is
    // trimmed again: "[ Main ]" gives "Main".
    if (trimmed.size() < 2 || trimmed.front() != '[' || trimmed.back() != ']') return false;
    section = Trim(std::string_view(trimmed).substr(1, trimmed.size() - 2));
    return true;
}

// The key of a "KEY=VALUE" line, or false for comments and other lines.
bool KeyOf(const std::string& line, std::string& key) {
    std::string trimmed = Trim(line);
    if (IsComment(trimmed)) return false;
    // Only the first "=" splits, so a value may itself hold "=".
    auto equals = trimmed.find('=');
    if (equals == std::string::npos) return false;
    key = Trim(std::string_view(trimmed).substr(0, equals));
    return true;
}

} // namespace

TIniFile::TIniFile(std::string path) : path_(std::move(path)) {
    std::string content;
    // An unreadable file leaves no lines: every read gives its fallback, and the first write
    // starts a new section.
    if (!ReadFileText(path_, content)) return;
    // One CR LF anywhere in the file makes Save end every line with CR LF.
    if (content.find("\r\n") != std::string::npos) lineEnd_ = "\r\n";
    std::size_t start = 0;
    while (start < content.size()) {
        auto end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        std::string line = content.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines_.push_back(std::move(line));
        // A final line end adds no empty last line: for "a\nb\n" the loop stops after two lines
        // with start equal to the size.
        start = end + 1;
    }
}

int TIniFile::FindSection(const std::string& section) const {
    std::string name;
    // The first matching header wins, so a new key goes into the first of two same-named sections,
    // although FindKey also sees the keys of later ones.
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (SectionOf(lines_[i], name) && SameText(name, section)) return static_cast<int>(i);
    return -1;
}

int TIniFile::FindKey(const std::string& section, const std::string& key) const {
    // Keys before the first section header belong to the section without a name.
    std::string current, name;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (SectionOf(lines_[i], name)) {
            current = name;
            continue;
        }
        // A repeated key is found at its first line only.
        if (SameText(current, section) && KeyOf(lines_[i], name) && SameText(name, key))
            return static_cast<int>(i);
    }
    return -1;
}

std::size_t TIniFile::EndOfSection(int header) const {
    // Example: a header at 3, keys at 4 and 5, a blank line at 6, a comment at 7 and the next
    // header at 8 give 6. The new key follows the last key, not the blank or the comment. A
    // section without keys gives the line after its header.
    std::size_t end = static_cast<std::size_t>(header) + 1;
    std::string name;
    for (std::size_t i = end; i < lines_.size() && !SectionOf(lines_[i], name); ++i)
        if (KeyOf(lines_[i], name)) end = i + 1;
    return end;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& fallback) const {
    int line = FindKey(section, key);
    if (line < 0) return fallback;
    const std::string& text = lines_[static_cast<std::size_t>(line)];
    // FindKey matched this line through KeyOf, so it holds a "=". The value is all text after the
    // first one, trimmed.
    return Trim(std::string_view(text).substr(text.find('=') + 1));
}

long long TIniFile::ReadInteger(const std::string& section, const std::string& key,
                                long long fallback) const {
    std::string text = ReadString(section, key, "");
    long long value = 0;
    // from_chars takes no "+" sign and must read the whole text, so "12abc", "+5" or an
    // overflowing number give the fallback.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return fallback;
    return value;
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key, bool fallback) const {
    // Needed because the empty fallback below would read a missing key as false. Any present value
    // but "1", such as "true", reads false.
    if (FindKey(section, key) < 0) return fallback;
    return ReadString(section, key, "") == "1";
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
    // A line break in a value would become a line of its own.
    std::string clean = RemoveControlChars(value);
    int line = FindKey(section, key);
    if (line >= 0) {
        std::string& text = lines_[static_cast<std::size_t>(line)];
        // The key keeps its spelling and indentation.
        text = text.substr(0, text.find('=') + 1) + clean;
        return;
    }
    int header = FindSection(section);
    if (header < 0) {
        // A blank line separates the new section from a non-blank last line. An empty file gets
        // none.
        if (!lines_.empty() && !Trim(lines_.back()).empty()) lines_.emplace_back();
        lines_.push_back("[" + section + "]");
        lines_.push_back(key + "=" + clean);
        return;
    }
    // Inserted inside the section, so the next FindKey finds it there.
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(EndOfSection(header)),
                  key + "=" + clean);
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, long long value) {
    WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

TResult TIniFile::Save() const {
    std::string text;
    // Every line, the last one included, gets the line end, so the written file always ends with
    // one.
    for (const auto& line : lines_)
        text += line + lineEnd_;
    return WriteFileText(path_, text);
}

} // namespace ws
