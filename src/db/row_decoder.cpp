#include "db/row_decoder.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace ws::fb {

using namespace Firebird;

namespace {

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
std::string ScaledText(long long value, int scale) {
    if (scale >= 0) return std::to_string(value * PowerOfTen(scale));
    const int decimals = -scale;
    std::string digits = std::to_string(value < 0 ? -static_cast<unsigned long long>(value)
                                                  : static_cast<unsigned long long>(value));
    if (static_cast<int>(digits.size()) <= decimals)
        digits.insert(0, decimals + 1 - digits.size(), '0');
    std::string whole = digits.substr(0, digits.size() - decimals);
    std::string fraction = digits.substr(digits.size() - decimals);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    std::string text = (value < 0 ? "-" : "") + whole;
    if (!fraction.empty()) text += "." + fraction;
    return text;
}

template <typename T> std::string ShortestText(T value) {
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

std::string TwoDigits(unsigned value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02u", value % 100);
    return buffer;
}

void SetDate(TFieldValue& value, ISC_DATE date) {
    unsigned year = 0, month = 0, day = 0;
    Util()->decodeDate(date, &year, &month, &day);
    value.DateTime.Year = static_cast<int>(year);
    value.DateTime.Month = static_cast<int>(month);
    value.DateTime.Day = static_cast<int>(day);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04u-%02u-%02u", year % 10000, month % 100, day % 100);
    value.Text = buffer;
}

void SetTime(TFieldValue& value, ISC_TIME time) {
    unsigned hours = 0, minutes = 0, seconds = 0, fractions = 0;
    Util()->decodeTime(time, &hours, &minutes, &seconds, &fractions);
    value.DateTime.Hour = static_cast<int>(hours);
    value.DateTime.Minute = static_cast<int>(minutes);
    value.DateTime.Second = static_cast<int>(seconds);
    value.DateTime.Millisecond = static_cast<int>(fractions / 10); // ten-thousandths
    value.Text = TwoDigits(hours) + ":" + TwoDigits(minutes) + ":" + TwoDigits(seconds);
}

void SetNumbersFromText(TFieldValue& value) {
    const char* begin = value.Text.data();
    const char* end = begin + value.Text.size();
    while (begin < end && *begin == ' ')
        ++begin;
    if (std::from_chars(begin, end, value.Float).ec != std::errc()) value.Float = 0;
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
    for (;;) {
        int result = blob->getSegment(&status, sizeof chunk, chunk, &got);
        if (result != IStatus::RESULT_OK && result != IStatus::RESULT_SEGMENT) break;
        content.append(chunk, got);
    }
    blob->close(&status);
    return content;
}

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
        info.Scale = column.Scale < 0 ? -column.Scale : 0;
        info.Size =
            info.DataType == TFieldType::String ? static_cast<int>(column.Length) : info.Scale;
        infos_.push_back(info);
    }
    message_.assign(metadata->getMessageLength(&status), 0);
}

void TRowDecoder::Decode(ThrowStatusWrapper& status, IAttachment* attachment,
                         ITransaction* transaction) {
    values_.clear();
    for (const TColumn& column : columns_)
        values_.push_back(DecodeColumn(status, column, attachment, transaction));
}

const TFieldValue* TRowDecoder::Value(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= values_.size()) return nullptr;
    return &values_[static_cast<std::size_t>(index)];
}

TFieldValue TRowDecoder::DecodeColumn(ThrowStatusWrapper& status, const TColumn& column,
                                      IAttachment* attachment, ITransaction* transaction) {
    TFieldValue value;
    const unsigned char* at = message_.data() + column.Offset;
    if (Read<short>(message_.data() + column.NullOffset) != 0 || column.Type == SQL_NULL)
        return value;
    value.Null = false;
    switch (column.Type) {
    case SQL_VARYING:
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
        long long raw = column.Type == SQL_SHORT  ? Read<short>(at)
                        : column.Type == SQL_LONG ? Read<int>(at)
                                                  : Read<long long>(at);
        value.Text = ScaledText(raw, column.Scale);
        value.Float = static_cast<double>(raw) * std::pow(10.0, column.Scale);
        value.Integer =
            column.Scale < 0 ? std::llround(value.Float) : raw * PowerOfTen(column.Scale);
        break;
    }
    case SQL_FLOAT:
        value.Float = Read<float>(at);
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
        SetTime(value, Read<ISC_TIME>(at));
        break;
    case SQL_TIMESTAMP: {
        auto stamp = Read<ISC_TIMESTAMP>(at);
        TFieldValue time;
        SetTime(time, stamp.timestamp_time);
        SetDate(value, stamp.timestamp_date);
        value.DateTime.Hour = time.DateTime.Hour;
        value.DateTime.Minute = time.DateTime.Minute;
        value.DateTime.Second = time.DateTime.Second;
        value.DateTime.Millisecond = time.DateTime.Millisecond;
        value.Text += " " + time.Text;
        break;
    }
    case SQL_BOOLEAN:
        value.Integer = Read<unsigned char>(at) ? 1 : 0;
        value.Float = static_cast<double>(value.Integer);
        value.Text = value.Integer ? "1" : "0";
        break;
    case SQL_BLOB:
        value.Text = ReadBlob(status, attachment, transaction, Read<ISC_QUAD>(at));
        SetNumbersFromText(value);
        break;
    default:
        value.Null = true;
        break;
    }
    return value;
}

} // namespace ws::fb
