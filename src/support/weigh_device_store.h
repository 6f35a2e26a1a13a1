#pragma once
// The weigh devices the station has paired, and the devices waiting to be. A waiting device
// holds a ticket (a cookie) and shows a short code; once the station allows the code, the device
// fetches its own long random token, which the station keeps only as a SHA-256 hash. The paired
// devices are kept in a file beside the settings; the waiting ones only in memory.
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ws {

struct TPairedDevice {
    std::string Name; // "Device 123456", after the code it was paired with
    std::string TokenHash;
    std::string Address;
    std::string Browser;
    std::string PairedAt; // "YYYY-MM-DD HH:MM"
    std::string LastUse;  // "YYYY-MM-DD HH:MM"
};

enum class TPairingState { Unknown, Waiting, Allowed, Refused };

struct TWaitingDevice {
    std::string Code; // shown on the device, listed at the station
    std::string Ticket;
    std::string Address;
    std::string Browser;
    TPairingState State = TPairingState::Waiting;
    std::chrono::steady_clock::time_point Since;
};

// What a waiting device learns when it asks again.
struct TPairingPoll {
    TPairingState State = TPairingState::Unknown;
    std::string Code;
    std::string Token; // the device's cookie, once: set only when the station allowed it
};

class TWeighDeviceStore {
  public:
    // An empty file name keeps the paired devices in memory only.
    explicit TWeighDeviceStore(std::string file = {});

    // A new waiting device; its ticket and code. The oldest waiting one makes room when too
    // many wait.
    TWaitingDevice StartWaiting(const std::string& address, const std::string& browser);
    // The waiting device of that ticket: still waiting, refused, or allowed (then its token is
    // made, stored hashed and handed out once, and the waiting entry is gone).
    TPairingPoll Poll(const std::string& ticket);
    // The station's answer to a waiting code; false when no device waits with it.
    bool Decide(const std::string& code, bool allow);
    // The station password typed on the waiting device allowed it.
    bool AllowTicket(const std::string& ticket);
    // A wrong station password typed from that address; true while the address may try again.
    bool PasswordTryLeft(const std::string& address);
    void CountWrongPassword(const std::string& address);

    // The name of the paired device holding token (upper-case hex), its last use noted; empty
    // for anything else.
    std::string DeviceOf(const std::string& token);
    bool Revoke(const std::string& name);

    std::vector<TPairedDevice> Devices() const;
    std::vector<TWaitingDevice> Waiting() const;

  private:
    void Load();
    // A failed write is logged; the devices held in memory stay paired until the next save.
    void SaveLocked() const;
    void ExpireLocked(std::chrono::steady_clock::time_point now);

    struct TWrongPasswords {
        std::string Address;
        int Count = 0;
        std::chrono::steady_clock::time_point First;
    };

    std::string file_;
    mutable std::mutex mutex_;
    std::vector<TPairedDevice> devices_;
    std::vector<TWaitingDevice> waiting_;
    std::vector<TWrongPasswords> wrong_;
};

// The station's store, set up when the web application starts (a memory-only one before).
std::shared_ptr<TWeighDeviceStore> WeighDeviceStore();
void OpenWeighDeviceStore(const std::string& file);

// Upper-case hex of the SHA-256 of text.
std::string Sha256Hex(const std::string& text);

} // namespace ws
