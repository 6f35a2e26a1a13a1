#pragma once
// The sessions of the venue-network service: a login with the station password gives a random
// session that expires after hours; an address that keeps giving wrong passwords is refused for
// a while, and so is everyone when wrong passwords come faster than a station-wide rate. An
// attempt counts as wrong from before its password is hashed until the hash says it was right,
// so parallel attempts cannot pass the limits. The password is known only by its salted hash.
// A session belongs to the slave whose weigh-ins it sends first.
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace ws {

enum class TLanLogin { Ok, WrongPassword, TooManyFailures };

// A station password long enough to be saved: online_limits::MinLanPasswordLength characters
// (UTF-8 characters, not bytes) at least.
bool IsLongEnoughStationPassword(const std::string& password);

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
    // True when the live session belongs to slave: it is bound to the first slave it asks for
    // and refused for any other.
    bool BindSlave(const std::string& session, const std::string& slave);

  private:
    struct TSession {
        std::string Id;
        TClock::time_point Expires;
        std::string Slave; // empty until the session sends its first weigh-in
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
    // A right password takes back the failure noted before its hash.
    void TakeBackFailure(const std::string& address, TClock::time_point now);

    const std::string passwordHash_;
    const TNow now_;
    std::mutex lock_;
    std::deque<TSession> sessions_; // oldest first
    std::map<std::string, TFailures> failures_;
    std::deque<TClock::time_point> stationFailures_; // oldest first, within the window
};

} // namespace ws
