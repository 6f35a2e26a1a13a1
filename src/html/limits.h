#pragma once
// Limits of the HTML toolkit and the pages built on it, in one place.

namespace ws::html_limits {

// Rows of the translation editor shown per page.
inline constexpr int EditorRowsPerPage = 20;
// Highest page number the editor accepts; a larger one counts as this one.
inline constexpr int EditorMaxPage = 1'000'000;
// Size and maximum length of the editor's translation fields.
inline constexpr int EditorTranslationSize = 100;
// Size of the position column a query table adds.
inline constexpr int PositionColumnSize = 5;

// Flag picture sizes a flag tag may ask for; any other size leaves the one in force.
inline constexpr const char* FlagSizes[] = {"16", "24", "32", "48"};
inline constexpr const char* DefaultFlagSize = "16";

// Rich texts: elements nested deeper than this are dropped, and a text with more tag openings
// than this is shown as plain text, so neither the parser nor the cleaner recurses without end.
inline constexpr int RichTextDepth = 200;
inline constexpr long RichTextMaxTags = 20'000;

} // namespace ws::html_limits
