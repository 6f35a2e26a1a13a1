#pragma once
// A photo sent with a weigh-in that waits for the weigh master's confirmation. The confirmation
// form re-posts only text fields, so the photo waits in a slot of its own, named by a random
// token the form carries, until the weigh-in is stored or the slot expires
// (weighin_limits::PendingPhotoLifetime, at most weighin_limits::PendingPhotoSlots at once).
#include "support/result.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace ws {

using TPhotoClock = std::filesystem::file_time_type::clock;

// A photo taken out of its slot: the file is the holder's and goes with it.
class TTakenPhoto {
  public:
    explicit TTakenPhoto(std::string file) : file_(std::move(file)) {}
    ~TTakenPhoto() { Remove(); }
    TTakenPhoto(TTakenPhoto&& other) noexcept : file_(std::exchange(other.file_, {})) {}
    TTakenPhoto& operator=(TTakenPhoto&& other) noexcept;
    TTakenPhoto(const TTakenPhoto&) = delete;
    TTakenPhoto& operator=(const TTakenPhoto&) = delete;
    const std::string& File() const { return file_; }

  private:
    void Remove() noexcept;

    std::string file_;
};

class TPendingPhotos {
  public:
    explicit TPendingPhotos(std::string directory);

    // Moves the uploaded file into a new slot, making room by dropping expired slots and then
    // the oldest; the slot's token, or why the photo is not kept.
    TValueOr<std::string> Keep(const std::string& uploadedFile,
                               TPhotoClock::time_point now = TPhotoClock::now()) const;
    // Whether the token names a slot that has not expired.
    bool Holds(const std::string& token, TPhotoClock::time_point now = TPhotoClock::now()) const;
    // The slot's photo, taken out at once so that two posts of one form cannot both have it;
    // none for a token that is malformed, unknown or expired.
    std::optional<TTakenPhoto> Take(const std::string& token,
                                    TPhotoClock::time_point now = TPhotoClock::now()) const;

  private:
    std::string SlotFile(const std::string& token) const;
    void MakeRoom(TPhotoClock::time_point now) const;

    std::filesystem::path directory_;
};

// The station's slots, in its temporary directory.
TPendingPhotos StationPendingPhotos();

} // namespace ws
