#pragma once
// Readable names for the codes of the language files ("ENGLISH_ZA" reads "English (South
// Africa)"), so the language selector needs no extra phrase inside the files to translate.
#include <string>
#include <string_view>

namespace ws {

// The readable name of a language code: a language word, optionally followed by "_" and a
// two-letter country code. An unknown code comes back as it is (not escaped).
std::string LanguageDisplayName(std::string_view code);

} // namespace ws
