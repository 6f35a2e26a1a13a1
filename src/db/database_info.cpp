#include "db/database_info.h"

#include <mutex>

namespace ws {

namespace {
std::mutex loginLock;
TDatabaseLogin storedLogin;
} // namespace

void SetDatabaseLogin(const TDatabaseLogin& login) {
    std::lock_guard guard(loginLock);
    storedLogin = login;
}

TDatabaseLogin DatabaseLogin() {
    std::lock_guard guard(loginLock);
    return storedLogin;
}

TDatabaseInfo DatabaseInfoFor(const std::string& fileName) {
    TDatabaseLogin login = DatabaseLogin();
    return {"", fileName, login.UserName, login.Password};
}

} // namespace ws
