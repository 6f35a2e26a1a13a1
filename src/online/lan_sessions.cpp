/*
 * Keeps the venue-network service's logins and sessions behind one mutex. Login checks whether the
 * attempt is refused and charges it as a failure under the lock, then checks the password hash
 * without the lock, then takes the failure back and makes a session when the hash matched. IsLive,
 * Logout and BindSlave find sessions through Find. IsLive and BindSlave drop expired sessions
 * first, so neither ever finds one past its Expires.
 */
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

// Sixteen random bytes turned into hexadecimal text. When OpenSSL cannot supply randomness the id
// is empty, and Login then reports a failed login.
std::string NewSessionId() {
    unsigned char bytes[SessionBytes];
    if (RAND_bytes(bytes, sizeof bytes) != 1) return {};
    return HexText(std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes), true);
}

} // namespace

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx). For example, "é" is 0xC3 0xA9
// and only 0xC3 counts, so ten such letters are twenty bytes but ten characters.
bool IsLongEnoughStationPassword(const std::string& password) {
    std::size_t characters = 0;
    for (unsigned char c : password)
        characters += (c & 0xC0) != 0x80;
    return characters >= MinLanPasswordLength;
}

TLanSessions::TLanSessions(std::string passwordHash, TNow now)
    : passwordHash_(std::move(passwordHash)), now_(std::move(now)) {}

TLanLogin TLanSessions::Login(const std::string& password, const std::string& address,
                              std::string& session) {
    session.clear();
    {
        std::lock_guard guard(lock_);
        const auto now = now_();
        // Refused and NoteFailure share one hold of the lock, so no other attempt can slip in
        // between the check and the charge.
        if (Refused(address, now)) return TLanLogin::TooManyFailures;
        NoteFailure(address, now);
    }
    // The slow hash runs outside the lock, so other requests are not held up by it.
    const bool right = VerifyPassword(password, passwordHash_);
    std::lock_guard guard(lock_);
    const auto now = now_();
    // A wrong password returns here with its failure still noted.
    if (!right) return TLanLogin::WrongPassword;
    TakeBackFailure(address, now);
    session = NewSessionId();
    // Without randomness no session is recorded and the caller sees an empty session.
    if (session.empty()) return TLanLogin::WrongPassword;
    DropExpired(now);
    // Expired sessions go first, so the cap ends a live session only when 256 are live. The front
    // is the oldest because every session gets the same lifetime.
    if (sessions_.size() >= MaxLanSessions) sessions_.pop_front();
    sessions_.push_back({session, now + LanSessionLifetime});
    return TLanLogin::Ok;
}

bool TLanSessions::IsLive(const std::string& session) {
    std::lock_guard guard(lock_);
    DropExpired(now_());
    return Find(session) >= 0;
}

void TLanSessions::Logout(const std::string& session) {
    std::lock_guard guard(lock_);
    int index = Find(session);
    if (index >= 0) sessions_.erase(sessions_.begin() + index);
}

bool TLanSessions::BindSlave(const std::string& session, const std::string& slave) {
    std::lock_guard guard(lock_);
    DropExpired(now_());
    int index = Find(session);
    if (index < 0 || slave.empty()) return false;
    std::string& bound = sessions_[static_cast<std::size_t>(index)].Slave;
    // The first slave to ask binds the session; later calls only compare against it.
    if (bound.empty()) bound = slave;
    return bound == slave;
}

void TLanSessions::DropExpired(TClock::time_point now) {
    std::erase_if(sessions_, [now](const TSession& s) { return s.Expires <= now; });
}

int TLanSessions::Find(const std::string& session) const {
    // The input is trimmed and upper-cased because ids are made upper-case, so a lower-case cookie
    // value still matches.
    const std::string wanted = UpperCase(Trim(session));
    int found = -1;
    for (std::size_t i = 0; i < sessions_.size(); ++i) {
        const std::string& id = sessions_[i].Id;
        // Every id is compared and the loop never stops early, so the time taken does not show how
        // far a guess matched. Ids of the wrong size fail at once.
        if (wanted.size() == id.size() && CRYPTO_memcmp(wanted.data(), id.data(), id.size()) == 0)
            found = static_cast<int>(i);
    }
    return found;
}

bool TLanSessions::Refused(const std::string& address, TClock::time_point now) {
    // Station-wide failures older than one minute leave from the front. If 30 wrong passwords
    // arrive within 20 seconds, every login is refused until the first of them is a minute old.
    while (!stationFailures_.empty() && now - stationFailures_.front() >= LanStationFailureWindow)
        stationFailures_.pop_front();
    if (stationFailures_.size() >= MaxLanStationLoginFailures) return true;
    auto entry = failures_.find(address);
    if (entry == failures_.end()) return false;
    // A per-address entry whose ten-minute window has passed is forgotten, and the address starts
    // afresh.
    if (now - entry->second.Since >= LanLoginFailureWindow) {
        failures_.erase(entry);
        return false;
    }
    return entry->second.Count >= MaxLanLoginFailures;
}

void TLanSessions::NoteFailure(const std::string& address, TClock::time_point now) {
    stationFailures_.push_back(now);
    auto [entry, added] = failures_.try_emplace(address, TFailures{0, now});
    // An existing entry keeps its Since. One whose window has passed restarts at zero from now, so
    // Since marks the first failure of the current window.
    if (now - entry->second.Since >= LanLoginFailureWindow) entry->second = {0, now};
    ++entry->second.Count;
    // Only a newly added address can push the map past its cap, so eviction is checked only then.
    if (added && failures_.size() > MaxLanFailingAddresses) {
        // The address whose window began longest ago goes.
        auto oldest = failures_.begin();
        for (auto it = failures_.begin(); it != failures_.end(); ++it)
            if (it->second.Since < oldest->second.Since) oldest = it;
        failures_.erase(oldest);
    }
}

void TLanSessions::TakeBackFailure(const std::string& address, TClock::time_point now) {
    // Removes the newest station failure, which need not be this attempt's own, but it keeps the
    // count right.
    if (!stationFailures_.empty()) stationFailures_.pop_back();
    auto entry = failures_.find(address);
    if (entry == failures_.end()) return;
    if (entry->second.Count > 0) --entry->second.Count;
    // An address back at zero within its window is forgotten.
    if (entry->second.Count == 0 && now - entry->second.Since < LanLoginFailureWindow)
        failures_.erase(entry);
}

} // namespace ws
