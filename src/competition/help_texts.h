#pragma once
// The station's own help texts of the help markers ("?") on its pages. A file of the help
// directory overrides the text of its topic.
#include <string>
#include <vector>

namespace ws {

// The built-in text of a topic, starting with its title as <h2 class="helptopic">; empty for a
// topic without one.
std::string DefaultHelpText(const std::string& topic);

} // namespace ws
