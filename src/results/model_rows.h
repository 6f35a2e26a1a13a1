#pragma once
// A results table computed from the model, read like an open query: the same columns (names
// and kinds) and values the statement gives, so the one table writer writes both alike.
#include "db/fb_connection.h"
#include "results/results_model.h"

#include <string>
#include <string_view>
#include <vector>

namespace ws {

struct TModelValue {
    bool Null = true;
    std::string Text;
    long long Integer = 0;
    double Float = 0;

    static TModelValue OfText(std::string text);
    // Null without a text.
    static TModelValue OfNullable(const std::optional<std::string>& text);
    static TModelValue OfInteger(long long value);
    // An exact numeric of scale 3, as the database gives it.
    static TModelValue OfThousandths(TThousandths value);
    // A count or sum of exact numerics that is null when there was nothing to sum.
    static TModelValue Nothing() { return {}; }
};

class TModelRows {
  public:
    // Columns of the result; name as the database reports it (upper case).
    void AddField(std::string name, TFieldType type);
    // A row, its cells in the order of the columns, and the key of its place in the order:
    // rows whose keys are equal are rows the statement leaves in no particular order.
    void AddRow(std::vector<TModelValue> cells, std::string tieKey = {});

    const std::vector<std::string>& TieKeys() const { return tieKeys_; }
    std::size_t RowCount() const { return rows_.size(); }
    // The rows reading goes through: all of them, or the first count of a limit.
    std::size_t ReadableRows() const { return rows_.size() < limit_ ? rows_.size() : limit_; }
    // Only the first count rows are read ("first n"); the others stay for comparisons.
    void Limit(std::size_t count) { limit_ = count; }
    void Unlimit() { limit_ = static_cast<std::size_t>(-1); }
    // Reading starts again at the first row.
    void Rewind() { row_ = 0; }

    // The reading side, as on TfbConnection.
    bool Eof() const { return row_ >= rows_.size() || row_ >= limit_; }
    bool Next();
    int FieldCount() const { return static_cast<int>(fields_.size()); }
    const std::vector<TFieldInfo>& Fields() const { return fields_; }
    bool IsNull(int column) const;
    std::string AsString(int column) const { return std::string(AsStringView(column)); }
    std::string_view AsStringView(int column) const;
    long long AsInteger(int column) const;
    double AsFloat(int column) const;
    TResult LastError() const { return TResult::Success(); }

  private:
    const TModelValue* Value(int column) const;

    std::vector<TFieldInfo> fields_;
    std::vector<std::vector<TModelValue>> rows_;
    std::vector<std::string> tieKeys_;
    std::size_t row_ = 0;
    std::size_t limit_ = static_cast<std::size_t>(-1);
};

// A number of thousandths as text, trailing zeros of the decimals left out ("12.5", "7").
std::string ThousandthsText(TThousandths value);

} // namespace ws
