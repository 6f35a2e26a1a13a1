#pragma once
// The translation editor "editlang" and its post "updatelanguagemaintenance". Both open their
// own translator over the "lang" directory for the one request; after a successful update the
// router refreshes the shared language translator so the next page shows the change.
#include "support/result.h"

#include <string>
#include <vector>

namespace ws {

inline constexpr const char* DefaultReaderLanguage = "ENGLISH_ZA";
inline constexpr const char* UpdateFailedText = "Update failed !!";

struct TLanguagePageRequest {
    std::string LangDirectory;
    // "name=value" items: the query string's items, and the posted form fields as the body
    // holds them (form-encoded; they are decoded here).
    std::vector<std::string> Query;
    std::vector<std::string> Posted;
    std::string ReaderLanguage; // empty means DefaultReaderLanguage
};

// Fails when "language" is not a whole number naming one of the languages.
TResult EditLanguagePage(const TLanguagePageRequest& request, std::string& page);

// Applies posted translations (fields named LANGUAGE~phrase) to one language file.
class TUpdateLanguagePost {
  public:
    explicit TUpdateLanguagePost(std::vector<std::string> fields);
    // Empty values keep the old translation; unknown phrases are ignored.
    TResult Apply(const std::string& langDirectory);

  private:
    std::vector<std::string> fields_;
};

// Applies the post and shows the editor again, or answers UpdateFailedText.
std::string UpdateLanguageMaintenance(const TLanguagePageRequest& request);

} // namespace ws
