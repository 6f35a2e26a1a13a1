/*
 * Turns the engine's binary output message into per-column values. Describe reads the statement's
 * output metadata into column layouts and TFieldInfo entries and sizes the message buffer that
 * rows are fetched into. Decode must follow each fetch. For every column it fills one TFieldValue
 * with its null flag, its text and the numeric and date forms that apply. The decoder keeps the
 * metadata until Clear releases it.
 */
#include "db/row_decoder.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace ws::fb {

using namespace Firebird;

namespace {

// memcpy reads a value at any offset of the message buffer, aligned or not.
template <typename T> T Read(const unsigned char* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

long long PowerOfTen(int exponent) {
    long long result = 1;
    while (exponent-- > 0)
        result *= 10;
    return result;
}

// An exact numeric as text: "12.5" for 12.500, "-0.25", "7"; trailing zeros are dropped.
void SetScaledText(std::string& text, long long value, int scale) {
    // A positive scale multiplies: value 7 at scale 2 gives "700".
    if (scale >= 0) {
        text = std::to_string(value * PowerOfTen(scale));
        return;
    }
    const int decimals = -scale;
    char digits[32];
    // The magnitude is taken in unsigned arithmetic, so the most negative long long converts too.
    unsigned long long magnitude = value < 0 ? -static_cast<unsigned long long>(value)
                                             : static_cast<unsigned long long>(value);
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    // Pads with zeros so at least one digit precedes the point: 25 at scale -2 becomes "520"
    // backwards, which gives "-0.25" for -25.
    while (count <= decimals)
        digits[count++] = '0';
    // digits holds the number backwards; the lowest decimals that are 0 are left out.
    int lowest = 0;
    while (lowest < decimals && digits[lowest] == '0')
        ++lowest;
    text.clear();
    if (value < 0) text += '-';
    // Whole digits come from the highest down to the first decimal, then decimals down to the
    // lowest kept one. 12500 at scale -3 has digits "00521" and lowest 2, giving "12" then ".5".
    for (int i = count - 1; i >= decimals; --i)
        text += digits[i];
    if (lowest < decimals) {
        text += '.';
        for (int i = decimals - 1; i >= lowest; --i)
            text += digits[i];
    }
}

// 10 to the power of a column's scale, as std::pow gives it, for every scale a column can have.
double ScaleFactor(int scale) {
    // Entry s + 18 holds 10^s for s from -18 to 18; any other scale uses std::pow directly, so
    // both paths give the same value.
    static const auto factors = [] {
        std::array<double, 37> table{};
        for (int s = -18; s <= 18; ++s)
            table[static_cast<std::size_t>(s + 18)] = std::pow(10.0, s);
        return table;
    }();
    if (scale < -18 || scale > 18) return std::pow(10.0, scale);
    return factors[static_cast<std::size_t>(scale + 18)];
}

template <typename T> std::string ShortestText(T value) {
    char buffer[64];
    // to_chars without a format writes the shortest text that reads back to the same value; an
    // error yields empty text.
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

// Writes exactly width zero-padded digits and keeps only the lowest ones; callers reduce the value
// first, and width must not exceed 8.
void AppendDigits(std::string& text, unsigned value, int width) {
    char digits[8];
    for (int i = width - 1; i >= 0; --i) {
        digits[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    text.append(digits, static_cast<std::size_t>(width));
}

// "YYYY-MM-DD"
void SetDate(TFieldValue& value, ISC_DATE date) {
    unsigned year = 0, month = 0, day = 0;
    Util()->decodeDate(date, &year, &month, &day);
    value.DateTime.Year = static_cast<int>(year);
    value.DateTime.Month = static_cast<int>(month);
    value.DateTime.Day = static_cast<int>(day);
    value.Text.clear();
    // The year is cut to four digits and month and day to two, as AppendDigits keeps only that
    // many.
    AppendDigits(value.Text, year % 10000, 4);
    value.Text += '-';
    AppendDigits(value.Text, month % 100, 2);
    value.Text += '-';
    AppendDigits(value.Text, day % 100, 2);
}

// "HH:MM:SS" appended to text.
void AppendTime(TFieldValue& value, ISC_TIME time, std::string& text) {
    unsigned hours = 0, minutes = 0, seconds = 0, fractions = 0;
    Util()->decodeTime(time, &hours, &minutes, &seconds, &fractions);
    value.DateTime.Hour = static_cast<int>(hours);
    value.DateTime.Minute = static_cast<int>(minutes);
    value.DateTime.Second = static_cast<int>(seconds);
    value.DateTime.Millisecond = static_cast<int>(fractions / 10); // ten-thousandths
    // The text stops at seconds; milliseconds appear only in DateTime.
    AppendDigits(text, hours % 100, 2);
    text += ':';
    AppendDigits(text, minutes % 100, 2);
    text += ':';
    AppendDigits(text, seconds % 100, 2);
}

void SetNumbersFromText(TFieldValue& value) {
    const char* begin = value.Text.data();
    const char* end = begin + value.Text.size();
    // Leading spaces are skipped; trailing ones, as in padded SQL_TEXT, stop the integer parse
    // short of the end.
    while (begin < end && *begin == ' ')
        ++begin;
    if (std::from_chars(begin, end, value.Float).ec != std::errc()) value.Float = 0;
    // Integer is the rounded double, e.g. "12.7" gives 13. Text that is a whole number right to
    // its end replaces it with the exact value, which keeps digits a double would lose.
    value.Integer = std::llround(value.Float);
    long long whole = 0;
    auto parsed = std::from_chars(begin, end, whole);
    if (parsed.ec == std::errc() && parsed.ptr == end) value.Integer = whole;
}

std::string ReadBlob(ThrowStatusWrapper& status, IAttachment* attachment, ITransaction* transaction,
                     ISC_QUAD id) {
    IBlob* blob = attachment->openBlob(&status, transaction, &id, 0, nullptr);
    std::string content;
    char chunk[16384];
    unsigned got = 0;
    // Collects the blob into one string; RESULT_SEGMENT marks a partial segment that filled the
    // chunk, any other result ends the loop, and engine errors throw through status.
    for (;;) {
        int result = blob->getSegment(&status, sizeof chunk, chunk, &got);
        if (result != IStatus::RESULT_OK && result != IStatus::RESULT_SEGMENT) break;
        content.append(chunk, got);
    }
    blob->close(&status);
    return content;
}

// Integer types with a negative scale are exact decimals and map to BCD; a blob of subtype 1 is
// text.
TFieldType TypeOf(unsigned type, int subType, int scale) {
    switch (type) {
    case SQL_TEXT:
    case SQL_VARYING:
        return TFieldType::String;
    case SQL_SHORT:
        return scale < 0 ? TFieldType::BCD : TFieldType::SmallInt;
    case SQL_LONG:
        return scale < 0 ? TFieldType::BCD : TFieldType::Integer;
    case SQL_INT64:
        return scale < 0 ? TFieldType::BCD : TFieldType::LargeInt;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return TFieldType::Float;
    case SQL_TYPE_DATE:
        return TFieldType::Date;
    case SQL_TYPE_TIME:
        return TFieldType::Time;
    case SQL_TIMESTAMP:
        return TFieldType::DateTime;
    case SQL_BOOLEAN:
        return TFieldType::Boolean;
    case SQL_BLOB:
        return subType == 1 ? TFieldType::Memo : TFieldType::Blob;
    default:
        return TFieldType::Unknown;
    }
}

} // namespace

void TRowDecoder::Clear() {
    // Releases the metadata that Describe took over from Run.
    if (layout_) layout_->release();
    layout_ = nullptr;
    columns_.clear();
    infos_.clear();
    message_.clear();
    values_.clear();
}

void TRowDecoder::Describe(ThrowStatusWrapper& status, IMessageMetadata* metadata) {
    Clear();
    if (!metadata) return;
    layout_ = metadata;
    const unsigned count = metadata->getCount(&status);
    for (unsigned i = 0; i < count; ++i) {
        TColumn column;
        // The low bit of a type flags a nullable column; clearing it lets the switches match plain
        // type codes.
        column.Type = metadata->getType(&status, i) & ~1u;
        column.SubType = metadata->getSubType(&status, i);
        column.Scale = metadata->getScale(&status, i);
        column.Length = metadata->getLength(&status, i);
        column.Offset = metadata->getOffset(&status, i);
        column.NullOffset = metadata->getNullOffset(&status, i);
        columns_.push_back(column);

        TFieldInfo info;
        info.Name = metadata->getAlias(&status, i);
        if (info.Name.empty()) info.Name = metadata->getField(&status, i);
        info.Relation = metadata->getRelation(&status, i);
        info.DataType = TypeOf(column.Type, column.SubType, column.Scale);
        // Scale is stored as a positive count of decimals; Size is the byte length for text and
        // the decimal count for all else.
        info.Scale = column.Scale < 0 ? -column.Scale : 0;
        info.Size =
            info.DataType == TFieldType::String ? static_cast<int>(column.Length) : info.Scale;
        infos_.push_back(info);
    }
    // Each fetched row lands in this zero-filled buffer at the offsets read above.
    message_.assign(metadata->getMessageLength(&status), 0);
}

void TRowDecoder::Decode(ThrowStatusWrapper& status, IAttachment* attachment,
                         ITransaction* transaction) {
    // The values of the previous row are overwritten: their texts keep their memory.
    values_.resize(columns_.size());
    for (std::size_t i = 0; i < columns_.size(); ++i)
        DecodeColumn(status, columns_[i], attachment, transaction, values_[i]);
}

const TFieldValue* TRowDecoder::Value(int index) const {
    // Out-of-range indexes, including -1 and any index before the first Decode, give nullptr.
    if (index < 0 || static_cast<std::size_t>(index) >= values_.size()) return nullptr;
    return &values_[static_cast<std::size_t>(index)];
}

void TRowDecoder::DecodeColumn(ThrowStatusWrapper& status, const TColumn& column,
                               IAttachment* attachment, ITransaction* transaction,
                               TFieldValue& value) {
    // All fields are reset first, so nothing from the previous row survives a null or an unknown
    // type.
    value.Null = true;
    value.Text.clear();
    value.Integer = 0;
    value.Float = 0;
    value.DateTime = {};
    const unsigned char* at = message_.data() + column.Offset;
    // A nonzero short at the null offset marks null; the SQL_NULL type is null regardless.
    if (Read<short>(message_.data() + column.NullOffset) != 0 || column.Type == SQL_NULL) return;
    value.Null = false;
    switch (column.Type) {
    case SQL_VARYING:
        // A varying value starts with its byte length as an unsigned short, followed by the bytes.
        value.Text.assign(reinterpret_cast<const char*>(at + 2), Read<unsigned short>(at));
        SetNumbersFromText(value);
        break;
    case SQL_TEXT:
        value.Text.assign(reinterpret_cast<const char*>(at), column.Length);
        SetNumbersFromText(value);
        break;
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        // The raw value is read at its storage width; raw 12345 at scale -2 gives Text "123.45",
        // Float 123.45 and Integer 123.
        long long raw = column.Type == SQL_SHORT  ? Read<short>(at)
                        : column.Type == SQL_LONG ? Read<int>(at)
                                                  : Read<long long>(at);
        SetScaledText(value.Text, raw, column.Scale);
        value.Float = static_cast<double>(raw) * ScaleFactor(column.Scale);
        value.Integer =
            column.Scale < 0 ? std::llround(value.Float) : raw * PowerOfTen(column.Scale);
        break;
    }
    case SQL_FLOAT:
        value.Float = Read<float>(at);
        // The text comes from the float itself, so 0.1f reads "0.1" rather than the digits of the
        // widened double.
        value.Text = ShortestText(Read<float>(at));
        value.Integer = std::llround(value.Float);
        break;
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        value.Float = Read<double>(at);
        value.Text = ShortestText(value.Float);
        value.Integer = std::llround(value.Float);
        break;
    case SQL_TYPE_DATE:
        SetDate(value, Read<ISC_DATE>(at));
        break;
    case SQL_TYPE_TIME:
        AppendTime(value, Read<ISC_TIME>(at), value.Text);
        break;
    case SQL_TIMESTAMP: {
        auto stamp = Read<ISC_TIMESTAMP>(at);
        SetDate(value, stamp.timestamp_date);
        value.Text += ' ';
        AppendTime(value, stamp.timestamp_time, value.Text);
        break;
    }
    case SQL_BOOLEAN:
        value.Integer = Read<unsigned char>(at) ? 1 : 0;
        value.Float = static_cast<double>(value.Integer);
        value.Text = value.Integer ? "1" : "0";
        break;
    case SQL_BLOB:
        // Text and binary blobs alike are read whole into Text.
        value.Text = ReadBlob(status, attachment, transaction, Read<ISC_QUAD>(at));
        SetNumbersFromText(value);
        break;
    default:
        value.Null = true;
        break;
    }
}

} // namespace ws::fb
