/*
 * Holds, for one directory, a sorted set of "phrase=translation" lines per language, together with
 * an index from each phrase to the translation on its first line in sort order. Page text passes
 * through Walk into LookUp, which only tries the shared mutex. It reads under the shared lock,
 * learns an unknown phrase under the exclusive lock, or else gives up and counts a busy skip.
 * Loading, refreshing from disk, editing and saving all hold the lock exclusively. WriteLanguage
 * writes the lines CR LF ended, through a temporary file renamed to the upper-case file name, then
 * removes stray files. A names snapshot lets HasLanguage and LanguageNames answer without the
 * lock, and a process-wide snapshot holds the two shared translators.
 */
#include "support/translate.h"

#include "support/event_log.h"
#include "support/file_utils.h"
#include "support/snapshot.h"
#include "support/text_utils.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <unordered_map>

namespace ws {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view OpenMarker = "<tl>";
constexpr std::string_view CloseMarker = "</tl>";
constexpr std::string_view LanguageExtension = ".lang";
// Only a byte order mark at the very start of a file is skipped, in SplitLines.
constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

// With is_transparent and std::equal_to<>, Index.find accepts a string_view without building a
// temporary string.
struct TTextHash {
    using is_transparent = void; // NOLINT(readability-identifier-naming): the standard's name
    std::size_t operator()(std::string_view text) const {
        return std::hash<std::string_view>{}(text);
    }
};

// A line without "=" names no phrase; it is kept in the file but never matches.
std::string_view PhraseOf(std::string_view line) {
    auto equal = line.find('=');
    return equal == std::string_view::npos ? line : line.substr(0, equal);
}

// Blanks and control characters alone count as no translation.
bool IsBlank(std::string_view text) {
    // Empty text counts as blank, so a learned line "Go=" has no translation.
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

// CR, LF and CR LF all end a line; empty lines carry nothing.
std::vector<std::string> SplitLines(std::string_view content) {
    // Example: "a\r\nb" gives "a" at end 1. The '\n' after the '\r' is then skipped, start becomes
    // 3, and "b" runs to the end.
    if (content.starts_with(Utf8Bom)) content.remove_prefix(Utf8Bom.size());
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < content.size()) {
        auto end = content.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = content.size();
        if (end > start) lines.emplace_back(content.substr(start, end - start));
        start = end + 1;
        if (end < content.size() && content[end] == '\r' && start < content.size() &&
            content[start] == '\n')
            ++start;
    }
    return lines;
}

std::optional<fs::file_time_type> ModificationTime(const std::string& path) {
    std::error_code error;
    auto time = fs::last_write_time(path, error);
    if (error) return std::nullopt;
    return time;
}

// Written beside the target and renamed over it, so a failed write never leaves half a file.
TResult ReplaceFile(const std::string& path, const std::string& content) {
    std::string temporary = path + ".tmp";
    if (TResult written = WriteFileText(temporary, content); !written) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return written;
    }
    std::error_code error;
    fs::rename(temporary, path, error);
    if (!error) return TResult::Success();
    fs::remove(temporary, error);
    return TResult::Failure(TErrorKind::File, "Cannot write " + path);
}

// A learned phrase stays marked changed and is written again at the next save.
void WriteLater(const TResult& written) {
    if (!written) LogEvent(TEventLevel::Warning, "Translation: " + written.Message);
}

} // namespace

struct TcvxTranslate::TLanguage {
    std::string Name; // upper case
    // A sorted set that drops duplicates. WriteLanguage writes it in this order.
    std::set<std::string> Lines;
    // Phrase to translation, from the first line of each phrase in sort order.
    std::unordered_map<std::string, std::string, TTextHash, std::equal_to<>> Index;
    std::optional<fs::file_time_type> FileTime; // none: exists only in memory
    // Set when memory differs from the file. Only a successful WriteLanguage clears it.
    bool Changed = false;
    std::string FilePath;                // the file this language is read from
    std::vector<std::string> StrayFiles; // loaded files not under the upper-case name

    // The index keeps the line that sorts first for a phrase, whatever the order of insertion.
    // Example: with "Go=Los" known, adding "Go=Geh" makes it the first line, so the index switches
    // to "Geh". The other way round, it stays at "Geh".
    void AddLine(std::string line) {
        auto [position, added] = Lines.insert(std::move(line));
        if (!added) return;
        std::string_view text = *position;
        auto phrase = PhraseOf(text);
        if (phrase.size() == text.size()) return;
        // An earlier line in sort order for the same phrase keeps its place in the index.
        auto first = Lines.lower_bound(std::string(phrase) + "=");
        if (first == position) Index[std::string(phrase)] = text.substr(phrase.size() + 1);
    }

    void ReplaceLines(const std::vector<std::string>& lines) {
        Lines.clear();
        Index.clear();
        for (const auto& line : lines)
            AddLine(line);
    }
};

// Files load before the shipped captions, so the captions fill only what those files leave open.
// LoadDirectory publishes no names itself, hence the PublishNames at the end.
TcvxTranslate::TcvxTranslate(const std::string& directory, const std::string& shippedDirectory)
    : directory_(IncludeTrailingDelimiter(directory)) {
    std::error_code ignored;
    fs::create_directories(directory_, ignored);
    std::unique_lock guard(lock_);
    LoadDirectory(false);
    if (!shippedDirectory.empty()) FillFromShipped(IncludeTrailingDelimiter(shippedDirectory));
    PublishNames();
}

// Takes the lock itself. Failed writes are only logged.
TcvxTranslate::~TcvxTranslate() {
    SaveChanged();
}

void TcvxTranslate::LoadDirectory(bool onlyNew) {
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::directory_iterator it(directory_, error), end; !error && it != end;
         it.increment(error)) {
        const auto& path = it->path();
        if (!it->is_regular_file() || !SameText(path.extension().string(), LanguageExtension))
            continue;
        // A name no reader or editor could choose (left by older copies from cookies).
        std::string stem = path.stem().string();
        if (!IsPlainName(stem)) continue;
        // Languages already known are skipped here. Their files are re-read through
        // RefreshLanguage instead.
        if (onlyNew && FindLanguage(UpperCase(stem))) continue;
        files.push_back(path);
    }
    // Sorting fixes the merge order. Example: "DE.lang" sorts before "de.lang", so it sets
    // FilePath and FileTime, while "de.lang" becomes a stray that is removed after the next
    // successful write.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        std::string content;
        if (!ReadFileText(file.string(), content)) continue;
        std::string name = UpperCase(file.stem().string());
        std::string ownName = name + std::string(LanguageExtension);
        TLanguage* language = FindLanguage(name);
        if (!language) {
            languages_.push_back(std::make_unique<TLanguage>());
            language = languages_.back().get();
            language->Name = name;
            language->FileTime = ModificationTime(file.string());
            language->FilePath = file.string();
        } else {
            // Two files of one language: merged, and written back as one file.
            language->Changed = true;
        }
        if (file.filename().string() != ownName) language->StrayFiles.push_back(file.string());
        for (auto& line : SplitLines(content))
            language->AddLine(std::move(line));
    }
}

// The station's own captions reach a learned file only where it has no translation, so what an
// operator typed survives every new version of the station.
void TcvxTranslate::FillFromShipped(const std::string& shippedDirectory) {
    std::error_code error;
    for (fs::directory_iterator it(shippedDirectory, error), end; !error && it != end;
         it.increment(error)) {
        const auto& path = it->path();
        if (!it->is_regular_file() || !SameText(path.extension().string(), LanguageExtension))
            continue;
        std::string content;
        if (!ReadFileText(path.string(), content)) continue;
        // LanguageLocked creates a missing language, so a shipped language without a learned file
        // appears in memory, marked changed, and is written at the next save.
        TLanguage* language = LanguageLocked(path.stem().string());
        if (!language) continue;
        for (const auto& line : SplitLines(content)) {
            std::string_view text = line;
            auto phrase = PhraseOf(text);
            if (phrase.size() == text.size() || IsBlank(text.substr(phrase.size() + 1))) continue;
            std::string prefix = std::string(phrase) + "=";
            auto first = language->Lines.lower_bound(prefix);
            auto last = first;
            bool translated = false;
            // Every line of the phrase is checked, and any non-blank one counts as translated.
            // Example: a learned "Go=" alone is replaced by the shipped "Go=Los", while "Go=Geh"
            // stays.
            for (; last != language->Lines.end() && last->starts_with(prefix); ++last)
                translated = translated || !IsBlank(std::string_view(*last).substr(prefix.size()));
            if (translated) continue;
            // Erasing all the phrase's lines leaves the shipped line first for its phrase, so
            // AddLine indexes it.
            language->Lines.erase(first, last);
            language->Index.erase(std::string(phrase));
            language->AddLine(line);
            language->Changed = true;
        }
    }
}

// An exact, linear comparison. Callers pass names that are already upper case.
TcvxTranslate::TLanguage* TcvxTranslate::FindLanguage(std::string_view upperName) const {
    for (const auto& language : languages_)
        if (language->Name == upperName) return language.get();
    return nullptr;
}

// The name becomes a file name in the directory: only plain names become languages.
TcvxTranslate::TLanguage* TcvxTranslate::LanguageLocked(std::string_view language) {
    if (!IsPlainName(language)) return nullptr;
    std::string name = UpperCase(language);
    if (TLanguage* found = FindLanguage(name)) return found;
    languages_.push_back(std::make_unique<TLanguage>());
    TLanguage& created = *languages_.back();
    created.Name = name;
    created.FilePath = directory_ + name + std::string(LanguageExtension);
    PublishNames();
    return &created;
}

void TcvxTranslate::PublishNames() {
    std::vector<std::string> names;
    for (const auto& language : languages_)
        names.push_back(language->Name);
    names_.Publish(std::move(names));
}

// An unknown plain name is created on the spot. The number is the position in load order, not in
// the sorted name list.
int TcvxTranslate::LanguageIndex(std::string_view language) {
    std::unique_lock guard(lock_);
    TLanguage* found = LanguageLocked(language);
    for (std::size_t i = 0; i < languages_.size(); ++i)
        if (languages_[i].get() == found) return static_cast<int>(i);
    return -1;
}

int TcvxTranslate::LanguageNames(std::vector<std::string>& names) {
    // Reads the snapshot without taking lock_.
    names = *names_.Get();
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return UpperCase(a) < UpperCase(b);
    });
    return static_cast<int>(names.size());
}

bool TcvxTranslate::HasLanguage(std::string_view language) const {
    auto names = names_.Get();
    return std::any_of(names->begin(), names->end(),
                       [language](const std::string& name) { return SameText(name, language); });
}

bool TcvxTranslate::AddLanguage(std::string_view language, std::string_view seedLanguage) {
    std::unique_lock guard(lock_);
    if (!IsPlainName(language)) return false;
    if (FindLanguage(UpperCase(language))) return true;
    std::vector<std::string> lines;
    // An unknown seed gives an empty language. Seed lines shrink to "phrase=", and lines sharing a
    // phrase collapse into one entry in the set.
    if (const TLanguage* seed = FindLanguage(UpperCase(seedLanguage)))
        for (const auto& line : seed->Lines)
            lines.push_back(std::string(PhraseOf(line)) + "=");
    TLanguage* created = LanguageLocked(language);
    created->ReplaceLines(lines);
    // The language is written at once, and the result is true only when that write succeeded.
    return static_cast<bool>(WriteLanguage(*created));
}

std::optional<std::string> TcvxTranslate::LookUp(std::string_view phrase,
                                                 std::string_view upperLanguage) {
    // Nothing to translate, and nothing worth a line in the file.
    if (phrase.empty()) return std::string();
    // A blank translation shows the phrase itself.
    auto shown = [phrase](std::string_view translation) {
        return std::string(IsBlank(translation) ? phrase : translation);
    };
    {
        std::shared_lock reading(lock_, std::try_to_lock);
        if (!reading) {
            ++busySkips_;
            return std::nullopt;
        }
        if (const TLanguage* language = FindLanguage(upperLanguage)) {
            auto found = language->Index.find(phrase);
            if (found != language->Index.end()) return shown(found->second);
        }
    }
    // Unknown: learn it, but only if nobody else holds the lock.
    std::unique_lock writing(lock_, std::try_to_lock);
    if (!writing) {
        ++busySkips_;
        return std::nullopt;
    }
    TLanguage* language = LanguageLocked(upperLanguage);
    // A name that is not plain returns the phrase untranslated and learns nothing.
    if (!language) return std::string(phrase);
    auto found = language->Index.find(phrase);
    if (found != language->Index.end()) return shown(found->second);
    // Example: the first "Start" asked for in a language without it adds "Start=", marks the
    // language changed and shows "Start".
    language->AddLine(std::string(phrase) + "=");
    language->Changed = true;
    return std::string(phrase);
}

std::optional<std::string> TcvxTranslate::TryTranslate(std::string_view phrase,
                                                       std::string_view language) {
    // An '=' would split the phrase at the wrong place in the file, so the fixed warning text is
    // returned without any lookup.
    if (phrase.find('=') != std::string_view::npos) return std::string(EqualInPhraseText);
    return LookUp(phrase, UpperCase(language));
}

std::string TcvxTranslate::Translate(std::string_view phrase, std::string_view language) {
    auto translation = TryTranslate(phrase, language);
    // Busy gives the phrase unchanged.
    return translation ? std::move(*translation) : std::string(phrase);
}

// Example: "a<tl>Yes</tl>b" without markers gives "a", then the translation or "Yes", then "b". An
// unclosed "a<tl>b<tl>c" gives "abc".
std::string TcvxTranslate::Walk(std::string_view text, std::string_view language,
                                bool keepMarkers) {
    std::string upperLanguage = UpperCase(language);
    std::string result;
    // The extra eighth leaves room for translations longer than their phrases.
    result.reserve(text.size() + text.size() / 8);
    std::size_t position = 0;
    while (position < text.size()) {
        auto open = text.find(OpenMarker, position);
        if (open == std::string_view::npos) break;
        result.append(text.substr(position, open - position));
        position = open + OpenMarker.size();
        auto close = text.find(CloseMarker, position);
        if (close == std::string_view::npos) {
            // No phrase can close any more: every remaining opening marker is dropped.
            result += RemoveAll(std::string(text.substr(position)), OpenMarker);
            return result;
        }
        auto phrase = text.substr(position, close - position);
        position = close + CloseMarker.size();
        if (keepMarkers) result.append(OpenMarker);
        if (phrase.find('=') != std::string_view::npos) {
            result.append(EqualInPhraseText);
        } else if (auto translation = LookUp(phrase, upperLanguage)) {
            result.append(*translation);
        } else {
            result.append(phrase);
        }
        if (keepMarkers) result.append(CloseMarker);
    }
    // The text after the last closed phrase.
    if (position < text.size()) result.append(text.substr(position));
    return result;
}

std::string TcvxTranslate::TranslateText(std::string_view text, std::string_view language) {
    return Walk(text, language, false);
}

std::string TcvxTranslate::TranslateMarked(std::string_view text, std::string_view language) {
    return Walk(text, language, true);
}

// Proceeds when the file time differs or the file is missing. A missing file leaves scratch empty,
// so every line in memory is kept and written again. A read failure leaves the language untouched.
void TcvxTranslate::RefreshLanguage(TLanguage& language) {
    auto time = ModificationTime(language.FilePath);
    if (time && language.FileTime == time) return;
    std::vector<std::string> scratch;
    if (time) {
        std::string content;
        if (!ReadFileText(language.FilePath, content)) return;
        scratch = SplitLines(content);
    }
    // Hand edits win; phrases learned since the last save are kept.
    std::set<std::string_view> filePhrases;
    // Example: the file has "Go=Los" and memory has "Go=" and "Stop=", so the result is "Go=Los"
    // and "Stop=".
    for (const auto& line : scratch)
        filePhrases.insert(PhraseOf(line));
    std::vector<std::string> learned;
    for (const auto& line : language.Lines)
        if (!filePhrases.contains(PhraseOf(line))) learned.push_back(line);
    scratch.insert(scratch.end(), learned.begin(), learned.end());
    language.ReplaceLines(scratch);
    // Set every time a re-read gets this far, even when the content is the same, and the
    // generation moves with it.
    language.Changed = true;
    ++generation_;
}

// The exclusive lock is held throughout, so page lookups meanwhile skip and count as busy.
void TcvxTranslate::Refresh() {
    std::unique_lock guard(lock_);
    std::size_t known = languages_.size();
    LoadDirectory(true);
    if (languages_.size() != known) PublishNames();
    for (auto& language : languages_)
        RefreshLanguage(*language);
    for (auto& language : languages_)
        if (language->Changed) WriteLater(WriteLanguage(*language));
}

void TcvxTranslate::SaveChanged() {
    std::unique_lock guard(lock_);
    for (auto& language : languages_)
        if (language->Changed) WriteLater(WriteLanguage(*language));
}

TResult TcvxTranslate::WriteLanguage(TLanguage& language) {
    std::string content;
    for (const auto& line : language.Lines) {
        content += line;
        content += "\r\n";
    }
    // Always the upper-case name, whatever file the language was loaded from.
    std::string path = directory_ + language.Name + std::string(LanguageExtension);
    if (TResult replaced = ReplaceFile(path, content); !replaced) return replaced;
    // Recording the written file's time makes the next RefreshLanguage skip this file.
    language.FileTime = ModificationTime(path);
    language.Changed = false;
    language.FilePath = path;
    // The language now lives under its upper-case name; the file it came from would load as a
    // second copy of it at the next start.
    std::error_code ignored;
    // Strays are removed only after the new file is in place.
    for (const auto& stray : language.StrayFiles)
        fs::remove(stray, ignored);
    language.StrayFiles.clear();
    return TResult::Success();
}

std::vector<std::string> TcvxTranslate::Lines(std::string_view language) {
    // Unlike LookUp, this waits for the shared lock.
    std::shared_lock guard(lock_);
    const TLanguage* found = FindLanguage(UpperCase(language));
    if (!found) return {};
    return {found->Lines.begin(), found->Lines.end()};
}

bool TcvxTranslate::SetTranslation(std::string_view language, std::string_view phrase,
                                   std::string_view translation) {
    std::unique_lock guard(lock_);
    // A plain but unknown name creates an empty language, and the result is then false because it
    // has no phrases.
    TLanguage* found = LanguageLocked(language);
    if (!found) return false;
    TLanguage& target = *found;
    std::string prefix = std::string(phrase) + "=";
    auto line = target.Lines.lower_bound(prefix);
    if (line == target.Lines.end() || !line->starts_with(prefix)) return false;
    // A line break would split the entry in the file.
    std::string value(translation);
    // A line break would split the entry in the file, so each CR or LF becomes a space.
    std::replace_if(
        value.begin(), value.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    target.Lines.erase(line);
    target.Lines.insert(prefix + value);
    auto first = target.Lines.lower_bound(prefix);
    // The index follows the phrase's first line in sort order, which is not always the new one.
    // Example: lines "Go=" and "Go=Los" set to "Zz" leave "Go=Los" first and indexed.
    target.Index[std::string(phrase)] = first->substr(prefix.size());
    target.Changed = true;
    ++generation_;
    return true;
}

TResult TcvxTranslate::SaveLanguage(std::string_view language) {
    std::unique_lock guard(lock_);
    // A plain but unknown name creates an empty language and writes its file.
    TLanguage* found = LanguageLocked(language);
    if (!found) return TResult::Failure(TErrorKind::File, "Not a language name");
    return WriteLanguage(*found);
}

namespace {
// Both translators are replaced together; a request keeps the pair it started with, so freeing
// them at the end never pulls a translator from under a page being built.
struct TSharedTranslators {
    std::shared_ptr<TcvxTranslate> Language;
    std::shared_ptr<TcvxTranslate> TermSet;
};
// A function-local static, initialized on the first call, and safely so even when threads race.
TSnapshot<TSharedTranslators>& Shared() {
    static TSnapshot<TSharedTranslators> translators;
    return translators;
}
} // namespace

void CreateSharedTranslators(const std::string& baseDirectory) {
    std::string base = IncludeTrailingDelimiter(baseDirectory);
    // Both translators are built before the pair is published. The term set has no shipped
    // captions.
    Shared().Publish(
        TSharedTranslators{std::make_shared<TcvxTranslate>(base + "lang", base + "html/lang"),
                           std::make_shared<TcvxTranslate>(base + "lingo")});
}

void FreeSharedTranslators() {
    // The old pair is dropped, and each translator saves its changes in its destructor once its
    // last holder lets go.
    Shared().Publish(TSharedTranslators{});
}

std::shared_ptr<TcvxTranslate> LanguageTranslator() {
    return Shared().Get()->Language;
}
std::shared_ptr<TcvxTranslate> TermSetTranslator() {
    return Shared().Get()->TermSet;
}

void ReloadSharedTranslators() {
    // Holding the pair keeps both alive while each Refresh takes its own exclusive lock in turn.
    auto shared = Shared().Get();
    if (shared->Language) shared->Language->Refresh();
    if (shared->TermSet) shared->TermSet->Refresh();
}

} // namespace ws
