/*
 * Tests TfbConnection and ExecuteSQL against real competition files. They cover the
 * one-query-at-a-time rule, how each column type is reported and converted, and when changes are
 * committed or logged. They also cover the errors given for unusable files, bad SQL, locked files
 * and read-only files. Most tests use the shared fixture, while ConnectionFailureTest builds its
 * own bad files in a temporary directory. Failures come back as an error kind plus a message, and
 * ExecuteSQL wraps the engine's message in markup that ends with the statement.
 */
#include "isql_process.h"
#include "testkit/competition_file.h"

#include "db/engine.h"
#include "db/fb_connection.h"
#include "db/sql_operations.h"
#include "support/file_utils.h"
#include "support/station_paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace ws {
namespace {

class ConnectionTest : public testkit::TCompetitionFileTest {};

TEST_F(ConnectionTest, SecondOpenQueryIsRefusedAndTheFirstResultStaysReadable) {
    AddTeam({.Id = 1, .Name = "Pike"});
    AddTeam({.Id = 2, .Name = "Perch"});
    TfbConnection db(Info());
    ASSERT_TRUE(db.OpenQuery("SELECT T_NAME FROM TEAM ORDER BY T_ID"));
    // A second OpenQuery while one is open fails with a Connection error but leaves the first
    // cursor where it was.
    EXPECT_FALSE(db.OpenQuery("SELECT T_ID FROM TEAM"));
    EXPECT_EQ(db.ErrorKind(), TErrorKind::Connection);
    EXPECT_EQ(db.ErrorMessage(),
              "Query already open. Call CloseQuery first before trying another query");
    EXPECT_EQ(db.AsString(0), "Pike");
    ASSERT_TRUE(db.Next());
    EXPECT_EQ(db.AsString(0), "Perch");
    EXPECT_FALSE(db.Next());
    EXPECT_TRUE(db.Eof());
    db.CloseQuery();
    // After CloseQuery the connection accepts a new query again.
    EXPECT_TRUE(db.OpenQuery("SELECT T_ID FROM TEAM"));
}

TEST_F(ConnectionTest, ExecSQLLeavesTheQueryOpenUntilCloseQuery) {
    TfbConnection db(Info());
    // ExecSQL also counts as an open query, so OpenQuery fails until CloseQuery is called.
    ASSERT_TRUE(db.ExecSQL("INSERT INTO SPECIES (S_ID) VALUES (7)"));
    EXPECT_EQ(db.RowsAffected(), 1);
    EXPECT_FALSE(db.OpenQuery("SELECT S_ID FROM SPECIES"));
    EXPECT_EQ(db.ErrorKind(), TErrorKind::Connection);
    db.CloseQuery();
    ASSERT_TRUE(db.OpenQuery("SELECT S_ID FROM SPECIES"));
    EXPECT_EQ(db.AsInteger(0), 7) << "a transaction sees its own uncommitted rows";
}

TEST_F(ConnectionTest, ReadsValuesTypesAndNamesOfEveryColumnKind) {
    // The doubled quote stores Lake 'Open', and C_RULES gets a newline and markup to show that
    // Blob text comes back unchanged.
    Exec("UPDATE COMPETITION SET C_NAME = 'Lake ''Open''', C_DATE = '2026-05-17', "
         "C_WEIGHT_POINTS = 12.5, C_BAGSIZE = 5, C_RULES = 'line1\nline2 <b>'");
    TfbConnection db(Info());
    ASSERT_TRUE(db.OpenQuery(
        "SELECT C_NAME AS NAME, C_DATE, C_WEIGHT_POINTS, C_BAGSIZE, C_RULES, C_VENUE, "
        "CAST('2026-05-17 07:08:09' AS TIMESTAMP) AS STAMP, CAST(-0.125 AS DOUBLE PRECISION) "
        "AS FLOATING, CAST(-3.05 AS DECIMAL(10,3)) AS NEGATIVE, CAST(9000000000 AS BIGINT) AS BIG, "
        "CAST(2 AS SMALLINT) AS SMALL, CAST(0.05 AS DECIMAL(10,3)) AS FRACTION, CAST(-0.5 AS "
        "NUMERIC(4,2)) AS NEGATIVE_FRACTION, CAST(0 AS DECIMAL(18,3)) AS ZERO, CAST(-120 AS "
        "DECIMAL(18,3)) AS WHOLE, CAST('23:59:07' AS TIME) AS CLOCK FROM COMPETITION"))
        << db.ErrorMessage();
    ASSERT_FALSE(db.Eof());
    // All 16 selected columns are reported, in the order of the SELECT list.
    EXPECT_EQ(db.FieldCount(), 16);
    EXPECT_EQ(db.FieldNames()[0], "NAME") << "the alias names the column";

    struct Expected {
        const char* Name;
        TFieldType Type;
        const char* Text;
        bool Null;
    };
    // Each column's reported type, text and null flag; decimals print without trailing zeros, so
    // -120 at scale 3 reads -120, and a NULL string reads as empty text.
    const Expected columns[] = {
        {"NAME", TFieldType::String, "Lake 'Open'", false},
        {"C_DATE", TFieldType::Date, "2026-05-17", false},
        {"C_WEIGHT_POINTS", TFieldType::BCD, "12.5", false},
        {"C_BAGSIZE", TFieldType::Integer, "5", false},
        {"C_RULES", TFieldType::Blob, "line1\nline2 <b>", false},
        {"C_VENUE", TFieldType::String, "", true},
        {"STAMP", TFieldType::DateTime, "2026-05-17 07:08:09", false},
        {"FLOATING", TFieldType::Float, "-0.125", false},
        {"NEGATIVE", TFieldType::BCD, "-3.05", false},
        {"BIG", TFieldType::LargeInt, "9000000000", false},
        {"SMALL", TFieldType::SmallInt, "2", false},
        {"FRACTION", TFieldType::BCD, "0.05", false},
        {"NEGATIVE_FRACTION", TFieldType::BCD, "-0.5", false},
        {"ZERO", TFieldType::BCD, "0", false},
        {"WHOLE", TFieldType::BCD, "-120", false},
        {"CLOCK", TFieldType::Time, "23:59:07", false},
    };
    for (const auto& column : columns) {
        int index = db.FieldIndex(column.Name);
        ASSERT_GE(index, 0) << column.Name;
        EXPECT_EQ(db.Fields()[index].DataType, column.Type) << column.Name;
        EXPECT_EQ(db.AsString(column.Name), column.Text) << column.Name;
        EXPECT_EQ(db.IsNull(column.Name), column.Null) << column.Name;
    }
    // Size reads 3 for the decimal column and 80 for the text column.
    EXPECT_EQ(db.Fields()[db.FieldIndex("C_WEIGHT_POINTS")].Size, 3);
    EXPECT_EQ(db.Fields()[db.FieldIndex("NAME")].Size, 80);
    EXPECT_DOUBLE_EQ(db.AsFloat("C_WEIGHT_POINTS"), 12.5);
    EXPECT_EQ(db.AsInteger("c_bagsize"), 5) << "names are found without regard to case";
    EXPECT_EQ(db.AsInteger("BIG"), 9000000000LL);
    // AsInteger on a decimal drops the fraction, so -3.05 gives -3.
    EXPECT_EQ(db.AsInteger("NEGATIVE"), -3);
    TDbDateTime stamp = db.AsDateTime("STAMP");
    // Packs the date and the time into single numbers; for example, 2026*10000+5*100+17 =
    // 20260517.
    EXPECT_EQ(stamp.Year * 10000 + stamp.Month * 100 + stamp.Day, 20260517);
    EXPECT_EQ(stamp.Hour * 3600 + stamp.Minute * 60 + stamp.Second, 7 * 3600 + 8 * 60 + 9);
    // An unknown column reads as null and as empty text instead of failing.
    EXPECT_TRUE(db.IsNull("NO_SUCH_COLUMN"));
    EXPECT_EQ(db.AsString("NO_SUCH_COLUMN"), "");
}

TEST_F(ConnectionTest, ChangesAreCommittedWhenTheObjectIsFreedUnlessRolledBack) {
    {
        TfbConnection db(Info());
        // There is no CloseQuery or commit here; the insert must still be kept once the object is
        // freed.
        ASSERT_TRUE(db.ExecSQL("INSERT INTO SPECIES (S_ID) VALUES (1)"));
    }
    {
        TfbConnection db(Info());
        ASSERT_TRUE(db.ExecSQL("INSERT INTO SPECIES (S_ID) VALUES (2)"));
        // CloseQuery first, then Rollback discards insert 2, so only 1 remains.
        db.CloseQuery();
        EXPECT_TRUE(db.Rollback());
    }
    EXPECT_EQ(Value("SELECT LIST(S_ID) FROM SPECIES"), "1");
}

TEST_F(ConnectionTest, StatementWithoutCursorReturnsItsSingleRow) {
    TfbConnection db(Info());
    // INSERT with RETURNING yields one row without a cursor, and a NULL W_ID is filled from the
    // generator, giving 1.
    ASSERT_TRUE(db.OpenQuery("INSERT INTO WEIGHIN (W_ID) VALUES (NULL) RETURNING W_ID"))
        << db.ErrorMessage();
    EXPECT_FALSE(db.Eof());
    EXPECT_EQ(db.AsInteger("W_ID"), 1);
    EXPECT_FALSE(db.Next());
}

TEST_F(ConnectionTest, LoggingWritesLabelledEventsIntoTheDailyFile) {
    const std::string marker =
        "SELECT 'log-" + Dir().Path().filename().string() + "' FROM RDB$DATABASE";
    {
        TfbConnection db(Info(), true);
        ASSERT_TRUE(db.OpenQuery(marker));
    }
    std::string log;
    // The log sits in the station's SQL log directory under today's stamp, and each event has a
    // padded label and ends in CRLF.
    ASSERT_TRUE(ReadFileText(StationPaths()->SqlLogs() + TodayStamp() + ".log", log));
    EXPECT_NE(log.find("Prepare:  " + marker + "\r\n"), std::string::npos);
    EXPECT_NE(log.find("Execute:  " + marker + "\r\n"), std::string::npos);
    EXPECT_NE(log.find("Fetch:    " + marker + "\r\n"), std::string::npos);
    EXPECT_NE(log.find("Commit:  "), std::string::npos);
}

// ---- bad input: false, a readable error, nothing half-written

TEST(ConnectionFailureTest, UnusableFilesFailWithTheEngineErrorAndStayAsTheyWere) {
    testkit::TempDir dir;
    dir.Write("notadb.FDB", std::string(40000, 'x'));
    struct Case {
        const char* Name;
        std::string File;
        const char* MessagePart;
    };
    const Case cases[] = {
        {"missing file", dir.File("missing.FDB"), "No such file"},
        {"not a database", dir.File("notadb.FDB"), "not a valid database"},
        {"directory", dir.Path().string(), "I/O error"},
    };
    // Each file is tried through both entry points: TfbConnection gives the engine's message
    // directly, and ExecuteSQL gives it wrapped, starting with the error class.
    for (const auto& c : cases) {
        TfbConnection db(DatabaseInfoFor(c.File));
        EXPECT_FALSE(db.OpenQuery("SELECT 1 FROM RDB$DATABASE")) << c.Name;
        EXPECT_FALSE(db.Connected()) << c.Name;
        EXPECT_EQ(db.ErrorKind(), TErrorKind::DatabaseEngine) << c.Name;
        EXPECT_NE(db.ErrorMessage().find(c.MessagePart), std::string::npos)
            << c.Name << ": " << db.ErrorMessage();
        TResult done = ExecuteSQL(DatabaseInfoFor(c.File), "DELETE FROM TEAM");
        EXPECT_FALSE(done) << c.Name;
        EXPECT_EQ(done.Message.rfind("<b>Error Class</b> = FbException<br><b>Message</b> = ", 0),
                  0u)
            << c.Name << ": " << done.Message;
    }
    // Failing must neither create the missing file nor change the bad one.
    EXPECT_FALSE(std::filesystem::exists(dir.File("missing.FDB")));
    EXPECT_EQ(dir.Read("notadb.FDB"), std::string(40000, 'x'));
}

TEST_F(ConnectionTest, SqlErrorsFailAndChangeNothing) {
    AddTeam({.Id = 1, .Name = "Pike"});
    struct Case {
        const char* Name;
        const char* Statement;
        const char* MessagePart;
    };
    // Each bad statement must fail with the engine's own wording; 11 characters are more than
    // T_TAG takes.
    const Case cases[] = {
        {"syntax error", "INSRT INTO TEAM (T_ID) VALUES (2)", "Token unknown"},
        {"unknown table", "INSERT INTO NO_TABLE (X) VALUES (2)", "Table unknown"},
        {"primary key", "INSERT INTO TEAM (T_ID, T_TOUR_TEAM_LINK) VALUES (1, 9)",
         "violation of PRIMARY or UNIQUE KEY"},
        {"text too long", "UPDATE TEAM SET T_TAG = '12345678901'", "truncation"},
    };
    for (const auto& c : cases) {
        std::string error = ExecError(c.Statement);
        EXPECT_NE(error.find(c.MessagePart), std::string::npos) << c.Name << ": " << error;
        const std::string tail = std::string("<br><b>SQL</b> = ") + c.Statement;
        // The message must end with the SQL part, and min keeps substr in range when the message
        // is shorter than the tail.
        EXPECT_EQ(error.substr(error.size() - std::min(error.size(), tail.size())), tail) << c.Name;
    }
    // Row 1 is still the only one, with its links intact and T_TAG still empty.
    EXPECT_EQ(Value("SELECT LIST(T_ID || ':' || T_TOUR_TEAM_LINK || ':' || T_TAG) FROM TEAM"),
              "1:1:");
}

TEST_F(ConnectionTest, FileHeldByAnotherProcessFailsReadablyAndWorksOnceReleased) {
    testkit::TIsqlProcess other;
    // With another process holding the file, this process's open fails with the engine's
    // already-opened message.
    ASSERT_TRUE(other.Open(File())) << other.Output();
    TfbConnection db(Info());
    EXPECT_FALSE(db.OpenQuery("SELECT 1 FROM RDB$DATABASE"));
    EXPECT_EQ(db.ErrorKind(), TErrorKind::DatabaseEngine);
    EXPECT_NE(db.ErrorMessage().find("already opened"), std::string::npos) << db.ErrorMessage();
    EXPECT_FALSE(ExecuteSQL(Info(), "INSERT INTO SPECIES (S_ID) VALUES (1)"));
    other.Close();
    // The refused insert left no row once the other process has gone.
    EXPECT_EQ(Integer("SELECT COUNT(*) FROM SPECIES"), 0);
    EXPECT_TRUE(db.OpenQuery("SELECT 1 FROM RDB$DATABASE")) << "the next call connects again";
}

TEST_F(ConnectionTest, ReadOnlyFileRefusesWritesAndKeepsItsData) {
    namespace fs = std::filesystem;
    AddTeam({.Id = 1, .Name = "Pike"});
    // Clearing every write bit makes the file read-only.
    fs::permissions(File(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    std::string error = ExecError("UPDATE TEAM SET T_NAME = 'Perch'");
    EXPECT_EQ(error.rfind("<b>Error Class</b> = FbException<br><b>Message</b> = ", 0), 0u);
    EXPECT_NE(error.find("no permission for read-write access"), std::string::npos) << error;

    fs::permissions(File(), fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(Value("SELECT T_NAME FROM TEAM"), "Pike");
}

TEST_F(ConnectionTest, EngineLocksLiveInTheProgramsOwnDirectory) {
    // One query runs first so the engine has started and put its lock files in place.
    EXPECT_EQ(Value("SELECT 1 FROM RDB$DATABASE"), "1");
    const std::string directory = DatabaseLockDirectory();
    ASSERT_FALSE(directory.empty());
    // The lock directory must be fblock under the station base and must be passed to the engine
    // through FIREBIRD_LOCK.
    EXPECT_EQ(directory, StationPaths()->Base + "fblock");
    ASSERT_NE(std::getenv("FIREBIRD_LOCK"), nullptr);
    EXPECT_EQ(std::getenv("FIREBIRD_LOCK"), directory);
    EXPECT_FALSE(std::filesystem::is_empty(directory)) << "the engine put its lock files there";
}

TEST_F(ConnectionTest, ConfiguredLoginGoesIntoTheInfoAndFilesStillOpen) {
    // The default login is checked, then another is set only long enough to build one info and is
    // restored at once, so later tests see the default.
    const TDatabaseLogin saved = DatabaseLogin();
    EXPECT_EQ(saved.UserName, "tfn");
    EXPECT_EQ(saved.Password, "qjx");
    SetDatabaseLogin({"station", "secret"});
    TDatabaseInfo info = DatabaseInfoFor(File());
    SetDatabaseLogin(saved);
    EXPECT_EQ(info.HostName, "");
    EXPECT_EQ(info.DatabaseName, File());
    EXPECT_EQ(info.UserName, "station");
    EXPECT_EQ(info.Password, "secret");
    TfbConnection db(info);
    ASSERT_TRUE(db.OpenQuery("SELECT TRIM(CURRENT_USER) FROM RDB$DATABASE")) << db.ErrorMessage();
    EXPECT_EQ(db.AsString(0), "SYSDBA") << "embedded access always logs in as SYSDBA";
}

} // namespace
} // namespace ws
