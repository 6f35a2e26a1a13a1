#pragma once
// Division flags: result queries wrap a division name in "<flag size=\"16\">" ... "</flag>";
// ReplaceFlags shows the flag picture of that name, when there is one, next to the name.
#include <string>
#include <string_view>

namespace ws {

// The pictures live in "html/flags/<size>/<Name>.png" below the program's directory; the same
// relative path is the image's address. flagsRoot is the directory holding "html". The name is
// plain text; it is written escaped.
std::string FlagImage(const std::string& name, const std::string& size, bool imageFirst,
                      bool hideName, const std::string& flagsRoot);
std::string FlagImage(const std::string& name, const std::string& size, bool imageFirst,
                      bool hideName);

// A size given by one tag stays in force for the following tags of the same text.
std::string ReplaceFlags(std::string_view html, bool imageFirst, bool hideName,
                         const std::string& flagsRoot);
std::string ReplaceFlags(std::string_view html, bool imageFirst, bool hideName);

} // namespace ws
