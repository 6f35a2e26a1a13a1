#pragma once
// Limits of the support library, in one place.
#include <chrono>
#include <cstddef>

namespace ws::support_limits {

// Seconds timer: how long the thread sleeps between two looks at the clock.
inline constexpr std::chrono::milliseconds TimerPollInterval{100};

// Log-file writer: attempts to open a file another process holds, and the pause between them.
inline constexpr int LogOpenAttempts = 3001;
inline constexpr std::chrono::milliseconds LogOpenRetryPause{500};

// A plain name (letters, digits, "_", "-") may be at most this long: language and term-set names
// become file names.
inline constexpr std::size_t PlainNameMaxLength = 32;

// Reopen state file: the longest GUID it may name; a longer content is a broken file.
inline constexpr std::size_t ReopenGuidMaxLength = 64;

// Stored password hashes: PBKDF2-HMAC-SHA256 rounds for new hashes, the salt and hash sizes,
// and the most rounds a stored hash may ask for (a hand-edited file must not stall a login).
inline constexpr int PasswordHashRounds = 200000;
inline constexpr std::size_t PasswordSaltBytes = 16;
inline constexpr std::size_t PasswordHashBytes = 32;
inline constexpr int PasswordHashMaxRounds = 5000000;

// Weigh device pairing: the device's cookie (hex of this many random bytes), the waiting
// device's ticket, the short code it shows, and how long and how many may wait.
inline constexpr std::size_t DeviceTokenBytes = 32;
inline constexpr std::size_t PairingTicketBytes = 16;
inline constexpr int PairingCodeDigits = 6;
inline constexpr std::size_t MaxWaitingDevices = 20;
inline constexpr std::chrono::minutes PairingWaitLimit{15};
// Wrong station passwords typed on devices from one address before it is locked out a while.
inline constexpr int PairingPasswordTries = 10;
inline constexpr std::chrono::minutes PairingLockout{10};
// Texts kept of a device's browser description.
inline constexpr std::size_t DeviceBrowserMaxLength = 160;
// The station's interface addresses are read again when the list is older than this, so an
// address the network gives the computer later counts within moments.
inline constexpr std::chrono::milliseconds StationAddressRefresh{2000};

} // namespace ws::support_limits
