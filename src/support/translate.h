#pragma once
// Page translation: every phrase between "<tl>" and "</tl>" is replaced by its translation into
// the reader's language. One translator serves one directory of "<LANGUAGE>.lang" files holding
// "phrase=translation" lines. Unknown phrases are learned with an empty translation, so the files
// collect every phrase the station shows.
#include "support/result.h"
#include "support/snapshot.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

namespace ws {

inline constexpr std::string_view EqualInPhraseText = "Do not use an equal(=) in phrases";

class TcvxTranslate {
  public:
    // Creates the directory when missing and loads every "*.lang" file in it. The files of
    // shippedDirectory (the station's own captions) then fill in phrases that the directory's
    // files leave without a translation; a translation already there always stays.
    explicit TcvxTranslate(const std::string& directory, const std::string& shippedDirectory = {});
    // Saves what changed.
    ~TcvxTranslate();
    TcvxTranslate(const TcvxTranslate&) = delete;
    TcvxTranslate& operator=(const TcvxTranslate&) = delete;

    // Never waits: when the translator is busy the phrase comes back untranslated.
    std::string Translate(std::string_view phrase, std::string_view language);
    // As Translate, but empty when the translator was busy (the phrase was neither looked up nor
    // learned).
    std::optional<std::string> TryTranslate(std::string_view phrase, std::string_view language);
    // Replaces every marked phrase and drops the markers.
    std::string TranslateText(std::string_view text, std::string_view language);
    // Replaces every marked phrase and keeps the markers, for a second pass.
    std::string TranslateMarked(std::string_view text, std::string_view language);

    // The language's number; an unknown name gets a new, empty language. -1 for a name that is
    // not a plain name: it never becomes a language (nor a file).
    int LanguageIndex(std::string_view language);
    // Phrases left untranslated so far because the translator was busy: a page built while
    // this count moved may hold such phrases.
    std::uint64_t BusySkips() const { return busySkips_; }
    // Rises whenever a translation changes (files re-read, a translation edited).
    std::uint64_t Generation() const { return generation_; }
    // Fills names with the language names, sorted without regard to case; returns the count.
    int LanguageNames(std::vector<std::string>& names);
    // True when the language is loaded or learned (name without regard to case). Never waits
    // for a refresh or save in progress.
    bool HasLanguage(std::string_view language) const;
    // A new language whose file lists the phrases of seedLanguage with empty translations,
    // written at once. False for a name that is not plain or when the file cannot be written;
    // true without change when the language exists.
    bool AddLanguage(std::string_view language, std::string_view seedLanguage);

    // Loads language files that appeared since, re-reads files changed on disk (hand edits win,
    // learned phrases survive), then saves.
    void Refresh();
    // Writes every changed language; a failed write stays pending for the next save.
    void SaveChanged();

    // Editing support: a copy of a language's lines in sort order.
    std::vector<std::string> Lines(std::string_view language);
    // Replaces the translation of a known phrase; false when the phrase is not in the list.
    bool SetTranslation(std::string_view language, std::string_view phrase,
                        std::string_view translation);
    // Writes one language now, whether changed or not.
    TResult SaveLanguage(std::string_view language);

    const std::string& Directory() const { return directory_; }

  private:
    struct TLanguage;

    TLanguage* FindLanguage(std::string_view upperName) const;
    // Null for a name that is not plain.
    TLanguage* LanguageLocked(std::string_view language);
    std::optional<std::string> LookUp(std::string_view phrase, std::string_view upperLanguage);
    std::string Walk(std::string_view text, std::string_view language, bool keepMarkers);
    // Only files of languages not known yet when onlyNew is set.
    void LoadDirectory(bool onlyNew);
    void FillFromShipped(const std::string& shippedDirectory);
    void PublishNames();
    void RefreshLanguage(TLanguage& language);
    TResult WriteLanguage(TLanguage& language);

    std::string directory_;
    // Lookups share the lock and only try it; writers hold it exclusively.
    mutable std::shared_mutex lock_;
    std::atomic<std::uint64_t> busySkips_{0};
    std::atomic<std::uint64_t> generation_{0};
    std::vector<std::unique_ptr<TLanguage>> languages_;
    // The language names, replaced whole whenever one is added, so a request can check its
    // language while the translator's lock is held for a save.
    TSnapshot<std::vector<std::string>> names_;
};

// The two translators every page uses: reader languages in "lang" (with the captions the
// station ships in "html/lang"), competition term sets in "lingo". Created once at start-up
// below the given base directory, freed at shutdown.
void CreateSharedTranslators(const std::string& baseDirectory);
void FreeSharedTranslators();
// Null before CreateSharedTranslators and after FreeSharedTranslators; a translator freed
// meanwhile lives on until its last holder lets go.
std::shared_ptr<TcvxTranslate> LanguageTranslator();
std::shared_ptr<TcvxTranslate> TermSetTranslator();
// Both shared translators read their files again (languages added or edited meanwhile).
void ReloadSharedTranslators();

} // namespace ws
