/*
 * Implements TfbConnection on the engine's attachment, transaction, statement and cursor handles
 * kept in TImpl. OpenQuery and ExecSQL both go through RunStatement, then Connect (engine start,
 * then a pooled or new attachment), then TImpl::Run. Run starts one transaction on demand,
 * prepares and executes the statement, and decodes rows through TRowDecoder. Exceptions are caught
 * at each public method and stored by Fail as kind, message, code and conflict flag. An engine
 * failure marks the attachment, so Disconnect detaches it instead of returning it to the pool.
 */
#include "db/fb_connection.h"

#include "db/attachment_pool.h"
#include "db/engine.h"
#include "db/fb_connection_impl.h"
#include "db/limits.h"
#include "support/station_paths.h"
#include "support/text_utils.h"

namespace ws {

using namespace Firebird;

namespace {

// Reported with kind Connection, which Fail does not count as an attachment failure, so the
// attachment stays poolable.
constexpr const char* QueryOpenMessage =
    "Query already open. Call CloseQuery first before trying another query";

// Read committed so that every statement sees what others committed; a writer waits a bounded
// time for a row another transaction holds, then fails with a conflict the caller may retry.
std::vector<unsigned char> TransactionParameters() {
    fb::TStatus status;
    IXpbBuilder* tpb = fb::Util()->getXpbBuilder(&status.Wrapper, IXpbBuilder::TPB, nullptr, 0);
    tpb->insertTag(&status.Wrapper, isc_tpb_write);
    tpb->insertTag(&status.Wrapper, isc_tpb_read_committed);
    tpb->insertTag(&status.Wrapper, isc_tpb_rec_version);
    tpb->insertTag(&status.Wrapper, isc_tpb_wait);
    tpb->insertInt(&status.Wrapper, isc_tpb_lock_timeout, db_limits::LockTimeoutSeconds);
    const unsigned char* data = tpb->getBuffer(&status.Wrapper);
    std::vector<unsigned char> result(data, data + tpb->getBufferLength(&status.Wrapper));
    tpb->dispose();
    return result;
}

// Built on first use and shared by every connection; a static local is initialised only once, even
// when threads race.
const std::vector<unsigned char>& CachedTransactionParameters() {
    static const std::vector<unsigned char> parameters = TransactionParameters();
    return parameters;
}

} // namespace

// Every label is nine characters wide, so the SQL text after it lines up in the log, e.g. "Fetch:
// " and "Rollback:".
const char* SqlEventLabel(TSqlEvent kind) {
    switch (kind) {
    case TSqlEvent::Custom:
        return "Custom:  ";
    case TSqlEvent::Prepare:
        return "Prepare: ";
    case TSqlEvent::Execute:
        return "Execute: ";
    case TSqlEvent::Fetch:
        return "Fetch:   ";
    case TSqlEvent::Commit:
        return "Commit:  ";
    case TSqlEvent::Rollback:
        return "Rollback:";
    }
    return "Unknown event. Please fix program code.";
}

// ---- state helpers

void TfbConnection::TImpl::Log(TSqlEvent kind, const std::string& text) {
    // A no-op unless the connection was built with logging, since only then does SqlLog exist.
    if (SqlLog) SqlLog->Push(std::string(SqlEventLabel(kind)) + " " + text);
}

// Stores the failure for the accessors and marks the attachment for real failures; Failed then
// stays set until Connect or Disconnect resets it.
void TfbConnection::TImpl::Fail(const fb::TEngineError& error) {
    // A query left open is the caller's slip, not the attachment's.
    if (error.Kind != TErrorKind::None && error.Kind != TErrorKind::Connection) Failed = true;
    Kind = error.Kind;
    ErrorMessage = error.Message;
    ErrorCode = error.Code;
    Conflict = error.Conflict;
}

void TfbConnection::TImpl::ClearError() {
    // An empty error resets kind, message, code and conflict flag; its kind None leaves Failed
    // unchanged.
    Fail({});
}

void TfbConnection::TImpl::StartTransactionIfNone(ThrowStatusWrapper& status) {
    if (Transaction) return;
    const auto& tpb = CachedTransactionParameters();
    Transaction =
        Attachment->startTransaction(&status, static_cast<unsigned>(tpb.size()), tpb.data());
}

void TfbConnection::TImpl::ReleaseStatement() {
    fb::TStatus status;
    // If closing the cursor or freeing the statement throws, the handle is only released, so the
    // pointers end up null either way.
    if (Cursor) {
        try {
            Cursor->close(&status.Wrapper);
        } catch (...) {
            Cursor->release();
        }
        Cursor = nullptr;
    }
    if (Statement) {
        try {
            Statement->free(&status.Wrapper);
        } catch (...) {
            Statement->release();
        }
        Statement = nullptr;
    }
}

void TfbConnection::TImpl::FetchRow(ThrowStatusWrapper& status) {
    Log(TSqlEvent::Fetch, StatementText);
    // fetchNext fills the row buffer laid out by Row; any result other than RESULT_OK is taken as
    // the end of the rows.
    if (Cursor->fetchNext(&status, Row.Buffer()) == IStatus::RESULT_OK) {
        Row.Decode(status, Attachment, Transaction);
        Eof = false;
    } else {
        Eof = true;
    }
}

void TfbConnection::TImpl::Run(ThrowStatusWrapper& status, const std::string& statement,
                               bool wantRows) {
    // Drops any previous cursor, statement and row first, so a new statement replaces an open
    // query.
    ReleaseStatement();
    Row.Clear();
    Eof = true;
    RowsAffected = 0;
    StartTransactionIfNone(status);
    StatementText = statement;
    Log(TSqlEvent::Prepare, statement);
    Statement =
        Attachment->prepare(&status, Transaction, 0, statement.c_str(), db_limits::DatabaseDialect,
                            IStatement::PREPARE_PREFETCH_METADATA);
    // With output columns the metadata passes to Row, which releases it in Clear; without columns
    // it is released at once.
    IMessageMetadata* output = Statement->getOutputMetadata(&status);
    if (output->getCount(&status) > 0) {
        Row.Describe(status, output);
    } else {
        output->release();
    }
    Log(TSqlEvent::Execute, statement);
    // ExecSQL passes wantRows false, so for a statement with a cursor the cursor opens but no row
    // becomes current and Eof stays true.
    if (Statement->getFlags(&status) & IStatement::FLAG_HAS_CURSOR) {
        Cursor = Statement->openCursor(&status, Transaction, nullptr, nullptr, Row.Metadata(), 0);
        if (wantRows) FetchRow(status);
        return;
    }
    // Statements without a cursor give at most one row (RETURNING, EXECUTE PROCEDURE).
    const bool hasRow = Row.Metadata() != nullptr;
    Statement->execute(&status, Transaction, nullptr, nullptr, Row.Metadata(),
                       hasRow ? Row.Buffer() : nullptr);
    // Set only on this path; a statement with a cursor leaves RowsAffected at 0.
    RowsAffected = static_cast<long long>(Statement->getAffectedRecords(&status));
    if (hasRow) {
        Row.Decode(status, Attachment, Transaction);
        Eof = false;
    }
}

// ---- public operations

TfbConnection::TfbConnection(TDatabaseInfo info, bool logging) : impl_(std::make_unique<TImpl>()) {
    impl_->Info = std::move(info);
    impl_->Logging = logging;
    if (logging)
        impl_->SqlLog = std::make_unique<TLogFileBuffer>(
            db_limits::SqlLogCapacity, StationPaths()->SqlLogs(), db_limits::SqlLogFlushSeconds);
}

TfbConnection::~TfbConnection() {
    // The statement goes first; Disconnect then commits an open transaction, or rolls it back when
    // the commit fails.
    CloseQuery();
    Disconnect();
}

bool TfbConnection::Connect() {
    if (impl_->Attachment) return true;
    try {
        // After a failed engine start, every Connect reports the stored kind and message without
        // touching the engine.
        TResult started = InitDatabaseEngine();
        if (!started) {
            impl_->Fail({started.Kind, started.Message, 0, false});
            return false;
        }
        std::string path = fb::ConnectionString(impl_->Info);
        impl_->Log(TSqlEvent::Custom, "Connect " + path);
        // A new attachment starts unmarked; the pool is tried first, and a null result falls back
        // to attaching with the login parameters.
        impl_->Failed = false;
        impl_->Attachment = fb::TakePooledAttachment(path);
        if (impl_->Attachment) return true;
        fb::TStatus status;
        auto dpb = fb::AttachParameters(impl_->Info);
        impl_->Attachment = fb::Provider()->attachDatabase(
            &status.Wrapper, path.c_str(), static_cast<unsigned>(dpb.size()), dpb.data());
        return true;
    } catch (...) {
        impl_->Fail(fb::ErrorFromCurrentException());
        return false;
    }
}

void TfbConnection::Disconnect() {
    if (!impl_->Attachment) return;
    impl_->ReleaseStatement();
    // When the commit fails, Rollback runs, and it clears the pointer even when it fails too.
    if (impl_->Transaction && !Commit()) Rollback();
    const std::string path = fb::ConnectionString(impl_->Info);
    impl_->Log(TSqlEvent::Custom, "Disconnect " + path);
    // A failed commit has marked the attachment Failed, so it is detached rather than pooled; the
    // pool may also refuse it, which detaches it as well.
    const bool reusable = !impl_->Failed && !impl_->Transaction;
    if (!reusable || !fb::ReturnPooledAttachment(path, impl_->Attachment))
        fb::DetachQuietly(impl_->Attachment);
    impl_->Attachment = nullptr;
    impl_->Failed = false;
}

bool TfbConnection::OpenQuery(const std::string& statement) {
    // Checked before RunStatement resets QueryOpen, so the open result and its current row survive
    // the refusal.
    if (impl_->QueryOpen) {
        impl_->Fail({TErrorKind::Connection, QueryOpenMessage, 0, false});
        return false;
    }
    return RunStatement(statement, true);
}

bool TfbConnection::ExecSQL(const std::string& statement) {
    return RunStatement(statement, false);
}

bool TfbConnection::RunStatement(const std::string& statement, bool wantRows) {
    // QueryOpen is cleared before anything can fail, so a failed statement leaves no query open;
    // the previous error is cleared, while Failed is kept.
    impl_->QueryOpen = false;
    impl_->ClearError();
    if (!Connect()) return false;
    try {
        fb::TStatus status;
        impl_->Run(status.Wrapper, statement, wantRows);
        impl_->QueryOpen = true;
        return true;
    } catch (...) {
        impl_->Fail(fb::ErrorFromCurrentException());
        impl_->ReleaseStatement();
        impl_->Row.Clear();
        impl_->Eof = true;
        return false;
    }
}

void TfbConnection::CloseQuery() {
    impl_->ReleaseStatement();
    impl_->Row.Clear();
    impl_->Eof = true;
    impl_->QueryOpen = false;
}

bool TfbConnection::Commit() {
    if (!impl_->Transaction) return true;
    // The engine closes cursors at commit; the current row stays readable from its copy.
    impl_->ReleaseStatement();
    try {
        fb::TStatus status;
        impl_->Log(TSqlEvent::Commit, "");
        impl_->Transaction->commit(&status.Wrapper);
        // On a commit failure Transaction stays set, so the caller can still roll back.
        impl_->Transaction = nullptr;
        return true;
    } catch (...) {
        impl_->Fail(fb::ErrorFromCurrentException());
        return false;
    }
}

bool TfbConnection::Rollback() {
    if (!impl_->Transaction) return true;
    impl_->ReleaseStatement();
    try {
        fb::TStatus status;
        impl_->Log(TSqlEvent::Rollback, "");
        impl_->Transaction->rollback(&status.Wrapper);
        impl_->Transaction = nullptr;
        return true;
    } catch (...) {
        impl_->Fail(fb::ErrorFromCurrentException());
        // After a failed rollback the handle is released and dropped, so InTransaction turns false
        // and the next statement starts a new transaction.
        impl_->Transaction->release();
        impl_->Transaction = nullptr;
        return false;
    }
}

bool TfbConnection::InTransaction() const {
    return impl_->Transaction != nullptr;
}

// ---- rows

bool TfbConnection::Eof() const {
    // Without an open query every read sees Eof, so the value accessors return null.
    return !impl_->QueryOpen || impl_->Eof;
}

bool TfbConnection::Next() {
    if (Eof()) return false;
    // No cursor means a single-row statement, or a cursor that Commit or Rollback released; either
    // way the rows end here.
    if (!impl_->Cursor) {
        impl_->Eof = true;
        return false;
    }
    try {
        fb::TStatus status;
        impl_->FetchRow(status.Wrapper);
    } catch (...) {
        // A fetch error is recorded and ends the rows; Next then returns false, as it does at the
        // end.
        impl_->Fail(fb::ErrorFromCurrentException());
        impl_->Eof = true;
    }
    return !impl_->Eof;
}

int TfbConnection::FieldCount() const {
    return static_cast<int>(impl_->Row.Fields().size());
}

const std::vector<TFieldInfo>& TfbConnection::Fields() const {
    return impl_->Row.Fields();
}

std::vector<std::string> TfbConnection::FieldNames() const {
    std::vector<std::string> names;
    for (const auto& field : impl_->Row.Fields())
        names.push_back(field.Name);
    return names;
}

// Linear search where the first matching column wins; -1 makes the name-based accessors read null.
int TfbConnection::FieldIndex(std::string_view name) const {
    const auto& fields = impl_->Row.Fields();
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (SameText(fields[i].Name, name)) return static_cast<int>(i);
    return -1;
}

namespace {
// Falls back to one shared static null value at Eof and for any index Value rejects, e.g. -1 from
// FieldIndex; its Text is empty and its numbers are 0.
const fb::TFieldValue& ValueOrNull(const fb::TRowDecoder& row, bool eof, int index) {
    static const fb::TFieldValue null;
    const fb::TFieldValue* value = eof ? nullptr : row.Value(index);
    return value ? *value : null;
}
} // namespace

bool TfbConnection::IsNull(int index) const {
    return ValueOrNull(impl_->Row, Eof(), index).Null;
}
std::string TfbConnection::AsString(int index) const {
    return ValueOrNull(impl_->Row, Eof(), index).Text;
}
// The view points into the decoder's value or the static null, so it changes when the next row is
// decoded.
std::string_view TfbConnection::AsStringView(int index) const {
    return ValueOrNull(impl_->Row, Eof(), index).Text;
}
long long TfbConnection::AsInteger(int index) const {
    return ValueOrNull(impl_->Row, Eof(), index).Integer;
}
double TfbConnection::AsFloat(int index) const {
    return ValueOrNull(impl_->Row, Eof(), index).Float;
}
TDbDateTime TfbConnection::AsDateTime(int index) const {
    return ValueOrNull(impl_->Row, Eof(), index).DateTime;
}

long long TfbConnection::RowsAffected() const {
    return impl_->RowsAffected;
}

// ---- state

bool TfbConnection::Connected() const {
    return impl_->Attachment != nullptr;
}
bool TfbConnection::QueryOpen() const {
    return impl_->QueryOpen;
}
const TDatabaseInfo& TfbConnection::Info() const {
    return impl_->Info;
}
TErrorKind TfbConnection::ErrorKind() const {
    return impl_->Kind;
}
const std::string& TfbConnection::ErrorMessage() const {
    return impl_->ErrorMessage;
}
long TfbConnection::ErrorCode() const {
    return impl_->ErrorCode;
}
bool TfbConnection::LastErrorIsConflict() const {
    return impl_->Conflict;
}

TResult TfbConnection::LastError() const {
    if (impl_->Kind == TErrorKind::None && impl_->ErrorMessage.empty()) return TResult::Success();
    return TResult::Failure(impl_->Kind, impl_->ErrorMessage);
}

} // namespace ws
