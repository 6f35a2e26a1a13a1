/*
 * Keeps, for each connection string, a count of holders and a stack of idle attachments, all under
 * one mutex. StartPooling and StopPooling bracket a file being held. TakePooledAttachment pops the
 * most recently returned attachment, and ReturnPooledAttachment pushes one back until
 * db_limits::PooledAttachments are idle. The last StopPooling removes the file's entry and
 * detaches its idle attachments.
 */
#include "db/attachment_pool.h"

#include "db/fb_api.h"
#include "db/limits.h"

#include <map>
#include <mutex>
#include <vector>

namespace ws::fb {

namespace {

struct TPool {
    int Holders = 0;
    std::vector<Firebird::IAttachment*> Idle;
};

std::mutex poolLock;
// Never destroyed, so a holder that outlives static destruction can still let go of its file.
std::map<std::string, TPool>& Pools() {
    static auto* pools = new std::map<std::string, TPool>;
    return *pools;
}

} // namespace

// When detach throws, the attachment is released instead, so the object is still let go and no
// exception from detach leaves here.
void DetachQuietly(Firebird::IAttachment* attachment) {
    if (!attachment) return;
    try {
        TStatus status;
        attachment->detach(&status.Wrapper);
    } catch (...) {
        attachment->release();
    }
}

void StartPooling(const std::string& connectionString) {
    std::lock_guard guard(poolLock);
    ++Pools()[connectionString].Holders;
}

void StopPooling(const std::string& connectionString) {
    std::vector<Firebird::IAttachment*> idle;
    {
        std::lock_guard guard(poolLock);
        auto pool = Pools().find(connectionString);
        if (pool == Pools().end()) return;
        // Other holders still hold the file, so its pool and idle attachments stay.
        if (--pool->second.Holders > 0) return;
        idle.swap(pool->second.Idle);
        Pools().erase(pool);
    }
    // Detached after the lock is dropped, so a slow detach does not block other callers of the
    // pool.
    for (auto* attachment : idle)
        DetachQuietly(attachment);
}

Firebird::IAttachment* TakePooledAttachment(const std::string& connectionString) {
    std::lock_guard guard(poolLock);
    auto pool = Pools().find(connectionString);
    if (pool == Pools().end() || pool->second.Idle.empty()) return nullptr;
    Firebird::IAttachment* attachment = pool->second.Idle.back();
    pool->second.Idle.pop_back();
    return attachment;
}

bool ReturnPooledAttachment(const std::string& connectionString,
                            Firebird::IAttachment* attachment) {
    std::lock_guard guard(poolLock);
    auto pool = Pools().find(connectionString);
    // An unheld file or a full pool refuses the attachment, and the caller then detaches it.
    if (pool == Pools().end() || pool->second.Idle.size() >= db_limits::PooledAttachments)
        return false;
    pool->second.Idle.push_back(attachment);
    return true;
}

} // namespace ws::fb
