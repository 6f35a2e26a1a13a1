/*
 * Builds the cells and reading side of results tables computed from the model. Each TModelValue
 * factory fills the text, integer and float forms together, so whichever accessor the table writer
 * calls finds a value. TModelRows collects columns with AddField and rows with AddRow, then is
 * read like an open query: Rewind, test Eof, read the current row through the As accessors, then
 * Next. A column out of range, or reading past the last readable row, gives null, empty text or
 * zero rather than failing.
 */
#include "results/model_rows.h"

#include <cmath>

namespace ws {

std::string ThousandthsText(TThousandths value) {
    // Negating after the unsigned cast gives the magnitude even for the most negative value, where
    // negating the signed value would overflow.
    unsigned long long magnitude = value < 0 ? -static_cast<unsigned long long>(value)
                                             : static_cast<unsigned long long>(value);
    std::string text = value < 0 ? "-" : "";
    text += std::to_string(magnitude / 1000);
    unsigned fraction = static_cast<unsigned>(magnitude % 1000);
    if (fraction == 0) return text;
    // Adding 1000 keeps the leading zeros of the three decimals: 12050 gives fraction 50, "1050",
    // then "050", then "05" once trailing zeros go, so the text is "12.05".
    std::string decimals = std::to_string(1000 + fraction).substr(1);
    while (decimals.back() == '0')
        decimals.pop_back();
    return text + "." + decimals;
}

TModelValue TModelValue::OfText(std::string text) {
    TModelValue value;
    value.Null = false;
    value.Text = std::move(text);
    return value;
}

TModelValue TModelValue::OfNullable(const std::optional<std::string>& text) {
    return text ? OfText(*text) : TModelValue{};
}

TModelValue TModelValue::OfInteger(long long number) {
    TModelValue value;
    value.Null = false;
    value.Text = std::to_string(number);
    value.Integer = number;
    value.Float = static_cast<double>(number);
    return value;
}

TModelValue TModelValue::OfThousandths(TThousandths number) {
    TModelValue value;
    value.Null = false;
    value.Text = ThousandthsText(number);
    // As the database layer turns a scaled integer into a double.
    value.Float = static_cast<double>(number) * std::pow(10.0, -3);
    value.Integer = std::llround(value.Float);
    return value;
}

void TModelRows::AddField(std::string name, TFieldType type) {
    TFieldInfo field;
    field.Name = std::move(name);
    field.DataType = type;
    if (type == TFieldType::BCD) field.Scale = field.Size = 3;
    fields_.push_back(std::move(field));
}

void TModelRows::AddRow(std::vector<TModelValue> cells, std::string tieKey) {
    rows_.push_back(std::move(cells));
    tieKeys_.push_back(std::move(tieKey));
}

// Moves to the next row and tells whether that row can still be read; once at the end it stays
// there and returns false.
bool TModelRows::Next() {
    if (Eof()) return false;
    ++row_;
    return !Eof();
}

// Every accessor goes through this check, so a bad column or a cursor past the end or the limit
// reads as a missing value.
const TModelValue* TModelRows::Value(int column) const {
    if (Eof() || column < 0 || static_cast<std::size_t>(column) >= rows_[row_].size())
        return nullptr;
    return &rows_[row_][static_cast<std::size_t>(column)];
}

bool TModelRows::IsNull(int column) const {
    const TModelValue* value = Value(column);
    return !value || value->Null;
}

std::string_view TModelRows::AsStringView(int column) const {
    const TModelValue* value = Value(column);
    return value ? std::string_view(value->Text) : std::string_view();
}

long long TModelRows::AsInteger(int column) const {
    const TModelValue* value = Value(column);
    return value ? value->Integer : 0;
}

double TModelRows::AsFloat(int column) const {
    const TModelValue* value = Value(column);
    return value ? value->Float : 0;
}

} // namespace ws
