#pragma once
// Small text-to-HTML writers.
#include "support/result.h"

#include <string>
#include <string_view>

namespace ws {

// Line feeds become "<br/>", blanks "&nbsp;", tabs four "&nbsp;"; carriage returns stay.
std::string TextToHTML(std::string_view text);
// A bordered two-column table of "name=value" lines.
std::string NameValueTable(std::string_view text);
// The text safe inside an element or a double-quoted attribute.
std::string EscapeHTML(std::string_view text);
// The same appended to out, for writers of large tables.
void AppendEscapedHTML(std::string& out, std::string_view text);
// A failure's message for a page: as it is when the result says it is HTML, escaped otherwise.
std::string MessageHtml(const TResult& result);
// The same after the kind's name and a blank, as the status line shows it.
std::string KindAndMessageHtml(const TResult& result);
// Undoes EscapeHTML (and the numeric form of the quote); other entities stay as written.
std::string UnescapeHTML(std::string_view text);
// The text between the tags: every "<...>" dropped, entities left as written.
std::string WithoutTags(std::string_view html);
// A cell value from outside: escaped, except that the system's flag markup wrapped around the
// whole value (the division columns of the statements) stays markup around the escaped name.
std::string EscapeCellText(std::string_view text);
void AppendEscapedCellText(std::string& out, std::string_view text);

} // namespace ws
