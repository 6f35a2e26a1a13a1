#include "online/lan_sessions.h"

#include "online/limits.h"
#include "support/password_hash.h"
#include "support/text_utils.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

namespace ws {
namespace {

using namespace online_limits;

constexpr std::size_t SessionBytes = 16;

std::string NewSessionId() {
    unsigned char bytes[SessionBytes];
    if (RAND_bytes(bytes, sizeof bytes) != 1) return {};
    return HexText(std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes), true);
}

} // namespace

TLanSessions::TLanSessions(std::string passwordHash, TNow now)
    : PasswordHash(std::move(passwordHash)), Now(std::move(now)) {}

TLanLogin TLanSessions::Login(const std::string& password, const std::string& address,
                              std::string& session) {
    session.clear();
    {
        std::lock_guard guard(Lock);
        if (Refused(address, Now())) return TLanLogin::TooManyFailures;
    }
    // The slow hash runs outside the lock, so other requests are not held up by it.
    const bool right = VerifyPassword(password, PasswordHash);
    std::lock_guard guard(Lock);
    const auto now = Now();
    if (!right) {
        NoteFailure(address, now);
        return TLanLogin::WrongPassword;
    }
    session = NewSessionId();
    if (session.empty()) return TLanLogin::WrongPassword;
    DropExpired(now);
    if (Sessions.size() >= MaxLanSessions) Sessions.pop_front();
    Sessions.push_back({session, now + LanSessionLifetime});
    return TLanLogin::Ok;
}

bool TLanSessions::IsLive(const std::string& session) {
    std::lock_guard guard(Lock);
    DropExpired(Now());
    return Find(session) >= 0;
}

void TLanSessions::Logout(const std::string& session) {
    std::lock_guard guard(Lock);
    int index = Find(session);
    if (index >= 0) Sessions.erase(Sessions.begin() + index);
}

void TLanSessions::DropExpired(TClock::time_point now) {
    std::erase_if(Sessions, [now](const TSession& s) { return s.Expires <= now; });
}

int TLanSessions::Find(const std::string& session) const {
    const std::string wanted = UpperCase(Trim(session));
    int found = -1;
    for (std::size_t i = 0; i < Sessions.size(); ++i) {
        const std::string& id = Sessions[i].Id;
        if (wanted.size() == id.size() && CRYPTO_memcmp(wanted.data(), id.data(), id.size()) == 0)
            found = static_cast<int>(i);
    }
    return found;
}

bool TLanSessions::Refused(const std::string& address, TClock::time_point now) {
    auto entry = Failures.find(address);
    if (entry == Failures.end()) return false;
    if (now - entry->second.Since >= LanLoginFailureWindow) {
        Failures.erase(entry);
        return false;
    }
    return entry->second.Count >= MaxLanLoginFailures;
}

void TLanSessions::NoteFailure(const std::string& address, TClock::time_point now) {
    auto [entry, added] = Failures.try_emplace(address, TFailures{0, now});
    if (now - entry->second.Since >= LanLoginFailureWindow) entry->second = {0, now};
    ++entry->second.Count;
    if (added && Failures.size() > MaxLanFailingAddresses) {
        // The address whose window began longest ago goes.
        auto oldest = Failures.begin();
        for (auto it = Failures.begin(); it != Failures.end(); ++it)
            if (it->second.Since < oldest->second.Since) oldest = it;
        Failures.erase(oldest);
    }
}

} // namespace ws
