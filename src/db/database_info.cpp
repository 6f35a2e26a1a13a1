/*
 * Keeps the shared login in a lazily created snapshot; DatabaseInfoFor pairs a copy of it with the
 * file name and an empty host, meaning embedded access.
 */
#include "db/database_info.h"

#include "support/snapshot.h"

namespace ws {

namespace {
TSnapshot<TDatabaseLogin>& Login() {
    static TSnapshot<TDatabaseLogin> login;
    return login;
}
} // namespace

void SetDatabaseLogin(const TDatabaseLogin& login) {
    Login().Publish(login);
}

TDatabaseLogin DatabaseLogin() {
    return *Login().Get();
}

TDatabaseInfo DatabaseInfoFor(const std::string& fileName) {
    TDatabaseLogin login = DatabaseLogin();
    return {"", fileName, login.UserName, login.Password};
}

} // namespace ws
