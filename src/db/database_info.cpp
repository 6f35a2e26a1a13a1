#include "db/database_info.h"

#include <mutex>

namespace ws {

namespace {
std::mutex LoginLock;
TDatabaseLogin Login;
} // namespace

void SetDatabaseLogin(const TDatabaseLogin& login) {
    std::lock_guard guard(LoginLock);
    Login = login;
}

TDatabaseLogin DatabaseLogin() {
    std::lock_guard guard(LoginLock);
    return Login;
}

TDatabaseInfo DatabaseInfoFor(const std::string& fileName) {
    TDatabaseLogin login = DatabaseLogin();
    return {"", fileName, login.UserName, login.Password};
}

} // namespace ws
