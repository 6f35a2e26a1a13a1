#pragma once
// Request bodies taken apart as their bytes arrive, so a large upload goes to disk a chunk at a
// time and never lies in memory whole: multipart form data, and raw file uploads.
#include "http/uploads.h"

#include <functional>
#include <string>
#include <string_view>

namespace ws::http {

// Finds every occurrence of a needle (without regard to ASCII case) in a stream that arrives
// in pieces, holding back no more than the needle's length between pieces.
class TStreamSplitter {
  public:
    using TDataHandler = std::function<bool(std::string_view)>;
    using TNeedleHandler = std::function<bool()>;

    explicit TStreamSplitter(std::string_view needle);
    // Hands the bytes before each needle to onData and reports the needle to onNeedle, in
    // order. A handler returning false stops it and makes Feed return false.
    bool Feed(std::string_view bytes, const TDataHandler& onData, const TNeedleHandler& onNeedle);
    // The bytes held back when the stream ends (they hold no needle).
    std::string_view Rest() const { return Pending; }

  private:
    const std::string Needle; // upper case
    std::string Pending;
    std::string PendingUpper;
};

// The fields of a multipart body: "name=value" entries each followed by a code-0 character.
// A text field keeps the first line of its value; a file part is saved (when the target keeps
// files) and its value is the saved file's path, empty when it could not be saved; when the
// target keeps no files, file parts give no field and nothing is written.
class TMultipartParser {
  public:
    TMultipartParser(std::string_view boundary, const TUploadTarget& target, TSavedUploads& saved);
    // False when the body must be refused: the uploads would exceed their cap, or the fields
    // their size limit.
    bool Feed(std::string_view bytes);
    // The fields of the parts that were closed by a boundary.
    std::string Finish();

  private:
    enum class TState { Preamble, Head, File, Skip };
    bool PartData(std::string_view bytes);
    bool PartEnd();
    bool BeginContent(bool headComplete);
    bool WriteFile(std::string_view bytes);
    bool AddField(const std::string& field);

    const TUploadTarget& Target;
    TSavedUploads& Saved;
    TStreamSplitter Splitter;
    TState State = TState::Preamble;
    std::string Head;    // the head of the current part, until its four lines are complete
    std::string Pending; // the current part's field, added when a boundary closes the part
    std::string Held;    // the last two bytes of a file part: the line end before the boundary
    TUploadFile File;
    std::string Fields;
};

// A raw upload: a head naming the file ("filename" and the name in double quotes) that ends
// with an empty line, then the file's bytes up to the first CR LF "--" or the end of the body.
// Only the head, up to its size limit, is searched for the name.
class TRawUploadParser {
  public:
    TRawUploadParser(const TUploadTarget& target, TSavedUploads& saved);
    // False when the body must be refused: it is not a raw upload, or it exceeds the cap.
    bool Feed(std::string_view bytes);
    // The saved file's path; empty when nothing was saved.
    std::string Finish();

  private:
    enum class TState { Head, Content, Done, Refused };
    bool StartContent(std::string_view content);
    bool Write(std::string_view bytes);

    const TUploadTarget& Target;
    TSavedUploads& Saved;
    TStreamSplitter End{"\r\n--"};
    TState State = TState::Head;
    std::string Head;
    TUploadFile File;
};

// The client's file name of a raw upload: between the first two double quotes after the first
// "filename", without directories, trimmed; empty when there is none.
std::string RawUploadFileName(std::string_view text);

// True when a body announces a raw upload ("APPLICATION/OCTET-STRING" or "-STREAM" anywhere,
// without regard to case).
bool MentionsOctetStream(std::string_view body);

} // namespace ws::http
