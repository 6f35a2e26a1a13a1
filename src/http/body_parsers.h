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
    std::string_view Rest() const { return pending_; }

  private:
    const std::string needle_; // upper case
    std::string pending_;
    std::string pendingUpper_;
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

    const TUploadTarget& target_;
    TSavedUploads& saved_;
    TStreamSplitter splitter_;
    TState state_ = TState::Preamble;
    std::string head_;    // the head of the current part, until its four lines are complete
    std::string pending_; // the current part's field, added when a boundary closes the part
    std::string held_;    // the last two bytes of a file part: the line end before the boundary
    TUploadFile file_;
    std::string fields_;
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

    const TUploadTarget& target_;
    TSavedUploads& saved_;
    TStreamSplitter end_{"\r\n--"};
    TState state_ = TState::Head;
    std::string head_;
    TUploadFile file_;
};

// The client's file name of a raw upload: between the first two double quotes after the first
// "filename", without directories, trimmed; empty when there is none.
std::string RawUploadFileName(std::string_view text);

// True when a body announces a raw upload ("APPLICATION/OCTET-STRING" or "-STREAM" anywhere,
// without regard to case).
bool MentionsOctetStream(std::string_view body);

} // namespace ws::http
