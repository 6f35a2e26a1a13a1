#pragma once
// The kinds of query columns.

namespace ws {

// Column kinds, numbered as the HTML table toolkit's column data types.
enum class TFieldType : int {
    Unknown = 0,
    String = 1,
    SmallInt = 2,
    Integer = 3,
    Boolean = 5,
    Float = 6,
    BCD = 8, // exact numeric with decimals (Decimal, Numeric)
    Date = 9,
    Time = 10,
    DateTime = 11,
    Blob = 15, // binary blob
    Memo = 16, // text blob
    LargeInt = 25,
};

} // namespace ws
