/*
 * Keeps the WEIGHIN columns in one table, Entries, which pairs each column's SQL description with
 * the TWeighInRow member that holds its value. Every other function walks that table in its order.
 * The creation script and the ALTER lines use the descriptions. InsertWeighInStatement and
 * WeighInValueText turn members into SQL text. ReadWeighInRow reads a SELECT of
 * WeighInColumnList() by position, so the list order and the read order agree. A variant of member
 * pointers lets one visitor handle whole, decimal, text and optional members by their type.
 */
#include "db/weighin_row.h"

#include "db/fb_connection.h"
#include "db/sql_operations.h"
#include "support/number_text.h"

#include <algorithm>
#include <variant>

namespace ws {
namespace {

using TMember = std::variant<long long TWeighInRow::*, double TWeighInRow::*,
                             std::string TWeighInRow::*, std::optional<long long> TWeighInRow::*>;

// Member points into TWeighInRow, and its type alone decides how the value is written and read.
struct TColumnEntry {
    TWeighInColumn Column;
    TMember Member;
    // The value that leaves the table's default in place.
    bool UnsetWhenZero = false;
};

using V = TWeighInValue;

const std::vector<TColumnEntry>& Entries() {
    // The order here is the table's column order and the position ReadWeighInRow reads. Only Id
    // sets UnsetWhenZero, so an Id of 0 leaves W_ID to the table.
    static const std::vector<TColumnEntry> entries{
        {{"W_ID", "Bigint NOT NULL", "", V::Whole, false, false}, &TWeighInRow::Id, true},
        {{"W_COMPGUID", "Varchar(40)", "", V::Guid, true, true}, &TWeighInRow::CompGuid},
        {{"W_TOUR_LINK", "Bigint", "", V::Whole, true, true}, &TWeighInRow::TourLink},
        {{"W_POSTED_LINK", "Bigint", "-1", V::Whole, false, false}, &TWeighInRow::PostedLink},
        {{"W_TEAM_LINK", "Bigint", "", V::Whole, true, true}, &TWeighInRow::Team},
        {{"W_WHEN", "Timestamp", "current_timestamp", V::Timestamp, true, true},
         &TWeighInRow::When},
        {{"W_SPECIES_LINK", "Bigint", "", V::Whole, true, true}, &TWeighInRow::Species},
        {{"W_FISH", "Integer", "0", V::Whole, true, false}, &TWeighInRow::Fish},
        {{"W_DEAD", "Integer", "0", V::Whole, true, false}, &TWeighInRow::Dead},
        {{"W_SHORT", "Integer", "0", V::Whole, true, false}, &TWeighInRow::Short},
        {{"W_LENGTH", "Decimal(10,3)", "0.0", V::Decimal, true, false}, &TWeighInRow::Length},
        {{"W_WEIGHT", "Decimal(10,3)", "0.0", V::Decimal, true, false}, &TWeighInRow::Weight},
        {{"W_OTHER", "Decimal(10,3)", "0.0", V::Decimal, true, false}, &TWeighInRow::Other},
        {{"W_LATE", "Integer", "0", V::Whole, true, false}, &TWeighInRow::Late},
        {{"W_POINTS", "Decimal(10,3)", "0.0", V::Decimal, true, false}, &TWeighInRow::Points},
        {{"W_DISCARD", "Smallint", "0", V::Whole, true, false}, &TWeighInRow::Discard},
        {{"W_UNIT", "Smallint", "0", V::Whole, true, false}, &TWeighInRow::Unit},
    };
    return entries;
}

std::optional<std::string> ValueText(const TWeighInRow& row, const TColumnEntry& entry) {
    return std::visit(
        [&](auto member) -> std::optional<std::string> {
            const auto& value = row.*member;
            using TValue = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<TValue, std::string>) {
                // An empty string counts as unset, e.g. an empty When leaves the current_timestamp
                // default in place.
                if (value.empty()) return std::nullopt;
                return SQLQuote(value);
            } else if constexpr (std::is_same_v<TValue, double>) {
                // A double is written even at zero, since UnsetWhenZero is checked only for long
                // long members.
                return ShortestNumber(value);
            } else if constexpr (std::is_same_v<TValue, long long>) {
                if (entry.UnsetWhenZero && value == 0) return std::nullopt;
                return std::to_string(value);
            } else {
                // An empty optional, such as a TourLink never set, leaves the column out.
                if (!value) return std::nullopt;
                return std::to_string(*value);
            }
        },
        entry.Member);
}

} // namespace

const std::vector<TWeighInColumn>& WeighInColumns() {
    // The list is built once from Entries on first use, in the same order.
    static const std::vector<TWeighInColumn> columns = [] {
        std::vector<TWeighInColumn> list;
        for (const auto& entry : Entries())
            list.push_back(entry.Column);
        return list;
    }();
    return columns;
}

std::vector<std::string_view> CopiedWeighInColumns() {
    std::vector<std::string_view> names;
    for (const auto& column : WeighInColumns())
        if (column.Copied) names.push_back(column.Name);
    return names;
}

namespace {
// The file's own GUID is the default of the column, so a row copied in keeps its origin.
std::string Definition(const TWeighInColumn& column, const std::string& competitionGuid) {
    // For example, W_FISH gives "Integer DEFAULT 0", and W_TEAM_LINK, which has no default, gives
    // just "Bigint".
    std::string definition(column.Type);
    if (column.Value == TWeighInValue::Guid)
        definition += " DEFAULT " + SQLQuote(competitionGuid);
    else if (!column.Default.empty())
        definition += " DEFAULT " + std::string(column.Default);
    return definition;
}
} // namespace

std::vector<std::string> WeighInTableLines(const std::string& competitionGuid) {
    std::vector<std::string> lines{"CREATE TABLE WEIGHIN", "("};
    for (const auto& column : WeighInColumns())
        lines.push_back(std::string(column.Name) + " " + Definition(column, competitionGuid) + ",");
    lines.push_back("PRIMARY KEY (W_ID)");
    lines.push_back(");");
    return lines;
}

std::vector<std::string> TableColumnNames(TfbConnection& db, std::string_view table) {
    std::vector<std::string> names;
    // The table name is passed as a quoted literal; a failed open or no rows both give an empty
    // list.
    if (db.OpenQuery("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE "
                     "RDB$RELATION_NAME = " +
                     SQLQuote(table)))
        for (; !db.Eof(); db.Next())
            names.push_back(db.AsString(0));
    db.CloseQuery();
    return names;
}

std::vector<std::string> MissingWeighInColumnLines(const std::vector<std::string>& present,
                                                   const TWeighInTable& table) {
    std::vector<std::string> added, filled;
    if (present.empty()) return added; // no table read: nothing to add to
    const std::string tableName(table.Name);
    for (const auto& column : WeighInColumns()) {
        if (table.CopiedOnly && !column.Copied) continue;
        // The prefix is put in front of the full column name.
        std::string name = std::string(table.ColumnPrefix) + std::string(column.Name);
        // Matching is exact, so present must hold names in the same case as the column names.
        if (std::find(present.begin(), present.end(), name) != present.end()) continue;
        // Never NOT NULL here: the rows already stored have no value for it.
        added.push_back("ALTER TABLE " + tableName + " ADD " + name + " " + Definition(column, "") +
                        ";");
        // A new column's default reaches only rows inserted later.
        if (!column.Default.empty())
            filled.push_back("UPDATE " + tableName + " SET " + name + " = " +
                             std::string(column.Default) + " WHERE " + name + " IS NULL;");
    }
    // The COMMIT separates the ALTERs from the UPDATEs so the new columns exist when they are
    // filled; the script runner commits there and goes on.
    if (filled.empty()) return added;
    added.push_back("COMMIT;");
    added.insert(added.end(), filled.begin(), filled.end());
    return added;
}

std::optional<std::string> WeighInValueText(const TWeighInRow& row, std::string_view column) {
    // This is a linear search by exact name; an unknown column gives none, the same as an unset
    // value.
    for (const auto& entry : Entries())
        if (entry.Column.Name == column) return ValueText(row, entry);
    return std::nullopt;
}

std::string WeighInColumnList() {
    std::string list;
    for (const auto& entry : Entries())
        list += (list.empty() ? "" : ", ") + std::string(entry.Column.Name);
    return list;
}

int WeighInColumnIndex(std::string_view name) {
    const auto& entries = Entries();
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].Column.Name == name) return static_cast<int>(i);
    return -1;
}

// Column i of the query is read into entry i's member, so the SELECT must name WeighInColumnList()
// in that order.
TWeighInRow ReadWeighInRow(const TfbConnection& db) {
    TWeighInRow row;
    const auto& entries = Entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const int index = static_cast<int>(i);
        std::visit(
            [&](auto member) {
                auto& value = row.*member;
                using TValue = std::decay_t<decltype(value)>;
                // Only TourLink's optional type keeps a null distinct; the other members take
                // whatever AsString, AsFloat or AsInteger give for it.
                if constexpr (std::is_same_v<TValue, std::string>)
                    value = db.AsString(index);
                else if constexpr (std::is_same_v<TValue, double>)
                    value = db.AsFloat(index);
                else if constexpr (std::is_same_v<TValue, long long>)
                    value = db.AsInteger(index);
                else if (db.IsNull(index))
                    value.reset();
                else
                    value = db.AsInteger(index);
            },
            entries[i].Member);
    }
    return row;
}

// Unset columns are left out of both lists so the table's defaults fill them. A default row omits
// W_ID, W_COMPGUID, W_TOUR_LINK and W_WHEN and writes the other thirteen.
std::string InsertWeighInStatement(const TWeighInRow& row) {
    std::string columns, values;
    for (const auto& entry : Entries()) {
        auto value = ValueText(row, entry);
        if (!value) continue;
        columns += (columns.empty() ? "" : ", ") + std::string(entry.Column.Name);
        values += (values.empty() ? "" : ", ") + *value;
    }
    return "INSERT INTO WEIGHIN (" + columns + ") VALUES (" + values + ")";
}

} // namespace ws
