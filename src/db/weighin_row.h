#pragma once
// One weigh-in as the WEIGHIN table holds it, and the table's columns written once: the
// creation script, the schema upgrade, the station's writer, the copies between stations and
// the tests' rows all take them from here. How to add a column: README, "A weigh-in column".
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ws {

class TfbConnection;

// Unset members (Id 0, an empty When or CompGuid, no TourLink) leave the table's default.
struct TWeighInRow {
    long long Team = 0;
    long long Species = 1;
    long long Fish = 1;
    double Weight = 0;
    double Points = 0;
    std::string When; // "YYYY-MM-DD HH:MM:SS"; empty: the time of the insert
    long long Dead = 0;
    long long Short = 0;
    double Length = 0;
    long long Late = 0; // bag penalty points
    double Other = 0;   // the tournament bonus (negative: a penalty)
    long long Discard = 0;
    long long Id = 0; // 0: the next id of the file's generator
    std::optional<long long> TourLink;
    long long PostedLink = -1; // the master's row this one was copied from
    long long Unit = 0;        // 0 metric, 1 imperial
    std::string CompGuid;
    bool operator==(const TWeighInRow&) const = default;
};

// What a column's value is, for checking a value that arrives from elsewhere.
enum class TWeighInValue { Whole, Decimal, Timestamp, Guid };

struct TWeighInColumn {
    std::string_view Name;    // "W_FISH"
    std::string_view Type;    // "Integer", "Bigint NOT NULL"
    std::string_view Default; // the table's default as SQL; empty: none (the file's GUID for Guid)
    TWeighInValue Value;
    // Travels with a row copied to another station (the LAN store, the master's results);
    // a copied row without a Required column is refused.
    bool Copied;
    bool Required;
};

// The columns in the table's order.
const std::vector<TWeighInColumn>& WeighInColumns();
// The columns a copied row carries, in the table's order.
std::vector<std::string_view> CopiedWeighInColumns();

// "CREATE TABLE WEIGHIN (...)" for a file of the competition.
std::vector<std::string> WeighInTableLines(const std::string& competitionGuid);
// A table holding weigh-in columns: WEIGHIN itself, or a copy of the copied columns under a
// prefix (the LAN store's SLAVEWEIGHIN: "SW_FISH").
struct TWeighInTable {
    std::string_view Name;
    std::string_view ColumnPrefix;
    bool CopiedOnly;
};
inline constexpr TWeighInTable WeighInTable{"WEIGHIN", "", false};

// The column names of a table of the file, in upper case; none when it cannot be read.
std::vector<std::string> TableColumnNames(TfbConnection& db, std::string_view table);
// For each column the table lacks (present: its names in upper case): "ALTER TABLE ... ADD",
// then after a commit the column's default into the rows the table already has.
std::vector<std::string> MissingWeighInColumnLines(const std::vector<std::string>& present,
                                                   const TWeighInTable& table = WeighInTable);

// Every listed column, comma-separated in the list's order: what a SELECT names for
// ReadWeighInRow to read its rows.
std::string WeighInColumnList();
// A column's place in the list (and so in such a SELECT); -1 when it is not listed.
int WeighInColumnIndex(std::string_view name);
// The current row of a SELECT of WeighInColumnList(); an SQL null reads as 0 or empty.
TWeighInRow ReadWeighInRow(const TfbConnection& db);

// The row's value of a column as SQL text (quoted where needed); none when it is unset.
std::optional<std::string> WeighInValueText(const TWeighInRow& row, std::string_view column);
// "INSERT INTO WEIGHIN (...) VALUES (...)" of the row's set columns, without a terminator.
std::string InsertWeighInStatement(const TWeighInRow& row);

} // namespace ws
