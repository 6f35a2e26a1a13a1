/*
 * Validates an uploaded catch photo with libvips and writes it as a display-size JPEG and a
 * thumbnail JPEG. StoreCatchPhoto checks the file size, the competition's photo count and the
 * target paths, then reads the bytes and starts the library once. It accepts only the listed
 * loaders and checks the pixel count from the header alone before MakeSizes decodes anything.
 * MakeSizes shrinks to display size, holds that image in memory, saves it through SaveJpeg and
 * derives the thumbnail from the held copy. TImage owns each intermediate image reference, and a
 * failed MakeSizes removes both output files.
 */
#include "weighin/catch_photo.h"

#include "competition/catch_photos.h"
#include "competition/limits.h"
#include "support/file_utils.h"
#include "weighin/limits.h"

#include <vips/vips.h>

#include <filesystem>
#include <mutex>
#include <string_view>

namespace fs = std::filesystem;

namespace ws {
namespace {

using namespace weighin_limits;

// One reference to a library image, given back when it goes out of scope.
class TImage {
  public:
    // Out hands the library the slot to write a new image into. The destructor releases it, and
    // copying is deleted so each reference is released exactly once.
    TImage() = default;
    ~TImage() {
        if (image_) g_object_unref(image_);
    }
    TImage(const TImage&) = delete;
    TImage& operator=(const TImage&) = delete;
    VipsImage** Out() { return &image_; }
    VipsImage* Get() const { return image_; }

  private:
    VipsImage* image_ = nullptr;
};

// call_once runs the start-up a single time for the process, and later calls return the stored
// outcome, so a failed start stays failed.
bool StartLibrary() {
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] {
        started = vips_init("weighstation") == 0;
        if (!started) return;
        // Only the well-tested loaders; no cache of decoded images between requests.
        vips_block_untrusted_set(TRUE);
        vips_cache_set_max(0);
    });
    return started;
}

// Takes and clears the library's error buffer, so a later message never includes an earlier one.
// Trailing newlines and spaces are trimmed for use inside a sentence.
std::string LibraryError() {
    std::string text = vips_error_buffer();
    vips_error_clear();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

TResult Refused(const std::string& message) {
    return TResult::Failure(TErrorKind::Photo, message);
}

bool PhotoLoader(const std::string& bytes) {
    // The library picks a loader by sniffing the bytes; the error buffer is cleared because a
    // failed sniff leaves a message behind.
    const char* loader = vips_foreign_find_load_buffer(bytes.data(), bytes.size());
    vips_error_clear();
    if (!loader) return false;
    std::string_view name = loader;
    // Class names are matched by prefix, so the buffer and source variants of each listed loader
    // also pass.
    for (std::string_view allowed :
         {"VipsForeignLoadJpeg", "VipsForeignLoadPng", "VipsForeignLoadSpng", "VipsForeignLoadWebp",
          "VipsForeignLoadHeif"})
        if (name.starts_with(allowed)) return true;
    return false;
}

// The header alone: width and height are known before a pixel is decoded.
TResult CheckPixels(const std::string& bytes) {
    TImage header;
    *header.Out() = vips_image_new_from_buffer(bytes.data(), bytes.size(), "", "access",
                                               VIPS_ACCESS_SEQUENTIAL, nullptr);
    if (!header.Get()) return Refused("The photo cannot be read: " + LibraryError());
    // The product is taken in long long so large dimensions do not overflow int. Example: 4000 by
    // 3000 gives 12000000, which is compared against PhotoMaxPixels.
    long long pixels = static_cast<long long>(vips_image_get_width(header.Get())) *
                       vips_image_get_height(header.Get());
    if (pixels > PhotoMaxPixels)
        return Refused("The photo has too many pixels (" + std::to_string(pixels) + "; at most " +
                       std::to_string(PhotoMaxPixels) + ")");
    return TResult::Success();
}

// Saves the image as an sRGB JPEG without any metadata, in place of the file.
TResult SaveJpeg(VipsImage* image, const std::string& file) {
    TImage flat;
    TImage colour;
    VipsImage* current = image;
    // JPEG has no alpha channel, so a transparent image is flattened onto a background first.
    if (vips_image_hasalpha(current)) {
        if (vips_flatten(current, flat.Out(), nullptr)) return Refused(LibraryError());
        current = flat.Get();
    }
    if (vips_colourspace(current, colour.Out(), VIPS_INTERPRETATION_sRGB, nullptr))
        return Refused(LibraryError());
    void* buffer = nullptr;
    std::size_t length = 0;
    // "strip" drops all metadata from the saved file.
    if (vips_jpegsave_buffer(colour.Get(), &buffer, &length, "Q", PhotoJpegQuality, "strip", TRUE,
                             nullptr))
        return Refused("The photo cannot be stored: " + LibraryError());
    // The library's buffer is copied into a string and freed at once.
    std::string bytes(static_cast<const char*>(buffer), length);
    g_free(buffer);
    // Writing to ".new" and renaming means an existing file is replaced whole. When the rename
    // fails, the temporary file is removed.
    std::string fresh = file + ".new";
    std::error_code error;
    if (!WriteFileText(fresh, bytes)) return Refused("Cannot write " + fresh);
    fs::rename(fresh, file, error);
    if (error) {
        fs::remove(fresh, error);
        return Refused("Cannot write " + file);
    }
    return TResult::Success();
}

// Display size and thumbnail; thumbnails are turned upright from the EXIF orientation.
TResult MakeSizes(const std::string& bytes, const std::string& display, const std::string& thumb) {
    TImage large;
    // VIPS_SIZE_DOWN only shrinks, fitting the photo within PhotoDisplayEdge on both sides;
    // smaller photos keep their size. The const_cast is there because the call takes a non-const
    // pointer.
    if (vips_thumbnail_buffer(const_cast<char*>(bytes.data()), bytes.size(), large.Out(),
                              PhotoDisplayEdge, "height", PhotoDisplayEdge, "size", VIPS_SIZE_DOWN,
                              nullptr))
        return Refused("The photo cannot be read: " + LibraryError());
    // The loader reads once, top to bottom; both sizes are made from the display size in memory.
    TImage held;
    *held.Out() = vips_image_copy_memory(large.Get());
    if (!held.Get()) return Refused("The photo cannot be read: " + LibraryError());
    if (TResult saved = SaveJpeg(held.Get(), display); !saved) return saved;
    TImage small;
    if (vips_thumbnail_image(held.Get(), small.Out(), PhotoThumbEdge, "height", PhotoThumbEdge,
                             "size", VIPS_SIZE_DOWN, nullptr))
        return Refused("The thumbnail cannot be made: " + LibraryError());
    return SaveJpeg(small.Get(), thumb);
}

} // namespace

TResult StoreCatchPhoto(const std::string& compFile, long long weighInId,
                        const std::string& uploadedFile) {
    std::error_code error;
    // A file that cannot be sized is reported the same way as an empty one.
    auto size = fs::file_size(uploadedFile, error);
    if (error || size == 0) return Refused("The photo arrived empty");
    // Sizes are shown in whole KB, truncated by integer division.
    if (size > PhotoMaxBytes)
        return Refused("The photo is too large (" + std::to_string(size / 1024) + " KB; at most " +
                       std::to_string(PhotoMaxBytes / 1024) + " KB)");
    constexpr std::size_t most = competition_limits::PhotosPerCompetition;
    // The new photo is not yet counted, so a competition already holding the limit refuses one
    // more.
    if (CountCatchPhotos(compFile) >= most)
        return Refused("This competition already keeps " + std::to_string(most) +
                       " photos, the most it may");
    std::string id = std::to_string(weighInId);
    std::string display = CatchPhotoFile(compFile, id, TPhotoSize::Display);
    std::string thumb = CatchPhotoFile(compFile, id, TPhotoSize::Thumb);
    // An empty path means no file name exists for this weigh-in.
    if (display.empty()) return Refused("No weigh-in for the photo");
    std::string bytes;
    if (!ReadFileText(uploadedFile, bytes)) return Refused("Cannot read the uploaded photo");
    if (!StartLibrary()) return Refused("The image library did not start");
    if (!PhotoLoader(bytes)) return Refused("This is not a JPEG, PNG, WebP or HEIF photo");
    if (TResult fits = CheckPixels(bytes); !fits) return fits;
    // A directory that cannot be made is not reported here; it surfaces as a write failure in
    // SaveJpeg.
    fs::create_directories(CatchPhotoDirectory(compFile), error);
    TResult made = MakeSizes(bytes, display, thumb);
    // The display file may already be written when the thumbnail fails, so both files are removed.
    if (!made) {
        fs::remove(display, error);
        fs::remove(thumb, error);
    }
    return made;
}

} // namespace ws
