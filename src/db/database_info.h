#pragma once
// Where a competition database is and how to log in to it.
#include <string>

namespace ws {

// Copied by value. An empty host name opens the file in this process (embedded access).
struct TDatabaseInfo {
    std::string HostName;
    std::string DatabaseName;
    std::string UserName;
    std::string Password;
};

// Login used for every competition database; the application replaces it from its settings.
struct TDatabaseLogin {
    std::string UserName = "tfn";
    std::string Password = "qjx";
};

void SetDatabaseLogin(const TDatabaseLogin& login);
TDatabaseLogin DatabaseLogin();

// The record used everywhere: no host, the file as passed (callers pass a full path), the login.
TDatabaseInfo DatabaseInfoFor(const std::string& fileName);

} // namespace ws
