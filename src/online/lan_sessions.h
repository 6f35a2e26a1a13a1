#pragma once
// The sessions of the venue-network service: a login with the station password gives a random
// session that expires after hours; an address that keeps giving wrong passwords is refused for
// a while. The password is known only by its salted hash.
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace ws {

enum class TLanLogin { Ok, WrongPassword, TooManyFailures };

class TLanSessions {
  public:
    using TClock = std::chrono::steady_clock;
    using TNow = std::function<TClock::time_point()>;

    explicit TLanSessions(std::string passwordHash, TNow now = TClock::now);

    // A new session (upper-case hexadecimal, as cookies bring it back) in session when the
    // password is right.
    TLanLogin Login(const std::string& password, const std::string& address, std::string& session);
    // True for a session given out and neither ended nor expired; compared in constant time,
    // without regard to case.
    bool IsLive(const std::string& session);
    void Logout(const std::string& session);

  private:
    struct TSession {
        std::string Id;
        TClock::time_point Expires;
    };
    struct TFailures {
        int Count = 0;
        TClock::time_point Since;
    };
    void DropExpired(TClock::time_point now);
    // The index of the live session equal to session, or -1; every session is compared.
    int Find(const std::string& session) const;
    bool Refused(const std::string& address, TClock::time_point now);
    void NoteFailure(const std::string& address, TClock::time_point now);

    const std::string PasswordHash;
    const TNow Now;
    std::mutex Lock;
    std::deque<TSession> Sessions; // oldest first
    std::map<std::string, TFailures> Failures;
};

} // namespace ws
