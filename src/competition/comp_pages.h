#pragma once
// The competition administration pages: the list, the form and its save, finalising, deleting
// and queuing an update. Files passed here are already resolved inside the competitions
// directory.
#include "support/page_request.h"
#include "support/result.h"

#include <string>

namespace ws {

// session: the online service's session id, empty when not logged in.
std::string CompetitionListPage(const std::string& session);
std::string CompetitionForm(const std::string& file, const std::string& session = {});
// Saves the posted form of file, or the script's error.
TResult UpdateCompetition(const std::string& file, const TPageRequest& form);
std::string CompetitionInfoPage();
std::string FinaliseConfirmPage(const std::string& file);
std::string UploadPage(const std::string& file, const std::string& session);
std::string ConfirmDeletePage(const std::string& file);
std::string DeleteCompetitionPage(const std::string& file, const std::string& session);
std::string SendResultsPage(const std::string& file, const std::string& session);

// A button that opens page + "?" + the URL-encoded file + "|".
std::string CompButton(const std::string& title, const std::string& page, const std::string& file,
                       const std::string& label, bool closed = true);

} // namespace ws
