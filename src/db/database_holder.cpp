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
        fb::StopPooling(ConnectionString);
        fb::DetachQuietly(Handle);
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
        auto attachment = std::make_unique<TAttachment>();
        attachment->Handle =
            fb::Provider()->attachDatabase(&status.Wrapper, fb::ConnectionString(info).c_str(),
                                           static_cast<unsigned>(dpb.size()), dpb.data());
        attachment->ConnectionString = fb::ConnectionString(info);
        fb::StartPooling(attachment->ConnectionString);
        attachment_ = std::move(attachment);
        file_ = fileName;
        return TResult::Success();
    } catch (...) {
        auto error = fb::ErrorFromCurrentException();
        return TResult::Failure(error.ErrorClass, error.Message);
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
