/*
 * Holds process-wide state that any thread may read. The scale weight text and the local addresses
 * are published snapshots, and the online flag and a hand-set weigh-in date are atomics. The file
 * also formats local dates and times and turns the build version into a number. The weigh-in date
 * is stored as a count of days since the epoch, with a sentinel that means it follows the
 * calendar. Each change to the date calls one listener, which is held behind a mutex.
 */
#include "support/program_state.h"

#include "support/snapshot.h"
#include "support/text_utils.h"

#include <atomic>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <limits>
#include <mutex>

#ifndef WS_PROGRAM_VERSION
// When the build defines no version, VersionControl gives "0".
#define WS_PROGRAM_VERSION "0.0.0.0"
#endif

namespace ws {
namespace {

TSnapshot<std::string> scaleWeight{"0.000"};
TSnapshot<std::string> localAddresses;
std::atomic<bool> onlineConnected{false};
// Days since the epoch of the date set by hand; FollowsCalendar while none is.
constexpr long FollowsCalendar = std::numeric_limits<long>::min();
// A single atomic count lets a reader on another thread see either a whole date or the sentinel,
// never part of one.
std::atomic<long> handWeighInDays{FollowsCalendar};

std::mutex dateListenerMutex;
std::function<void()> dateListener;

// The listener runs while the mutex is held, so it must not call SetWeighInDateListener, which
// would block on that same mutex; changes made from two threads notify one after the other.
void NoteWeighInDateChange() {
    std::lock_guard guard(dateListenerMutex);
    if (dateListener) dateListener();
}

int PartValue(const std::string& text) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A part that is not wholly a number, including an empty part, counts as 0.
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

} // namespace

TDate Today() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return TDate{std::chrono::year(local.tm_year + 1900),
                 std::chrono::month(static_cast<unsigned>(local.tm_mon + 1)),
                 std::chrono::day(static_cast<unsigned>(local.tm_mday))};
}

std::string FormatLocalTime(const char* format) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[64];
    // strftime returns 0 when the text does not fit in 63 characters plus the terminator, so an
    // overlong result comes back empty rather than cut short.
    std::size_t length = std::strftime(buffer, sizeof buffer, format, &local);
    return std::string(buffer, length);
}

std::string DateText(TDate date) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return buffer;
}

TDate WeighInDateOn(TDate today) {
    long days = handWeighInDays.load();
    if (days == FollowsCalendar) return today;
    // The stored day count goes back through sys_days, the reverse of the conversion in
    // SetWeighInDateByHand.
    return TDate(std::chrono::sys_days(std::chrono::days(days)));
}
TDate WeighInDate() {
    // Checked on every read, so the date turns at midnight without a timer.
    return WeighInDateOn(Today());
}
void SetWeighInDateByHand(TDate date) {
    // The value is stored before the listener is notified, so a listener that reads WeighInDate
    // already sees the new date.
    handWeighInDays = std::chrono::sys_days(date).time_since_epoch().count();
    NoteWeighInDateChange();
}
void FollowCalendarForWeighInDate() {
    handWeighInDays = FollowsCalendar;
    NoteWeighInDateChange();
}
bool WeighInDateSetByHand() {
    return handWeighInDays.load() != FollowsCalendar;
}
void SetWeighInDateListener(std::function<void()> listener) {
    std::lock_guard guard(dateListenerMutex);
    dateListener = std::move(listener);
}
std::string WeighInDateStatusLine() {
    return "Weigh In Date=" + DateText(WeighInDate()) +
           (WeighInDateSetByHand() ? " (set by hand)" : "");
}

std::string ScaleWeightText() {
    return *scaleWeight.Get();
}
void SetScaleWeightText(std::string text) {
    scaleWeight.Publish(std::move(text));
}
std::string LocalAddresses() {
    return *localAddresses.Get();
}
void SetLocalAddresses(std::string addresses) {
    localAddresses.Publish(std::move(addresses));
}
bool OnlineConnected() {
    return onlineConnected;
}
void SetOnlineConnected(bool connected) {
    onlineConnected = connected;
}

const std::string& ProgramVersion() {
    static const std::string version = WS_PROGRAM_VERSION;
    return version;
}

std::string VersionControlFor(const std::string& version) {
    std::string rest = version;
    int weights[] = {10000, 1000, 100, 1};
    int total = 0;
    for (int weight : weights)
        total += weight * PartValue(GetToken(rest, '.'));
    return std::to_string(total);
}

const std::string& VersionControl() {
    // Worked out once, on the first call; a function-local static is initialised only once, even
    // when several threads make that first call together.
    static const std::string control = VersionControlFor(ProgramVersion());
    return control;
}

} // namespace ws
