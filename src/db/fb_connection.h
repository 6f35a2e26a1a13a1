#pragma once
// A short-lived connection to one database: one attachment, one transaction and one statement.
// Failures come back as false plus an error class and message; nothing is thrown to the caller.
//
//   TfbConnection db(DatabaseInfoFor(file));
//   if (!db.OpenQuery("SELECT T_ID, T_NAME FROM TEAM")) return db.ErrorMessage();
//   for (; !db.Eof(); db.Next()) use(db.AsInteger("T_ID"), db.AsString(1));
//   db.CloseQuery();
//
// Changes made through ExecSQL are committed when the object is destroyed unless rolled back.
#include "db/database_info.h"
#include "db/field_type.h"
#include "support/result.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ws {

struct TFieldInfo {
    std::string Name;     // the alias the statement gives the column, else its name
    std::string Relation; // table the column comes from; empty for expressions
    TFieldType DataType = TFieldType::Unknown;
    int Size = 0;  // characters of a text column, decimals of an exact numeric
    int Scale = 0; // digits after the point of an exact numeric
};

struct TDbDateTime {
    int Year = 0, Month = 0, Day = 0;
    int Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};

class TfbConnection {
  public:
    // Does not open the database; the first statement does. Logging writes every SQL event
    // to the daily files in "fblogs" below the executable's directory.
    explicit TfbConnection(TDatabaseInfo info, bool logging = false);
    ~TfbConnection();
    TfbConnection(const TfbConnection&) = delete;
    TfbConnection& operator=(const TfbConnection&) = delete;

    // A statement that returns rows; the first row (if any) is current afterwards. Refused
    // while a query is open (error class "TfbConnection"); the open result stays readable.
    [[nodiscard]] bool OpenQuery(const std::string& statement);
    // A statement without rows (insert, update, delete, DDL); not committed by this call.
    // Also marks the query open, so CloseQuery is due before the next OpenQuery.
    [[nodiscard]] bool ExecSQL(const std::string& statement);
    void CloseQuery();

    bool Connect();
    // Commits an active transaction and detaches.
    void Disconnect();

    // The statements since the last commit or rollback form one transaction, started on demand.
    [[nodiscard]] bool Commit();
    bool Rollback();
    bool InTransaction() const;

    // Rows of the open query.
    bool Eof() const;
    bool Next(); // moves to the next row; false at the end or on a fetch error
    int FieldCount() const;
    const std::vector<TFieldInfo>& Fields() const;
    std::vector<std::string> FieldNames() const;
    // Index of the column with that name (without regard to case), -1 when there is none.
    int FieldIndex(std::string_view name) const;

    // Values of the current row. A null, a missing column or no current row reads as null:
    // empty text, 0, a zero date.
    bool IsNull(int index) const;
    std::string AsString(int index) const; // numbers with "." as decimal point, dates ISO
    // AsString without a copy; valid until the query moves on or closes.
    std::string_view AsStringView(int index) const;
    long long AsInteger(int index) const; // exact numerics rounded to whole numbers
    double AsFloat(int index) const;
    TDbDateTime AsDateTime(int index) const;
    bool IsNull(std::string_view name) const { return IsNull(FieldIndex(name)); }
    std::string AsString(std::string_view name) const { return AsString(FieldIndex(name)); }
    long long AsInteger(std::string_view name) const { return AsInteger(FieldIndex(name)); }
    double AsFloat(std::string_view name) const { return AsFloat(FieldIndex(name)); }
    TDbDateTime AsDateTime(std::string_view name) const { return AsDateTime(FieldIndex(name)); }

    // Rows changed by the last ExecSQL (insert, update, delete); 0 for DDL.
    long long RowsAffected() const;

    bool Connected() const;
    bool QueryOpen() const;
    const TDatabaseInfo& Info() const;

    // The last failure: kind, message and the engine's error code (0 when not from it).
    TErrorKind ErrorKind() const;
    const std::string& ErrorMessage() const;
    long ErrorCode() const;
    // True when the last failure was a clash with another transaction; a retry can succeed.
    bool LastErrorIsConflict() const;
    TResult LastError() const;

    struct TImpl;

  private:
    bool RunStatement(const std::string& statement, bool wantRows);

    std::unique_ptr<TImpl> impl_;
};

} // namespace ws
