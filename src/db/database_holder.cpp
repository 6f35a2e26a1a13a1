#include "db/database_holder.h"

#include "db/attachment_pool.h"
#include "db/engine.h"
#include "db/fb_api.h"

namespace ws {

// The holder's own attachment keeps the file open; while it exists, connections to the file
// hand their attachments on to each other.
struct TDatabaseHolder::TAttachment {
    std::string ConnectionString;
    Firebird::IAttachment* Handle = nullptr;

    ~TAttachment() {
        if (!Handle) return;
        // Handed on while others hold the file; the last holder's release detaches them all.
        if (!fb::ReturnPooledAttachment(ConnectionString, Handle)) fb::DetachQuietly(Handle);
        fb::StopPooling(ConnectionString);
    }
};

TDatabaseHolder::TDatabaseHolder() = default;

TDatabaseHolder::~TDatabaseHolder() {
    Release();
}

TResult TDatabaseHolder::Hold(const std::string& fileName) {
    std::lock_guard guard(lock_);
    if (attachment_ && file_ == fileName) return TResult::Success();
    attachment_.reset();
    file_.clear();
    TResult started = InitDatabaseEngine();
    if (!started) return started;
    try {
        TDatabaseInfo info = DatabaseInfoFor(fileName);
        auto dpb = fb::AttachParameters(info);
        fb::TStatus status;
        const std::string connectionString = fb::ConnectionString(info);
        auto attachment = std::make_unique<TAttachment>();
        // A file someone else holds is open already: an idle attachment of it will do, which
        // spares attaching (and the write of the database header that comes with it).
        attachment->Handle = fb::TakePooledAttachment(connectionString);
        if (!attachment->Handle)
            attachment->Handle =
                fb::Provider()->attachDatabase(&status.Wrapper, connectionString.c_str(),
                                               static_cast<unsigned>(dpb.size()), dpb.data());
        attachment->ConnectionString = connectionString;
        fb::StartPooling(connectionString);
        attachment_ = std::move(attachment);
        file_ = fileName;
        return TResult::Success();
    } catch (...) {
        auto error = fb::ErrorFromCurrentException();
        return TResult::Failure(error.Kind, error.Message);
    }
}

void TDatabaseHolder::Release() {
    std::lock_guard guard(lock_);
    attachment_.reset();
    file_.clear();
}

std::string TDatabaseHolder::HeldFile() const {
    std::lock_guard guard(lock_);
    return file_;
}

} // namespace ws
