/*
 * Keeps slave weigh-ins in their own Firebird database file, one row per slave, competition guid
 * and slave weigh-in id. Open creates the file from Schema or adds any copied columns it lacks,
 * then reads the id generator into lastId_. Store runs one writer at a time on storeLock_, checks
 * the total and per-slave caps, and upserts one row whose SW_ID becomes the service id.
 * rowsPerSlave_ caches per-slave counts for the cap. MasterResultsText reads the rows of one
 * competition and tournament back as name=value lines.
 */
#include "online/lan_store.h"

#include "db/database_info.h"
#include "db/fb_connection.h"
#include "db/sql_operations.h"
#include "db/weighin_row.h"
#include "online/limits.h"

#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace ws {

namespace {

// The store's copy of the copied weigh-in columns: "W_TOUR_LINK" -> "SW_TOUR_LINK".
constexpr TWeighInTable StoreTable{"SLAVEWEIGHIN", "S", true};

// Adds the table's column prefix, so "W_TEAM_LINK" becomes "SW_TEAM_LINK". The schema, the upsert
// and the read all use this same name.
std::string StoreColumn(std::string_view column) {
    return std::string(StoreTable.ColumnPrefix) + std::string(column);
}

// The slave's weigh-in columns as the weigh-in table has them, required ones not null.
std::vector<std::string> Schema() {
    // The fixed columns come first. SW_ID is filled by the trigger from GEN_SLAVEWEIGHIN_ID when
    // an insert leaves it null.
    std::vector<std::string> script = {"CREATE GENERATOR GEN_SLAVEWEIGHIN_ID;",
                                       "CREATE TABLE SLAVEWEIGHIN (",
                                       " SW_ID Bigint NOT NULL,",
                                       " SW_MASTER_COMPGUID Varchar(40) NOT NULL,",
                                       " SW_SLAVE Varchar(11) NOT NULL,",
                                       " SW_SLAVE_WID Bigint NOT NULL,"};
    for (const auto& column : WeighInColumns())
        if (column.Copied)
            script.push_back(" " + StoreColumn(column.Name) + " " + std::string(column.Type) +
                             (column.Required ? " NOT NULL," : ","));
    // The unique constraint on slave, competition guid and slave weigh-in id is the key the upsert
    // matches on. SET TERM lets the trigger body hold semicolons within one statement.
    for (const char* line :
         {" PRIMARY KEY (SW_ID),",
          " CONSTRAINT UQ_SLAVEWEIGHIN UNIQUE (SW_SLAVE, SW_COMPGUID, SW_SLAVE_WID)", ");",
          "CREATE INDEX IDX_SLAVEWEIGHIN1 ON SLAVEWEIGHIN (SW_MASTER_COMPGUID, SW_TOUR_LINK);",
          "SET TERM ^ ;",
          "CREATE TRIGGER SLAVEWEIGHIN_BI FOR SLAVEWEIGHIN ACTIVE BEFORE INSERT POSITION 0",
          "AS BEGIN", "  IF (NEW.SW_ID IS NULL) THEN NEW.SW_ID = GEN_ID(GEN_SLAVEWEIGHIN_ID, 1);",
          "END^", "SET TERM ; ^"})
        script.emplace_back(line);
    return script;
}

std::string StoreStatement(const TSlaveWeighIn& w, const std::string& masterCompGuid) {
    std::string columns = "SW_MASTER_COMPGUID, SW_SLAVE, SW_SLAVE_WID";
    std::string values =
        SQLQuote(masterCompGuid) + ", " + SQLQuote(w.Slave) + ", " + SQLQuote(w.WeighInId);
    for (std::string_view column : CopiedWeighInColumns()) {
        auto value = w.Values.find(std::string(column));
        columns += ", " + StoreColumn(column);
        // Every copied column is written; a value the weigh-in lacks is stored as an empty string.
        values += ", " + SQLQuote(value == w.Values.end() ? "" : value->second);
    }
    // Matching on the unique key makes a resent weigh-in update its row rather than add one.
    // Because the trigger sets SW_ID only on insert, the row keeps its id, which RETURNING hands
    // back.
    return "UPDATE OR INSERT INTO SLAVEWEIGHIN (" + columns + ") VALUES (" + values +
           ") MATCHING (SW_SLAVE, SW_COMPGUID, SW_SLAVE_WID) RETURNING SW_ID";
}

// A file made before a copied column was listed gets it, rows already stored its default.
TResult AddMissingColumns(const TDatabaseInfo& info) {
    // The connection lives only in the inner block, so it is closed before the script runs.
    std::vector<std::string> present;
    {
        TfbConnection db(info);
        present = TableColumnNames(db, StoreTable.Name);
    }
    auto script = MissingWeighInColumnLines(present, StoreTable);
    // A file that already has every column needs no script and is not touched.
    return script.empty() ? TResult::Success() : RunSQLScript(info, script);
}

} // namespace

TLanStore::TLanStore(std::string file, long long maxPerSlave)
    : file_(std::move(file)), maxPerSlave_(maxPerSlave) {}

TResult TLanStore::Open() {
    TDatabaseInfo info = DatabaseInfoFor(file_);
    std::error_code ignored;
    // A missing file is created and given the schema. If either step fails, the partial file is
    // removed so the next Open starts over.
    if (!fs::exists(file_, ignored)) {
        TResult made = CreateDatabase(info);
        if (made) made = RunSQLScript(info, Schema());
        if (!made) {
            fs::remove(file_, ignored);
            return TResult::Failure(TErrorKind::LanStore, made.Message);
        }
    } else if (TResult upgraded = AddMissingColumns(info); !upgraded) {
        return upgraded;
    }
    if (TResult held = holder_.Hold(file_); !held) return held;
    TfbConnection db(info);
    // GEN_ID with step 0 reads the generator's current value without advancing it, which is the
    // highest SW_ID handed out so far.
    if (!db.OpenQuery("SELECT GEN_ID(GEN_SLAVEWEIGHIN_ID, 0) FROM RDB$DATABASE"))
        return db.LastError();
    lastId_ = db.AsInteger(0);
    return TResult::Success();
}

TResult TLanStore::Store(const TSlaveWeighIn& weighIn, const std::string& masterCompGuid,
                         std::string& serviceId) {
    serviceId.clear();
    // The total cap is read from the atomic lastId_ before the lock and is compared with the
    // highest id given out.
    if (lastId_ >= online_limits::MaxLanStoredWeighIns)
        return TResult::Failure(TErrorKind::LanStore, "The store of slave weigh-ins is full");
    std::lock_guard guard(storeLock_);
    const TSlaveKey key{weighIn.Slave, masterCompGuid};
    long long rows = 0;
    if (TResult counted = CountRows(key, rows); !counted) return counted;
    // At the per-slave cap a weigh-in is still taken when its row exists, because storing it
    // replaces that row and adds none.
    if (rows >= maxPerSlave_ && !RowExists(weighIn))
        return TResult::Failure(TErrorKind::LanStore,
                                "The slave " + weighIn.Slave +
                                    " has sent as many weigh-ins as one slave may");
    const std::string statement = StoreStatement(weighIn, masterCompGuid);
    // The statement is built once, and the closure may run more than once. serviceId is cleared
    // again on failure so no attempt's value is left behind.
    TResult stored = RunInTransactionWithRetry(DatabaseInfoFor(file_), [&](TfbConnection& db) {
        if (!db.OpenQuery(statement) || db.Eof()) return false;
        serviceId = db.AsString(0);
        db.CloseQuery();
        return true;
    });
    if (!stored) {
        serviceId.clear();
        return stored;
    }
    long long id = std::stoll(serviceId);
    // Stores run one at a time, and only an insert draws a new generator value, so an id above
    // lastId_ means a row was added. For example, with lastId_ at 41 an insert returns 42 and the
    // slave's count grows, while a resend returning 17 changes nothing.
    if (id > lastId_) {
        lastId_ = id;
        ++rowsPerSlave_[key];
    }
    return stored;
}

TResult TLanStore::CountRows(const TSlaveKey& key, long long& rows) {
    // Only the first request for a slave and competition counts rows in the database; after that
    // Store keeps the cached figure up to date.
    if (auto known = rowsPerSlave_.find(key); known != rowsPerSlave_.end()) {
        rows = known->second;
        return TResult::Success();
    }
    TfbConnection db(DatabaseInfoFor(file_));
    if (!db.OpenQuery("SELECT COUNT(*) FROM SLAVEWEIGHIN WHERE SW_SLAVE = " + SQLQuote(key.first) +
                      " AND SW_MASTER_COMPGUID = " + SQLQuote(key.second)))
        return db.LastError();
    rows = db.AsInteger(0);
    rowsPerSlave_[key] = rows;
    return TResult::Success();
}

bool TLanStore::RowExists(const TSlaveWeighIn& weighIn) {
    // Without W_COMPGUID the row cannot be matched, so the answer is false and a slave at its cap
    // is refused.
    auto guid = weighIn.Values.find("W_COMPGUID");
    TfbConnection db(DatabaseInfoFor(file_));
    return guid != weighIn.Values.end() &&
           db.OpenQuery("SELECT 1 FROM SLAVEWEIGHIN WHERE SW_SLAVE = " + SQLQuote(weighIn.Slave) +
                        " AND SW_COMPGUID = " + SQLQuote(guid->second) +
                        " AND SW_SLAVE_WID = " + SQLQuote(weighIn.WeighInId)) &&
           !db.Eof();
}

TResult TLanStore::MasterResultsText(const std::string& masterCompGuid, const std::string& tourLink,
                                     std::string& text) {
    text.clear();
    std::string columns = "SW_ID";
    const auto copied = CopiedWeighInColumns();
    // SW_ID is column 0, so copied column i is read at index i + 1.
    for (std::string_view column : copied)
        columns += ", " + StoreColumn(column);
    TfbConnection db(DatabaseInfoFor(file_));
    if (!db.OpenQuery("SELECT " + columns +
                      " FROM SLAVEWEIGHIN WHERE SW_MASTER_COMPGUID = " + SQLQuote(masterCompGuid) +
                      " AND SW_TOUR_LINK = " + SQLQuote(tourLink) + " ORDER BY SW_ID"))
        return db.LastError();
    for (; !db.Eof(); db.Next()) {
        // The names of the master results file, in its order; MS_ID after the tournament link.
        std::string line;
        for (std::size_t i = 0; i < copied.size(); ++i) {
            // The "W_" is dropped, so "W_TEAM_LINK" becomes "MS_TEAM_LINK". Each pair ends with
            // "&" and each line with CRLF.
            std::string name = "MS_" + std::string(copied[i].substr(2));
            line += name + "=" + db.AsString(static_cast<int>(i) + 1) + "&";
            // MS_ID follows the W_TOUR_LINK pair, so the service id stands after the tournament
            // link in each line.
            if (copied[i] == "W_TOUR_LINK") line += "MS_ID=" + db.AsString(0) + "&";
        }
        text += line + "\r\n";
    }
    return TResult::Success();
}

} // namespace ws
