// Slots of photos that wait for a weigh-in's confirmation: only a token the station made finds
// one, once, before it expires; the number of slots stays within its limit.
#include "weighin/limits.h"
#include "weighin/pending_photo.h"

#include "support/file_utils.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace ws {
namespace {

namespace fs = std::filesystem;
using weighin_limits::PendingPhotoLifetime;
using weighin_limits::PendingPhotoSlots;

// Each test gets a fresh temporary directory with a slots folder for TPendingPhotos, and a fixed
// start time that every call receives. Expiry is therefore driven by the times the test passes,
// not by the wall clock.
class PendingPhotoTest : public ::testing::Test {
  protected:
    // Writes the bytes to a new numbered file, so every upload has its own path even when contents
    // repeat.
    std::string Upload(const std::string& bytes) {
        std::string file = dir.File("upload" + std::to_string(++uploads));
        EXPECT_TRUE(WriteFileText(file, bytes));
        return file;
    }
    // Counts only regular files in the slots folder, so any slot file left behind after a take or
    // an eviction is caught.
    std::size_t SlotFiles() const {
        std::size_t count = 0;
        for (const auto& entry : fs::directory_iterator(slots))
            count += entry.is_regular_file() ? 1 : 0;
        return count;
    }

    // Members initialise in declaration order: slots is built from dir, and photos from slots, so
    // this order must stay.
    testkit::TempDir dir;
    std::string slots = dir.File("slots");
    TPendingPhotos photos{slots};
    TPhotoClock::time_point start = TPhotoClock::now();
    int uploads = 0;
};

TEST_F(PendingPhotoTest, AKeptPhotoIsTakenOnceWithItsBytes) {
    // The length is given explicitly so the embedded NUL and the bytes after it are part of the
    // photo, and the round trip is checked byte for byte.
    const std::string bytes("\xFF\xD8 photo \r\n\0 bytes", 19);
    TValueOr<std::string> token = photos.Keep(Upload(bytes), start);
    ASSERT_TRUE(token) << token.Message();
    // The token has two characters for each token byte.
    EXPECT_EQ(token->size(), 2 * weighin_limits::PendingPhotoTokenBytes);
    // Exactly at start plus the lifetime the slot is still held, so the lifetime bound is
    // inclusive.
    EXPECT_TRUE(photos.Holds(*token, start + PendingPhotoLifetime));

    std::string taken;
    {
        // The taken photo is kept alive in this scope. Its file stays readable until the holder
        // goes out of scope, and then the slot file is removed.
        auto photo = photos.Take(*token, start + std::chrono::minutes(1));
        ASSERT_TRUE(photo);
        ASSERT_TRUE(ReadFileText(photo->File(), taken));
        EXPECT_FALSE(photos.Take(*token, start)) << "a second post of the form gets none";
        EXPECT_FALSE(photos.Holds(*token, start));
    }
    EXPECT_EQ(taken, bytes);
    EXPECT_EQ(SlotFiles(), 0u) << "the taken photo goes with its holder";
}

TEST_F(PendingPhotoTest, OnlyAWellFormedLiveTokenFindsASlot) {
    TValueOr<std::string> token = photos.Keep(Upload("photo"), start);
    ASSERT_TRUE(token) << token.Message();
    // If the token has no letters, lowering changes nothing, and the case below uses an empty
    // token instead, so a valid token is never expected to fail.
    std::string lower = *token;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // This file sits one level above the slots folder, where "../outside" would reach it if a
    // token were used as a path. The final check shows it was left alone.
    ASSERT_TRUE(WriteFileText(dir.File("outside.pending"), "not a slot"));
    struct TCase {
        const char* Why;
        std::string Token;
    } cases[] = {
        {"empty", ""},
        {"lower case", lower == *token ? "" : lower},
        {"one digit short", token->substr(1)},
        {"a path", "../outside"},
        {"made by nobody", std::string(token->size(), 'A')},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(photos.Holds(c.Token, start)) << c.Why;
        EXPECT_FALSE(photos.Take(c.Token, start)) << c.Why;
    }
    // One second past the inclusive lifetime, the real token no longer finds its photo.
    EXPECT_FALSE(photos.Take(*token, start + PendingPhotoLifetime + std::chrono::seconds(1)))
        << "expired";
    EXPECT_TRUE(fs::exists(dir.File("outside.pending")));
}

TEST_F(PendingPhotoTest, NewSlotsDropExpiredOnesThenTheOldest) {
    // The stale slot is kept at start, and every later keep is after its lifetime ends.
    TValueOr<std::string> stale = photos.Keep(Upload("stale"), start);
    ASSERT_TRUE(stale);
    auto later = start + PendingPhotoLifetime + std::chrono::minutes(1);
    std::vector<std::string> tokens;
    // The slots are filled to their limit, one second apart, so each slot has a distinct age.
    for (std::size_t i = 0; i < PendingPhotoSlots; ++i) {
        TValueOr<std::string> token =
            photos.Keep(Upload("photo " + std::to_string(i)), later + std::chrono::seconds(i));
        ASSERT_TRUE(token) << token.Message();
        tokens.push_back(*token);
    }
    // The count is exactly the limit rather than one more, so keeping new photos removed the
    // expired slot.
    EXPECT_EQ(SlotFiles(), PendingPhotoSlots) << "the expired slot made room";
    auto now = later + std::chrono::seconds(PendingPhotoSlots);
    // With the slots full and none expired, one more keep evicts the earliest slot, and the newest
    // one stays.
    ASSERT_TRUE(photos.Keep(Upload("one more"), now));
    EXPECT_EQ(SlotFiles(), PendingPhotoSlots);
    EXPECT_FALSE(photos.Holds(tokens.front(), now)) << "the oldest gave way";
    EXPECT_TRUE(photos.Holds(tokens.back(), now));
}

TEST_F(PendingPhotoTest, AnEmptyOrOversizedPhotoIsNotKept) {
    // An empty upload and a path with no file behind it are both refused.
    EXPECT_FALSE(photos.Keep(Upload(""), start));
    EXPECT_FALSE(photos.Keep(dir.File("no such upload"), start));
    std::string big = Upload("");
    // One byte over PhotoMaxBytes is refused, with the message shown to the user.
    fs::resize_file(big, weighin_limits::PhotoMaxBytes + 1);
    TValueOr<std::string> refused = photos.Keep(big, start);
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.Message(), "The photo is too large");
}

} // namespace
} // namespace ws
