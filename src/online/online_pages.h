#pragma once
// The station's pages that talk to the online service: logging in and out, listing the user's
// tournaments, creating a competition from one and synchronising a competition with its
// tournament. Without an online service they say so.
#include "support/page_request.h"

#include <string>
#include <vector>

namespace ws {

// The sign-in form posted to "tfnlogin".
std::string LoginForm();

// The online pages, the multi-station pages among them, and the data requests.
std::vector<TRoute> OnlinePageRoutes();
std::vector<TRoute> OnlineDataRoutes();

// Downloads the tournament archive name and makes a new competition of it; file is the new
// competition file, or empty.
std::string FetchTournamentPage(const std::string& session, const std::string& name,
                                std::string& file);
// Downloads the competition's tournament again and applies it to file.
std::string SyncFromArchive(const std::string& session, const std::string& file);

} // namespace ws
