/*
 * Keeps uploaded photos as token-named ".pending" files in one directory, using each file's last
 * write time as its age. Keep moves an upload in after MakeRoom has pruned expired and then oldest
 * slots; Holds checks a token's form and age; Take renames the slot to a unique ".taken" file that
 * the returned TTakenPhoto deletes when it goes. Nothing is held in memory: every call reads the
 * directory, so all TPendingPhotos on one directory share the same slots.
 */
#include "weighin/pending_photo.h"

#include "support/random_hex.h"
#include "support/station_paths.h"
#include "weighin/limits.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace fs = std::filesystem;

namespace ws {
namespace {

using namespace weighin_limits;

constexpr const char* SlotExtension = ".pending";

// Only a token this station could have made names a file: no path can be smuggled in.
bool WellFormedToken(const std::string& token) {
    // A token is twice its byte count in digits and uppercase A to F, so 16 bytes give 32
    // characters; lowercase and any other character are refused.
    return token.size() == 2 * PendingPhotoTokenBytes &&
           std::all_of(token.begin(), token.end(), [](char c) {
               return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F');
           });
}

bool Expired(fs::file_time_type made, TPhotoClock::time_point now) {
    // A slot exactly the lifetime old still counts as alive; only an older one has expired.
    return now - made > PendingPhotoLifetime;
}

struct TSlot {
    fs::path File;
    fs::file_time_type Made;
};

std::vector<TSlot> Slots(const fs::path& directory) {
    std::vector<TSlot> slots;
    std::error_code error;
    // A directory that cannot be read, or that fails partway, gives the slots found so far,
    // possibly none.
    for (fs::directory_iterator it(directory, error), end; !error && it != end;
         it.increment(error)) {
        if (it->path().extension() != SlotExtension) continue;
        std::error_code timeError;
        auto made = fs::last_write_time(it->path(), timeError);
        // A slot whose time cannot be read is left out, so MakeRoom never removes it.
        if (!timeError) slots.push_back({it->path(), made});
    }
    return slots;
}

TResult NotKept(const std::string& why) {
    return TResult::Failure("Photo", why);
}

} // namespace

void TTakenPhoto::Remove() noexcept {
    std::error_code ignored;
    // An empty name, as after a move, deletes nothing, and failures are ignored because this runs
    // in the destructor.
    if (!file_.empty()) fs::remove(file_, ignored);
}

TTakenPhoto& TTakenPhoto::operator=(TTakenPhoto&& other) noexcept {
    if (this != &other) {
        // The photo this one holds is deleted before the other's is taken over; the other is left
        // empty, so its destructor deletes nothing.
        Remove();
        file_ = std::exchange(other.file_, {});
    }
    return *this;
}

TPendingPhotos::TPendingPhotos(std::string directory) : directory_(std::move(directory)) {}

std::string TPendingPhotos::SlotFile(const std::string& token) const {
    return (directory_ / (token + SlotExtension)).string();
}

void TPendingPhotos::MakeRoom(TPhotoClock::time_point now) const {
    std::vector<TSlot> slots = Slots(directory_);
    std::sort(slots.begin(), slots.end(),
              [](const TSlot& a, const TSlot& b) { return a.Made < b.Made; });
    std::error_code ignored;
    std::size_t left = slots.size();
    for (const auto& slot : slots) {
        // Sorted oldest first, the loop removes every expired slot and then the oldest until one
        // place is free: with 16 fresh slots, left starts at 16, one is removed and 15 remain
        // before the new slot is added.
        if (!Expired(slot.Made, now) && left < PendingPhotoSlots) break;
        fs::remove(slot.File, ignored);
        --left;
    }
}

TValueOr<std::string> TPendingPhotos::Keep(const std::string& uploadedFile,
                                           TPhotoClock::time_point now) const {
    std::error_code error;
    auto size = fs::file_size(uploadedFile, error);
    // A size that cannot be read counts as empty.
    if (error || size == 0) return NotKept("The photo arrived empty");
    if (size > PhotoMaxBytes) return NotKept("The photo is too large");
    std::string token = RandomHex(PendingPhotoTokenBytes);
    if (token.empty()) return NotKept("No token could be made for the photo");
    fs::create_directories(directory_, error);
    MakeRoom(now);
    std::string slot = SlotFile(token);
    // If the rename fails, the upload is copied instead and stays where it was.
    fs::rename(uploadedFile, slot, error);
    if (error) {
        error.clear();
        fs::copy_file(uploadedFile, slot, error);
    }
    // The slot's age starts now, not at the upload's own write time.
    if (!error) fs::last_write_time(slot, now, error);
    if (error) {
        fs::remove(slot, error);
        return NotKept("The photo cannot be kept for the confirmation");
    }
    return token;
}

bool TPendingPhotos::Holds(const std::string& token, TPhotoClock::time_point now) const {
    if (!WellFormedToken(token)) return false;
    std::error_code error;
    auto made = fs::last_write_time(SlotFile(token), error);
    return !error && !Expired(made, now);
}

std::optional<TTakenPhoto> TPendingPhotos::Take(const std::string& token,
                                                TPhotoClock::time_point now) const {
    if (!Holds(token, now)) return std::nullopt;
    // A rename is atomic: of two posts of one form, one gets the photo.
    std::string taken = SlotFile(token) + "." + RandomHex(4) + ".taken";
    std::error_code error;
    // The random suffix gives every taken file its own name; a second post's rename fails and it
    // gets nothing.
    fs::rename(SlotFile(token), taken, error);
    if (error) return std::nullopt;
    return TTakenPhoto(taken);
}

TPendingPhotos StationPendingPhotos() {
    return TPendingPhotos(StationPaths()->Tmp() + "pendingphotos");
}

} // namespace ws
