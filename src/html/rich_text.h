#pragma once
// Cleaning of the rich texts an organiser writes or the online service sends (announcements,
// rules, sponsors, organisers, comments, anglers' information): they stay HTML, but only the
// elements and attributes the editor and the pages make survive.
#include <string>
#include <string_view>

namespace ws {

// The text parsed as an HTML fragment and written again keeping allowed elements and
// attributes: script, style, frames, objects and forms go with their content, other unknown
// elements give up only their tags, event attributes, "id" and "name" go, a style keeps only
// the declarations of a short list of text and box properties, and an address keeps only a web,
// mail or relative form (an image only the station's own address, https or a data picture).
// A text without "<" is returned unchanged; one with too many tags is escaped whole.
std::string CleanRichText(std::string_view html);

} // namespace ws
