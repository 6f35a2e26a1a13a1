#pragma once
// Private to the database layer: turns the engine's output message into typed column values.
#include "db/fb_api.h"
#include "db/fb_connection.h"

#include <string>
#include <vector>

namespace ws::fb {

struct TFieldValue {
    bool Null = true;
    std::string Text;
    long long Integer = 0;
    double Float = 0;
    TDbDateTime DateTime;
};

class TRowDecoder {
  public:
    // Takes over the statement's output layout; clears the fields when it has none.
    void Describe(Firebird::ThrowStatusWrapper& status, Firebird::IMessageMetadata* metadata);
    void Clear();

    Firebird::IMessageMetadata* Metadata() const { return layout_; }
    unsigned char* Buffer() { return message_.data(); }
    // Decodes the message buffer into the values of the current row (blobs are read through
    // the attachment and transaction that produced the row).
    void Decode(Firebird::ThrowStatusWrapper& status, Firebird::IAttachment* attachment,
                Firebird::ITransaction* transaction);

    const std::vector<TFieldInfo>& Fields() const { return infos_; }
    const TFieldValue* Value(int index) const;

    ~TRowDecoder() { Clear(); }

  private:
    struct TColumn {
        unsigned Type = 0;
        int SubType = 0;
        int Scale = 0;
        unsigned Length = 0;
        unsigned Offset = 0;
        unsigned NullOffset = 0;
    };

    void DecodeColumn(Firebird::ThrowStatusWrapper& status, const TColumn& column,
                      Firebird::IAttachment* attachment, Firebird::ITransaction* transaction,
                      TFieldValue& value);

    Firebird::IMessageMetadata* layout_ = nullptr;
    std::vector<TColumn> columns_;
    std::vector<TFieldInfo> infos_;
    std::vector<unsigned char> message_;
    std::vector<TFieldValue> values_;
};

} // namespace ws::fb
