#pragma once
// A tournament archive of the online service turned into a competition, from a local file.
#include <map>
#include <string>
#include <vector>

namespace ws {

// A new competition file filled from the archive; the page is the competition form, or the
// failing step's text.
std::string CreateFromArchive(const std::string& archive);
// As above; file holds the new competition file, or empty when none was made.
std::string CreateFromArchive(const std::string& archive, std::string& file);
// Applies the archive to an existing competition file. full: also the date, times, tournament
// link, province and venue (a new competition); otherwise a sync of an existing one.
std::string ApplyTournament(const std::string& archive, const std::string& file, bool full);

// The member prefix of an archive: its file name without extension up to the first "_".
std::string ArchivePrefix(const std::string& archive);
// Lines of "key=value" into a map, keys as written.
std::map<std::string, std::string> KeyValues(const std::string& text);
// Percent escapes decoded; "%" before a line break dropped with the break.
std::string DecodeAnglerInfo(const std::string& text);

// Pages to upload an archive in the browser and to import the uploaded file (removed after).
std::string ImportArchiveForm();
std::string ImportArchivePage(const std::string& uploadedFile);
std::string ImportArchivePage(const std::string& uploadedFile, std::string& file);

} // namespace ws
