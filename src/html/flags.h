#pragma once
// Division flags: result queries wrap a division name in "<flag size=\"16\">" ... "</flag>";
// ReplaceFlags shows the flag picture of that name, when there is one, next to the name.
#include <string>
#include <string_view>

namespace ws {

// How a flag picture stands beside its division name.
enum class TFlagLayout { NameThenImage, ImageThenName, ImageOnly };

// The pictures live in "html/flags/<size>/<Name>.png" below the program's directory; the same
// relative path is the image's address. flagsRoot is the directory holding "html". The name is
// plain text; it is written escaped.
std::string FlagImage(const std::string& name, const std::string& size, TFlagLayout layout,
                      const std::string& flagsRoot);
std::string FlagImage(const std::string& name, const std::string& size, TFlagLayout layout);

// A size given by one tag stays in force for the following tags of the same text.
std::string ReplaceFlags(std::string_view html, TFlagLayout layout, const std::string& flagsRoot);
std::string ReplaceFlags(std::string_view html, TFlagLayout layout);

} // namespace ws
