#pragma once
// Small layout pieces that page builders insert into their bodies: the section frame, the
// automatic page refresh, the scrolling marquee of public screens and the help dialog.
#include <string>

namespace ws {

std::string SectionBox(const std::string& title, const std::string& content);
// The reload script, or nothing when not enabled.
std::string AutoRefresh(int seconds, bool enabled);
// The content scrolling upwards, or unchanged when scroll is false.
std::string Marquee(bool scroll, int scrollDelay, const std::string& content);
// The dialog that the page scripts fill from "gethelp".
std::string HelpDialog();

} // namespace ws
