/*
 * Keeps the paired weigh devices, the devices waiting to pair and the wrong-password counts per
 * address, all guarded by one mutex. A device calls StartWaiting, then Poll with its ticket until
 * the station answers through Decide or AllowTicket; the Poll that sees Allowed creates the token,
 * stores only its hash and drops the waiting entry. Later requests name the device through
 * DeviceOf. Every "Locked" helper expects the mutex already held. A process-wide pointer, swapped
 * under its own mutex, chooses which store is current.
 */
#include "support/weigh_device_store.h"

#include "support/event_log.h"
#include "support/file_utils.h"
#include "support/limits.h"
#include "support/program_state.h"
#include "support/random_hex.h"
#include "support/text_utils.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <algorithm>
#include <memory>
#include <sstream>

namespace ws {
namespace {

using TClock = std::chrono::steady_clock;
const char* const MinuteFormat = "%Y-%m-%d %H:%M";

// One line of the file: no tab or line break inside a value.
std::string FieldText(const std::string& text) {
    // Every byte below a blank, tab and line breaks included, becomes a blank, so a value can
    // neither split its line nor shift the tab-separated fields.
    std::string clean = text;
    for (char& c : clean)
        if (static_cast<unsigned char>(c) < ' ') c = ' ';
    return clean;
}

std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    // getline returns no final empty field, so a line that ends in a tab yields one field fewer.
    while (std::getline(in, field, '\t'))
        fields.push_back(field);
    return fields;
}

bool SameSecret(const std::string& a, const std::string& b) {
    // An empty secret never matches, so an empty ticket or hash cannot select an entry. Lengths
    // are compared first, then CRYPTO_memcmp compares the bytes in a time that does not depend on
    // where they differ.
    return a.size() == b.size() && !a.empty() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string NewCode(const std::vector<TWaitingDevice>& waiting) {
    for (;;) {
        unsigned char bytes[4];
        if (RAND_bytes(bytes, sizeof bytes) != 1) return {};
        // Four random bytes form a 32-bit value; taken modulo 1000000, 1234567 becomes "234567"
        // and 42 becomes "42", which is then left-padded with zeros to PairingCodeDigits.
        unsigned long value = (static_cast<unsigned long>(bytes[0]) << 24) |
                              (static_cast<unsigned long>(bytes[1]) << 16) |
                              (static_cast<unsigned long>(bytes[2]) << 8) | bytes[3];
        std::string code = std::to_string(value % 1000000UL);
        code.insert(0, support_limits::PairingCodeDigits - code.size(), '0');
        // A code is drawn again until no waiting device shows it, so Decide finds at most one
        // match. A failed random draw returns an empty code.
        if (std::none_of(waiting.begin(), waiting.end(),
                         [&](const TWaitingDevice& w) { return w.Code == code; }))
            return code;
    }
}

} // namespace

std::string Sha256Hex(const std::string& text) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    return HexText(digest, sizeof digest);
}

TWeighDeviceStore::TWeighDeviceStore(std::string file) : file_(std::move(file)) {
    Load();
}

void TWeighDeviceStore::Load() {
    std::string text;
    if (file_.empty() || !ReadFileText(file_, text)) return;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        auto fields = SplitTabs(RemoveAll(line, "\r"));
        // A line needs six fields and a 64-character hash, the length of SHA-256 in hex; any other
        // line is skipped and any extra fields are ignored.
        if (fields.size() < 6 || fields[1].size() != 64) continue;
        devices_.push_back({fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]});
    }
}

// Rewrites the whole file from devices_ on each save. Name, address and browser are cleaned by
// FieldText; the hash and times are produced by this code.
void TWeighDeviceStore::SaveLocked() const {
    if (file_.empty()) return;
    std::string text;
    for (const auto& d : devices_)
        text += FieldText(d.Name) + "\t" + d.TokenHash + "\t" + FieldText(d.Address) + "\t" +
                FieldText(d.Browser) + "\t" + d.PairedAt + "\t" + d.LastUse + "\n";
    if (TResult written = WriteFileText(file_, text); !written)
        LogEvent(TEventLevel::Warning, "Paired devices: " + written.Message);
}

void TWeighDeviceStore::ExpireLocked(TClock::time_point now) {
    // A waiting device expires PairingWaitLimit after it started, whatever its state. A
    // wrong-password record expires PairingLockout after its first wrong try, not its last.
    std::erase_if(waiting_, [&](const TWaitingDevice& w) {
        return now - w.Since > support_limits::PairingWaitLimit;
    });
    std::erase_if(wrong_, [&](const TWrongPasswords& w) {
        return now - w.First > support_limits::PairingLockout;
    });
}

TWaitingDevice TWeighDeviceStore::StartWaiting(const std::string& address,
                                               const std::string& browser) {
    std::lock_guard lock(mutex_);
    auto now = TClock::now();
    ExpireLocked(now);
    // Expiring first keeps stale entries from counting toward the cap. Because entries are
    // appended, begin() is the oldest.
    if (waiting_.size() >= support_limits::MaxWaitingDevices) waiting_.erase(waiting_.begin());
    TWaitingDevice device{NewCode(waiting_),
                          RandomHex(support_limits::PairingTicketBytes),
                          address,
                          browser.substr(0, support_limits::DeviceBrowserMaxLength),
                          TPairingState::Waiting,
                          now};
    // If a code or ticket could not be made, the caller gets an empty device and nothing is
    // stored.
    if (device.Code.empty() || device.Ticket.empty()) return {};
    waiting_.push_back(device);
    return device;
}

TPairingPoll TWeighDeviceStore::Poll(const std::string& ticket) {
    std::lock_guard lock(mutex_);
    ExpireLocked(TClock::now());
    auto it = std::find_if(waiting_.begin(), waiting_.end(),
                           [&](const TWaitingDevice& w) { return SameSecret(w.Ticket, ticket); });
    // An unknown or expired ticket returns the default poll, with state Unknown. Waiting and
    // refused entries are reported and kept until they expire.
    if (it == waiting_.end()) return {};
    TPairingPoll poll{it->State, it->Code, {}};
    if (it->State != TPairingState::Allowed) return poll;
    poll.Token = RandomHex(support_limits::DeviceTokenBytes);
    // When no token can be made, the entry stays, and the device is told it is still waiting so
    // its next poll tries again.
    if (poll.Token.empty()) return {TPairingState::Waiting, it->Code, {}};
    std::string now = FormatLocalTime(MinuteFormat);
    std::string name = "Device " + it->Code;
    // Names stay unique: if "Device 000042" exists, the new device becomes "Device 000042+".
    while (std::any_of(devices_.begin(), devices_.end(),
                       [&](const TPairedDevice& d) { return d.Name == name; }))
        name += "+";
    devices_.push_back({name, Sha256Hex(poll.Token), it->Address, it->Browser, now, now});
    // Erasing the entry means the plain token is handed out by this one poll only; after that,
    // only its hash remains.
    waiting_.erase(it);
    SaveLocked();
    return poll;
}

bool TWeighDeviceStore::Decide(const std::string& code, bool allow) {
    std::lock_guard lock(mutex_);
    ExpireLocked(TClock::now());
    for (auto& w : waiting_)
        if (w.Code == code && w.State == TPairingState::Waiting) {
            w.State = allow ? TPairingState::Allowed : TPairingState::Refused;
            return true;
        }
    return false;
}

bool TWeighDeviceStore::AllowTicket(const std::string& ticket) {
    std::lock_guard lock(mutex_);
    for (auto& w : waiting_)
        if (SameSecret(w.Ticket, ticket) && w.State == TPairingState::Waiting) {
            w.State = TPairingState::Allowed;
            return true;
        }
    return false;
}

bool TWeighDeviceStore::PasswordTryLeft(const std::string& address) {
    std::lock_guard lock(mutex_);
    ExpireLocked(TClock::now());
    return std::none_of(wrong_.begin(), wrong_.end(), [&](const TWrongPasswords& w) {
        // An address is locked out once its count reaches PairingPasswordTries, until ExpireLocked
        // drops its record.
        return w.Address == address && w.Count >= support_limits::PairingPasswordTries;
    });
}

void TWeighDeviceStore::CountWrongPassword(const std::string& address) {
    std::lock_guard lock(mutex_);
    for (auto& w : wrong_)
        if (w.Address == address) {
            ++w.Count;
            return;
        }
    // A record is created only on the first wrong try; later tries raise its count but keep First,
    // the time the lockout is measured from.
    wrong_.push_back({address, 1, TClock::now()});
}

std::string TWeighDeviceStore::DeviceOf(const std::string& token) {
    // Tokens of any other length are refused before hashing. Because the hash of the text is
    // compared, the token's hex case must match the case it was handed out in.
    if (token.size() != 2 * support_limits::DeviceTokenBytes) return {};
    std::string hash = Sha256Hex(token);
    std::lock_guard lock(mutex_);
    for (auto& d : devices_)
        if (SameSecret(d.TokenHash, hash)) {
            // Written at most once a minute per device.
            std::string now = FormatLocalTime(MinuteFormat);
            // Comparing the minute text makes repeated requests within the same minute cost no
            // file write.
            if (d.LastUse != now) {
                d.LastUse = now;
                SaveLocked();
            }
            return d.Name;
        }
    return {};
}

bool TWeighDeviceStore::Revoke(const std::string& name) {
    std::lock_guard lock(mutex_);
    // Removes every entry with that name and writes the file only if at least one was removed.
    auto removed = std::erase_if(devices_, [&](const TPairedDevice& d) { return d.Name == name; });
    if (removed == 0) return false;
    SaveLocked();
    return true;
}

std::vector<TPairedDevice> TWeighDeviceStore::Devices() const {
    std::lock_guard lock(mutex_);
    return devices_;
}

std::vector<TWaitingDevice> TWeighDeviceStore::Waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_;
}

namespace {
std::mutex storeMutex;
// Until OpenWeighDeviceStore runs, the store has an empty file name and keeps devices in memory
// only.
std::shared_ptr<TWeighDeviceStore> store = std::make_shared<TWeighDeviceStore>();
} // namespace

std::shared_ptr<TWeighDeviceStore> WeighDeviceStore() {
    std::lock_guard lock(storeMutex);
    return store;
}

void OpenWeighDeviceStore(const std::string& file) {
    // The new store reads its file before the lock is taken, so the swap itself is short. Callers
    // still holding the old pointer keep using that store safely until they release it.
    auto opened = std::make_shared<TWeighDeviceStore>(file);
    std::lock_guard lock(storeMutex);
    store = opened;
}

} // namespace ws
