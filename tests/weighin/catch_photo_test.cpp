/*
 * Tests the catch photo path. StoreCatchPhoto checks an uploaded file, turns it upright from its
 * EXIF orientation, removes its metadata and writes a display JPEG and a thumbnail for each
 * weigh-in id, refusing what is not a photo or breaks a limit. The routes tests post a weigh-in
 * with a file through the addweight page route and read it back through the catchphoto data route.
 * They also follow a photo that waits under a token for a confirmation. Test pictures are made
 * with libvips, so each result can be checked by its size and by sampling pixel colours.
 */
#include "weighin/catch_photo.h"
#include "weighin/limits.h"
#include "weighin/pending_photo.h"
#include "weighin/routes.h"
#include "weighin_fixture.h"

#include "competition/audit_log.h"
#include "competition/catch_photos.h"
#include "competition/limits.h"
#include "competition/station_hooks.h"
#include "results/dashboard.h"
#include "results/discard.h"
#include "results/refresh.h"
#include "support/file_utils.h"
#include "testkit/temp_dir.h"

#include <vips/vips.h>

#include <array>
#include <filesystem>

namespace ws {
namespace {

namespace fs = std::filesystem;

// Test photos made with the image library itself: a red left half and a blue right half, so
// which way up a photo ends is seen in its pixels.
class CatchPhotoTest : public testkit::WeighInTest {
  protected:
    void SetUp() override {
        WeighInTest::SetUp();
        // vips_init must succeed before any image call in HalvesJpeg or Read.
        ASSERT_EQ(vips_init("catch_photo_test"), 0);
        // The directory is emptied here as well as in TearDown, so a photo left by an earlier run
        // cannot count towards a limit.
        fs::remove_all(CatchPhotoDirectory(comp.File()));
    }
    void TearDown() override {
        fs::remove_all(CatchPhotoDirectory(comp.File()));
        WeighInTest::TearDown();
    }

    // A JPEG of width x height, red left and blue right, with an EXIF orientation (0: none).
    static std::string HalvesJpeg(int width, int height, int orientation) {
        VipsImage* red = nullptr;
        VipsImage* blue = nullptr;
        VipsImage* joined = nullptr;
        double redColour[] = {255, 0, 0};
        double blueColour[] = {0, 0, 255};
        // A black image of half the width with three bands. With a multiplier of 0 and a colour as
        // offset, vips_linear fills it with that colour.
        vips_black(&red, width / 2, height, "bands", 3, nullptr);
        vips_linear(red, &blue, std::array<double, 3>{0, 0, 0}.data(), blueColour, 3, nullptr);
        VipsImage* redFilled = nullptr;
        // The same black base, filled red. Joined side by side, red on the left and blue on the
        // right, the picture is 2 * (width / 2) wide.
        vips_linear(red, &redFilled, std::array<double, 3>{0, 0, 0}.data(), redColour, 3, nullptr);
        vips_join(redFilled, blue, &joined, VIPS_DIRECTION_HORIZONTAL, nullptr);
        VipsImage* bytes = nullptr;
        // The samples are cast to 8 bits before saving as JPEG.
        vips_cast_uchar(joined, &bytes, nullptr);
        if (orientation) vips_image_set_int(bytes, "orientation", orientation);
        // The camera name is searched for later in the stored bytes, to show that the metadata is
        // gone.
        vips_image_set_string(bytes, "exif-ifd0-Make", "Scale Test Camera");
        void* buffer = nullptr;
        std::size_t length = 0;
        vips_jpegsave_buffer(bytes, &buffer, &length, nullptr);
        std::string jpeg(static_cast<const char*>(buffer), length);
        g_free(buffer);
        // The references are dropped only after the buffer has been copied into jpeg and freed.
        for (VipsImage* image : {red, blue, redFilled, joined, bytes})
            g_object_unref(image);
        return jpeg;
    }

    std::string Upload(const std::string& bytes) {
        // Every call writes to the same path, upload.bin in the temporary directory.
        std::string file = uploads.File("upload.bin");
        EXPECT_TRUE(WriteFileText(file, bytes));
        return file;
    }

    struct TShown {
        int Width = 0, Height = 0;
        // It starts true, so a file that cannot be opened fails the metadata check as well as the
        // size checks.
        bool HasMetadata = true;
        double TopRed = 0, BottomBlue = 0, LeftRed = 0;
    };
    static TShown Read(const std::string& file) {
        TShown shown;
        VipsImage* image = vips_image_new_from_file(file.c_str(), nullptr);
        // A missing or unreadable file gives a width and height of 0.
        if (!image) return shown;
        shown.Width = vips_image_get_width(image);
        shown.Height = vips_image_get_height(image);
        shown.HasMetadata = false;
        // Any of these four fields left in the decoded image counts as metadata.
        for (const char* field : {"exif-data", "xmp-data", "iptc-data", "icc-profile-data"})
            if (vips_image_get_typeof(image, field)) shown.HasMetadata = true;
        auto channel = [&](int x, int y, int band) {
            double* values = nullptr;
            int count = 0;
            vips_getpoint(image, &values, &count, x, y, nullptr);
            // A band the pixel lacks reads as 0, which fails any colour check.
            double value = band < count ? values[band] : 0;
            g_free(values);
            return value;
        };
        // The samples sit one pixel in from the edges: the middle of the second row, the middle of
        // the second-to-last row and the middle of the second column.
        shown.TopRed = channel(shown.Width / 2, 1, 0);
        shown.BottomBlue = channel(shown.Width / 2, shown.Height - 2, 2);
        shown.LeftRed = channel(1, shown.Height / 2, 0);
        g_object_unref(image);
        return shown;
    }

    // These helpers only build paths; whether a file exists there is checked separately.
    std::string DisplayFile(long long id) const {
        return CatchPhotoFile(comp.File(), std::to_string(id), TPhotoSize::Display);
    }
    std::string ThumbFile(long long id) const {
        return CatchPhotoFile(comp.File(), std::to_string(id), TPhotoSize::Thumb);
    }

    testkit::TempDir uploads;
};

// Orientation 6: the camera was turned a quarter clockwise, so the stored 40 x 20 picture is
// shown 20 x 40 with its left (red) half on top.
TEST_F(CatchPhotoTest, APhotoIsTurnedUprightAndStrippedOfItsMetadata) {
    // Orientation 6 on a stored 40 x 20 picture, with the camera metadata present, as the assert
    // confirms before storing.
    std::string taken = HalvesJpeg(40, 20, 6);
    ASSERT_NE(taken.find("Scale Test Camera"), std::string::npos) << "the camera's metadata";
    TResult stored = StoreCatchPhoto(comp.File(), 7, Upload(taken));
    ASSERT_TRUE(stored.Ok) << stored.Message;
    // A picture within both edge limits is not scaled, so the thumbnail is 20 x 40 as well.
    for (const std::string& file : {DisplayFile(7), ThumbFile(7)}) {
        TShown shown = Read(file);
        EXPECT_EQ(shown.Width, 20) << file;
        EXPECT_EQ(shown.Height, 40) << file;
        EXPECT_FALSE(shown.HasMetadata) << file;
        EXPECT_GT(shown.TopRed, 200) << file;
        EXPECT_GT(shown.BottomBlue, 200) << file;
        std::string bytes;
        ASSERT_TRUE(ReadFileText(file, bytes));
        EXPECT_EQ(bytes.find("Scale Test Camera"), std::string::npos) << file;
        // The text "Exif" must be absent too, not only the camera name.
        EXPECT_EQ(bytes.find("Exif"), std::string::npos) << file;
    }
    EXPECT_TRUE(HasCatchPhoto(comp.File(), "7"));
    EXPECT_EQ(CountCatchPhotos(comp.File()), 1u);

    // Without an orientation the picture stays as taken.
    TResult upright = StoreCatchPhoto(comp.File(), 8, Upload(HalvesJpeg(40, 20, 0)));
    ASSERT_TRUE(upright.Ok) << upright.Message;
    TShown plain = Read(DisplayFile(8));
    EXPECT_EQ(plain.Width, 40);
    EXPECT_GT(plain.LeftRed, 200);
}

TEST_F(CatchPhotoTest, ALargePhotoIsScaledToTheDisplayAndThumbnailSizes) {
    // Orientation 8 turns the 3000 x 1000 picture into 1000 x 3000, so its height is the long edge
    // and is scaled down to each edge limit. The width keeps the 1:3 ratio, a third of that limit
    // rounded.
    ASSERT_TRUE(StoreCatchPhoto(comp.File(), 3, Upload(HalvesJpeg(3000, 1000, 8))).Ok);
    TShown display = Read(DisplayFile(3));
    EXPECT_EQ(display.Height, weighin_limits::PhotoDisplayEdge) << "orientation 8 turns it too";
    EXPECT_EQ(display.Width, 427);
    TShown thumb = Read(ThumbFile(3));
    EXPECT_EQ(thumb.Height, weighin_limits::PhotoThumbEdge);
    EXPECT_EQ(thumb.Width, 80);
}

// A JPEG whose frame header claims 30000 x 30000 pixels: refused from the header, before the
// library decodes anything (its few bytes of picture data would not decode anyway).
std::string BombJpeg(std::string jpeg) {
    // Searches for the two bytes FF C0 of the baseline frame marker.
    auto frame = jpeg.find("\xFF\xC0", 0, 2);
    if (frame == std::string::npos) return "";
    // In a JPEG frame header the marker is followed by a 2-byte length and a 1-byte precision, so
    // the height sits at +5 and the width at +7, each big-endian.
    for (std::size_t at : {frame + 5, frame + 7}) {
        // High byte, then low byte; 30000 x 30000 gives the 900000000 pixels that the refusal
        // quotes.
        jpeg[at] = static_cast<char>(30000 >> 8);
        jpeg[at + 1] = static_cast<char>(30000 & 0xFF);
    }
    return jpeg;
}

TEST_F(CatchPhotoTest, WhatIsNotAPhotoWithinTheLimitsIsRefusedAndLeavesNoFile) {
    std::string bomb = BombJpeg(HalvesJpeg(16, 16, 0));
    ASSERT_FALSE(bomb.empty());
    struct TCase {
        const char* Name;
        std::string Bytes;
        const char* Message;
    } cases[] = {
        {"empty", "", "empty"},
        {"text", "weight 2.5 kg\n", "not a JPEG, PNG, WebP or HEIF"},
        {"vector drawing", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>",
         "not a JPEG, PNG, WebP or HEIF"},
        {"decompression bomb", bomb, "too many pixels (900000000"},
        {"too many bytes", HalvesJpeg(8, 8, 0) + std::string(weighin_limits::PhotoMaxBytes, '\0'),
         "too large"},
        {"cut short", HalvesJpeg(400, 400, 0).substr(0, 300), "cannot be read"},
    };
    // Each case uses id 5 and must leave neither file. "too many bytes" appends PhotoMaxBytes zero
    // bytes to a valid JPEG, and "cut short" keeps only the first 300 bytes of one.
    for (const auto& c : cases) {
        TResult stored = StoreCatchPhoto(comp.File(), 5, Upload(c.Bytes));
        EXPECT_FALSE(stored.Ok) << c.Name;
        EXPECT_THAT(stored.Message, HasSubstr(c.Message)) << c.Name;
        EXPECT_FALSE(fs::exists(DisplayFile(5))) << c.Name;
        EXPECT_FALSE(fs::exists(ThumbFile(5))) << c.Name;
    }
}

TEST_F(CatchPhotoTest, ACompetitionKeepsAtMostItsNumberOfPhotos) {
    fs::create_directories(CatchPhotoDirectory(comp.File()));
    // Empty display files for ids 1 to PhotosPerCompetition - 1 take every slot but one without
    // decoding any picture.
    for (std::size_t id = 1; id < competition_limits::PhotosPerCompetition; ++id)
        ASSERT_TRUE(WriteFileText(DisplayFile(static_cast<long long>(id)), ""));
    std::string jpeg = HalvesJpeg(8, 8, 0);
    // This fills the last slot, so the next id is refused with a message saying how many photos
    // are already kept.
    ASSERT_TRUE(StoreCatchPhoto(comp.File(), 99999, Upload(jpeg)).Ok) << "the last one that fits";
    TResult full = StoreCatchPhoto(comp.File(), 100000, Upload(jpeg));
    EXPECT_FALSE(full.Ok);
    EXPECT_THAT(full.Message, HasSubstr("already keeps"));
}

class CatchPhotoRoutesTest : public CatchPhotoTest {
  protected:
    void SetUp() override {
        CatchPhotoTest::SetUp();
        // With the refresh hook installed, storing a weigh-in rebuilds the dashboard and results
        // fragments that the test reads back.
        InstallStationHooks({.RefreshResultsAndDashboard = RefreshResultsAndDashboard});
        MakeCurrent();
    }
    void TearDown() override {
        // The hooks are emptied, so no later test refreshes through these ones.
        InstallStationHooks({});
        CatchPhotoTest::TearDown();
    }
    static std::string Call(const std::vector<TRoute>& routes, const std::string& name,
                            const TPageRequest& request, TPageResponse& response) {
        // Runs the first route with that name; an unknown name fails the test and gives an empty
        // page.
        for (const auto& route : routes)
            if (route.Name == name) return route.Handler(request, response);
        ADD_FAILURE() << "no route " << name;
        return "";
    }
    std::string PostWithPhoto(const std::string& bytes, const std::string& weight = "2.5") {
        TPageRequest request;
        request.Method = "POST";
        request.IsLocal = true;
        // Team 1 and the given weight; the upload goes in SavedFiles, the list of files the
        // request carries.
        request.PostFields = Form("1", weight);
        request.SavedFiles = {Upload(bytes)};
        TPageResponse response;
        return Call(WeighInPageRoutes(), "addweight", request, response);
    }
    TPageResponse Photo(std::vector<std::string> params, std::string& body) {
        TPageRequest request;
        request.Method = "GET";
        request.Params = std::move(params);
        TPageResponse response;
        body = Call(WeighInDataRoutes(), "catchphoto", request, response);
        return response;
    }
    std::string LastId() const { return comp.Value("SELECT MAX(W_ID) FROM WEIGHIN"); }
};

TEST_F(CatchPhotoRoutesTest, AStoredWeighInKeepsItsPhotoAndShowsItUntilDiscarded) {
    std::string page = PostWithPhoto(HalvesJpeg(40, 20, 6));
    std::string id = LastId();
    EXPECT_THAT(page, HasSubstr("id=\"storedbanner\""));
    // The thumbnail link writes "&amp;" because it sits in HTML.
    EXPECT_THAT(page, HasSubstr("<img src=\"catchphoto?wid=" + id + "&amp;size=thumb\""));
    EXPECT_THAT(ReadAudit(comp.File()).back().What, HasSubstr("; with a photo"));
    // The scale screens carry the full-size photo link after storing.
    EXPECT_THAT(DisplayState()->Dashboard.ScaleInfo,
                HasSubstr("<img class=\"catchphoto\" src=\"catchphoto?wid=" + id + "\""))
        << "the scale screens show it after the weigh-in";
    EXPECT_THAT(CurrentCompetition()->CompInfo.Fragment(TResultsPage::Weighed),
                HasSubstr("<figure class=\"catchfigure\" data-wid=\"" + id + "\">"))
        << "the weighed list shows it";

    std::string body;
    // Without a size the display file is served, and "size=thumb" gives the thumbnail; each body
    // must match the stored file byte for byte.
    TPageResponse shown = Photo({"wid=" + id}, body);
    EXPECT_EQ(shown.ContentType, "image/jpeg");
    std::string stored;
    ASSERT_TRUE(ReadFileText(DisplayFile(std::stoll(id)), stored));
    EXPECT_EQ(body, stored);
    Photo({"wid=" + id, "size=thumb"}, body);
    ASSERT_TRUE(ReadFileText(ThumbFile(std::stoll(id)), stored));
    EXPECT_EQ(body, stored);
    // Unknown ids, path parts, empty values and extra query text all give no content type and an
    // empty body.
    for (const char* bad : {"wid=999", "wid=../x", "wid=", "wid=1 OR 1=1"}) {
        EXPECT_TRUE(Photo({bad}, body).ContentType.empty()) << bad;
        EXPECT_TRUE(body.empty()) << bad;
    }

    // Once the weigh-in is discarded, the route answers an empty body for its id.
    TResult discarded = ToggleDiscardAudited(comp.File(), {id, "0"}, "127.0.0.1");
    ASSERT_TRUE(discarded.Ok) << discarded.Message;
    Photo({"wid=" + id}, body);
    EXPECT_TRUE(body.empty()) << "a discarded weigh-in's photo is hidden with it";
}

TEST_F(CatchPhotoRoutesTest, APhotoThatCannotBeKeptLeavesTheWeighInStored) {
    // The weigh-in is stored though its file is refused. The page says both, and the audit entry
    // does not mention a photo.
    std::string page = PostWithPhoto("not a photo at all", "3");
    EXPECT_THAT(page, HasSubstr("<tl>The weigh-in is stored without its photo</tl>: This is not a "
                                "JPEG, PNG, WebP or HEIF photo"));
    EXPECT_THAT(page, HasSubstr("id=\"storedbanner\""));
    EXPECT_EQ(Count("W_WEIGHT = 3"), "1");
    EXPECT_FALSE(HasCatchPhoto(comp.File(), LastId()));
    EXPECT_THAT(ReadAudit(comp.File()).back().What, Not(HasSubstr("photo")));
}

// The confirmation form cannot post the file again: the photo waits under a token the form
// carries, and comes along however many times the weigh master is asked.
TEST_F(CatchPhotoRoutesTest, APhotoWaitsForTheConfirmationAndIsStoredWithTheWeighIn) {
    const std::string uploaded = Upload(HalvesJpeg(40, 20, 6));
    auto post = [&](std::vector<std::string> fields, std::vector<std::string> files) {
        TPageRequest request;
        request.Method = "POST";
        request.IsLocal = true;
        request.PostFields = std::move(fields);
        request.SavedFiles = std::move(files);
        TPageResponse response;
        return Call(WeighInPageRoutes(), "addweight", request, response);
    };
    // 40 kg in 2 fish is over the 15 kg a fish; the page posts the upload's saved path too.
    std::vector<std::string> form = Form("1", "40");
    form.push_back("catchphoto=" + uploaded);
    std::string asked = post(form, {uploaded});
    // Nothing is stored while the weigh master is asked.
    ASSERT_THAT(asked, HasSubstr("id=\"confirmweighin\""));
    EXPECT_EQ(Count(), "0");
    EXPECT_THAT(asked, HasSubstr("<tl>The photo is stored with the weigh-in.</tl>"));
    EXPECT_THAT(asked, Not(HasSubstr(uploaded))) << "no path of the station goes to the page";
    const std::string marker = "name=\"phototoken\" value=\"";
    auto at = asked.find(marker);
    ASSERT_NE(at, std::string::npos) << asked;
    // The token is the 32 characters after value=" in the confirmation form.
    std::string token = asked.substr(at + marker.size(), 32);

    // The confirmation re-posts the fields with the token, no file; asking again keeps it.
    form.back() = "phototoken=" + token;
    // The last field was just changed from the upload path to the token. "confirmed=other" still
    // leaves a question open, so another confirmation page comes back with the same token.
    form.push_back("confirmed=other");
    std::string again = post(form, {});
    EXPECT_THAT(again, HasSubstr(marker + token + "\"")) << again;
    // Confirming the weight answers the remaining question, so the weigh-in is stored with the
    // waiting photo.
    form.back() = "confirmed=weight";
    std::string stored = post(form, {});
    EXPECT_THAT(stored, HasSubstr("id=\"storedbanner\"")) << stored;
    std::string id = LastId();
    EXPECT_THAT(stored, HasSubstr("<img src=\"catchphoto?wid=" + id + "&amp;size=thumb\""));
    TShown shown = Read(DisplayFile(std::stoll(id)));
    // A height of 40 shows that the orientation 6 turn was applied to the waiting photo too.
    EXPECT_EQ(shown.Height, 40) << "stored upright like a photo sent at once";
    EXPECT_GT(shown.BottomBlue, 200);
    // Storing uses up the token, so the pending photos no longer hold it.
    EXPECT_FALSE(StationPendingPhotos().Holds(token)) << "the slot is used up";

    // A replayed confirmation stores its weigh-in, without a photo it no longer has.
    post(form, {});
    EXPECT_FALSE(HasCatchPhoto(comp.File(), LastId()));
    EXPECT_NE(LastId(), id);
}

TEST(CatchPhotoNames, OnlyPlainWeighInIdsNameAPhoto) {
    // Only a plain id followed by ".jpg" or ".thumb.jpg" names a photo. Leading zeros, negative
    // ids, other extensions, extra suffixes and path parts do not.
    EXPECT_TRUE(IsCatchPhotoName("12.jpg"));
    EXPECT_TRUE(IsCatchPhotoName("12.thumb.jpg"));
    for (const char* name : {"012.jpg", "x.jpg", ".jpg", "12.png", "12.jpg.new", "../12.jpg",
                             "12.thumb.jpg.new", "-1.jpg"})
        EXPECT_FALSE(IsCatchPhotoName(name)) << name;
    // An id that holds a path part gives an empty file name.
    EXPECT_EQ(CatchPhotoFile("/x/ABC.FDB", "1/../2", TPhotoSize::Display), "");
}

} // namespace
} // namespace ws
