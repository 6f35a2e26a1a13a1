/*
 * Turns a language file code such as "ENGLISH_ZA" into a readable name by looking up its parts in
 * two fixed tables. The code is upper-cased and split at its first "_", and each part must match a
 * table key exactly. Any miss returns the code unchanged.
 */
#include "support/language_names.h"

#include "support/text_utils.h"

#include <array>
#include <utility>

namespace ws {
namespace {

using TNamePair = std::pair<std::string_view, std::string_view>;

// Several codes share one name (PEDI and SEPEDI, SOTHO and SESOTHO, TSWANA and SETSWANA, SWATI),
// so either spelling of a file's code reads the same.
constexpr std::array Languages = {
    TNamePair{"AFRIKAANS", "Afrikaans"}, TNamePair{"ARABIC", "Arabic"},
    TNamePair{"CHINESE", "Chinese"},     TNamePair{"CROATIAN", "Croatian"},
    TNamePair{"CZECH", "Czech"},         TNamePair{"DANISH", "Danish"},
    TNamePair{"DUTCH", "Dutch"},         TNamePair{"ENGLISH", "English"},
    TNamePair{"FINNISH", "Finnish"},     TNamePair{"FRENCH", "French"},
    TNamePair{"GERMAN", "German"},       TNamePair{"GREEK", "Greek"},
    TNamePair{"HUNGARIAN", "Hungarian"}, TNamePair{"ITALIAN", "Italian"},
    TNamePair{"JAPANESE", "Japanese"},   TNamePair{"NDEBELE", "Ndebele"},
    TNamePair{"NORWEGIAN", "Norwegian"}, TNamePair{"PEDI", "Sepedi"},
    TNamePair{"POLISH", "Polish"},       TNamePair{"PORTUGUESE", "Portuguese"},
    TNamePair{"ROMANIAN", "Romanian"},   TNamePair{"RUSSIAN", "Russian"},
    TNamePair{"SEPEDI", "Sepedi"},       TNamePair{"SESOTHO", "Sesotho"},
    TNamePair{"SETSWANA", "Setswana"},   TNamePair{"SHONA", "Shona"},
    TNamePair{"SLOVENIAN", "Slovenian"}, TNamePair{"SOTHO", "Sesotho"},
    TNamePair{"SPANISH", "Spanish"},     TNamePair{"SWAHILI", "Swahili"},
    TNamePair{"SWATI", "Siswati"},       TNamePair{"SWEDISH", "Swedish"},
    TNamePair{"TSONGA", "Xitsonga"},     TNamePair{"TSWANA", "Setswana"},
    TNamePair{"TURKISH", "Turkish"},     TNamePair{"VENDA", "Tshivenda"},
    TNamePair{"XHOSA", "isiXhosa"},      TNamePair{"ZULU", "isiZulu"},
};

// GB and UK both read United Kingdom. Keys are upper case because the code is upper-cased before
// the lookup.
constexpr std::array Countries = {
    TNamePair{"AR", "Argentina"},      TNamePair{"AT", "Austria"},
    TNamePair{"AU", "Australia"},      TNamePair{"BE", "Belgium"},
    TNamePair{"BR", "Brazil"},         TNamePair{"BW", "Botswana"},
    TNamePair{"CA", "Canada"},         TNamePair{"CH", "Switzerland"},
    TNamePair{"CN", "China"},          TNamePair{"DE", "Germany"},
    TNamePair{"ES", "Spain"},          TNamePair{"FR", "France"},
    TNamePair{"GB", "United Kingdom"}, TNamePair{"IE", "Ireland"},
    TNamePair{"IN", "India"},          TNamePair{"IT", "Italy"},
    TNamePair{"KE", "Kenya"},          TNamePair{"LS", "Lesotho"},
    TNamePair{"MX", "Mexico"},         TNamePair{"MZ", "Mozambique"},
    TNamePair{"NA", "Namibia"},        TNamePair{"NL", "Netherlands"},
    TNamePair{"NZ", "New Zealand"},    TNamePair{"PT", "Portugal"},
    TNamePair{"SZ", "Eswatini"},       TNamePair{"TZ", "Tanzania"},
    TNamePair{"UK", "United Kingdom"}, TNamePair{"US", "United States"},
    TNamePair{"ZA", "South Africa"},   TNamePair{"ZM", "Zambia"},
    TNamePair{"ZW", "Zimbabwe"},
};

// A linear search for an exact match. The empty view it returns on a miss is told apart because no
// name in either table is empty.
template <std::size_t N>
std::string_view Lookup(const std::array<TNamePair, N>& table, std::string_view key) {
    for (const auto& [code, name] : table)
        if (code == key) return name;
    return {};
}

} // namespace

std::string LanguageDisplayName(std::string_view code) {
    // Upper-casing makes "english_za" and "ENGLISH_ZA" read the same. The caller's own spelling is
    // what comes back on a miss.
    std::string upper = UpperCase(code);
    std::string_view text = upper;
    auto separator = text.find('_');
    // With no "_", substr(0, npos) is the whole text, so "ENGLISH" gives "English" at the next
    // check.
    std::string_view language = Lookup(Languages, text.substr(0, separator));
    if (language.empty()) return std::string(code);
    if (separator == std::string_view::npos) return std::string(language);
    std::string_view country = Lookup(Countries, text.substr(separator + 1));
    // Everything after the first "_" must be a known country, so "ENGLISH_XX" and "ENGLISH_ZA_X"
    // come back as given.
    if (country.empty()) return std::string(code);
    // "english_za" gives "English (South Africa)".
    return std::string(language) + " (" + std::string(country) + ")";
}

} // namespace ws
