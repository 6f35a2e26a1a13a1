#pragma once
// Private to the database layer: access to the engine's interfaces and its errors.
#include "db/database_info.h"
#include "support/error_kind.h"

#include <firebird/Interface.h>

#include <string>
#include <vector>

namespace ws::fb {

// The engine's root interfaces; the first use starts the engine with its lock directory.
Firebird::IMaster* Master();
Firebird::IUtil* Util();
Firebird::IProvider* Provider();

// A status wrapper that throws FbException and is disposed at the end of its scope.
struct TStatus {
    Firebird::ThrowStatusWrapper Wrapper{Master()->getStatus()};
    TStatus() = default;
    ~TStatus() { Wrapper.dispose(); }
    TStatus(const TStatus&) = delete;
    TStatus& operator=(const TStatus&) = delete;
};

struct TEngineError {
    TErrorKind Kind = TErrorKind::None;
    std::string Message;
    long Code = 0; // the first engine error code, 0 when the failure did not come from it
    bool Conflict = false;
};

TEngineError ErrorFrom(const Firebird::FbException& error);
// For whatever else a call may throw.
TEngineError ErrorFromCurrentException();

// The path given to the engine: the file itself, or host:file for a server.
std::string ConnectionString(const TDatabaseInfo& info);

// Attachment parameters. An embedded engine trusts the user name it is given and grants the
// owner's rights to it, so embedded access always logs in as SYSDBA: a file made by another
// tool or restored from a backup stays readable whatever login the settings hold.
std::vector<unsigned char> AttachParameters(const TDatabaseInfo& info);
std::vector<unsigned char> CreateParameters(const TDatabaseInfo& info);

} // namespace ws::fb
