#pragma once
// Private to the database layer: the state behind a TfbConnection.
#include "db/fb_api.h"
#include "db/fb_connection.h"
#include "db/row_decoder.h"
#include "support/log_file_buffer.h"

#include <memory>
#include <string>
#include <vector>

namespace ws {

enum class TSqlEvent { Custom, Prepare, Execute, Fetch, Commit, Rollback };

struct TfbConnection::TImpl {
    TDatabaseInfo Info;
    bool Logging = false;
    std::unique_ptr<TLogFileBuffer> SqlLog;

    Firebird::IAttachment* Attachment = nullptr;
    Firebird::ITransaction* Transaction = nullptr;
    Firebird::IStatement* Statement = nullptr;
    Firebird::IResultSet* Cursor = nullptr;
    std::string StatementText; // for the fetch events of the log

    // An attachment that saw an engine failure is not handed on to the next connection.
    bool Failed = false;
    bool QueryOpen = false;
    TErrorKind Kind = TErrorKind::None;
    std::string ErrorMessage;
    long ErrorCode = 0;
    bool Conflict = false;
    long long RowsAffected = 0;

    fb::TRowDecoder Row;
    bool Eof = true;

    void Log(TSqlEvent kind, const std::string& text);
    void Fail(const fb::TEngineError& error);
    void ClearError();

    void StartTransactionIfNone(Firebird::ThrowStatusWrapper& status);
    // Runs a prepared statement; keeps a cursor open or the single row of a statement without
    // one (EXECUTE PROCEDURE, RETURNING) as the current row.
    void Run(Firebird::ThrowStatusWrapper& status, const std::string& statement, bool wantRows);
    void FetchRow(Firebird::ThrowStatusWrapper& status);
    void ReleaseStatement();
};

const char* SqlEventLabel(TSqlEvent kind);

} // namespace ws
