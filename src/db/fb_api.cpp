#include "db/fb_api.h"

#include "db/engine.h"
#include "db/limits.h"

#include <algorithm>

namespace ws::fb {

using namespace Firebird;

namespace {

constexpr const char* EmbeddedUserName = "SYSDBA";

bool IsConflictCode(intptr_t code) {
    return code == isc_deadlock || code == isc_update_conflict || code == isc_lock_conflict ||
           code == isc_lock_timeout;
}

// Scans a status vector (argument kind, value pairs) for codes of a clash with another writer.
bool HasConflict(const intptr_t* errors) {
    for (const intptr_t* p = errors; *p != isc_arg_end; p += 2) {
        if (*p == isc_arg_gds && IsConflictCode(p[1])) return true;
    }
    return false;
}

std::vector<unsigned char> Buffer(IXpbBuilder* builder, ThrowStatusWrapper& status) {
    const unsigned char* data = builder->getBuffer(&status);
    return {data, data + builder->getBufferLength(&status)};
}

std::string UserFor(const TDatabaseInfo& info) {
    return info.HostName.empty() ? EmbeddedUserName : info.UserName;
}

// The embedded engine ignores a password, but giving one makes the client run its
// authentication plugin, which costs about as much again as attaching to an open file.
void InsertLogin(IXpbBuilder* dpb, ThrowStatusWrapper& status, const TDatabaseInfo& info) {
    dpb->insertString(&status, isc_dpb_user_name, UserFor(info).c_str());
    if (!info.HostName.empty()) dpb->insertString(&status, isc_dpb_password, info.Password.c_str());
}

} // namespace

IMaster* Master() {
    // A failed start is kept and reported by every connect and create.
    (void)InitDatabaseEngine();
    static IMaster* master = fb_get_master_interface();
    return master;
}

IUtil* Util() {
    return Master()->getUtilInterface();
}

IProvider* Provider() {
    static IProvider* provider = Master()->getDispatcher();
    return provider;
}

TEngineError ErrorFrom(const FbException& error) {
    TEngineError result;
    result.Kind = TErrorKind::DatabaseEngine;
    std::string text(db_limits::ErrorTextSize, '\0');
    unsigned length =
        Util()->formatStatus(text.data(), static_cast<unsigned>(text.size()), error.getStatus());
    text.resize(std::min<std::size_t>(length, text.size()));
    result.Message = text.c_str();
    const intptr_t* errors = error.getStatus()->getErrors();
    if (errors[0] == isc_arg_gds) result.Code = static_cast<long>(errors[1]);
    result.Conflict = HasConflict(errors);
    return result;
}

TEngineError ErrorFromCurrentException() {
    try {
        throw;
    } catch (const FbException& error) {
        return ErrorFrom(error);
    } catch (const std::exception& error) {
        return {TErrorKind::Unexpected, error.what(), 0, false};
    } catch (...) {
        return {TErrorKind::Unknown, "unknown failure", 0, false};
    }
}

std::string ConnectionString(const TDatabaseInfo& info) {
    if (info.HostName.empty()) return info.DatabaseName;
    return info.HostName + ":" + info.DatabaseName;
}

std::vector<unsigned char> AttachParameters(const TDatabaseInfo& info) {
    ThrowStatusWrapper status(Master()->getStatus());
    IXpbBuilder* dpb = Util()->getXpbBuilder(&status, IXpbBuilder::DPB, nullptr, 0);
    InsertLogin(dpb, status, info);
    auto result = Buffer(dpb, status);
    dpb->dispose();
    status.dispose();
    return result;
}

std::vector<unsigned char> CreateParameters(const TDatabaseInfo& info) {
    ThrowStatusWrapper status(Master()->getStatus());
    IXpbBuilder* dpb = Util()->getXpbBuilder(&status, IXpbBuilder::DPB, nullptr, 0);
    InsertLogin(dpb, status, info);
    dpb->insertInt(&status, isc_dpb_page_size, db_limits::DatabasePageSize);
    dpb->insertInt(&status, isc_dpb_sql_dialect, db_limits::DatabaseDialect);
    dpb->insertString(&status, isc_dpb_set_db_charset, "NONE");
    dpb->insertString(&status, isc_dpb_lc_ctype, "NONE");
    auto result = Buffer(dpb, status);
    dpb->dispose();
    status.dispose();
    return result;
}

} // namespace ws::fb

// The client library and the libraries it loads keep process-wide state for the life of the
// process; leak checking in sanitizer builds must not count it against the program.
// NOLINTNEXTLINE(readability-identifier-naming): the sanitizer runtime looks for this name
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfbclient.so\n"
           "leak:libEngine12.so\n"
           "leak:libtommath.so\n"
           "leak:libicuuc.so\n"
           "leak:libicui18n.so\n";
}
