/*
 * Parses request bodies in chunks as they arrive. TStreamSplitter finds a marker in any case, even
 * across chunk borders, and hands the bytes between markers and each marker to callbacks.
 * TMultipartParser uses it on the form boundary, turning each part into a NUL-terminated
 * name=value field or a saved file. TRawUploadParser reads one header block and then streams the
 * body to a file until its end marker. Feed may be called with chunks of any size, a false return
 * stops the body, and Finish is called last to collect the result.
 */
#include "http/body_parsers.h"

#include "http/limits.h"
#include "support/text_utils.h"

#include <cctype>
#include <cstring>

namespace ws::http {
namespace {

char UpperAscii(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

std::string UpperAscii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        c = UpperAscii(c);
    return upper;
}

// upperNeedle must already be upper case; only the text is converted, on a copy.
std::size_t FindNoCaseAscii(std::string_view text, std::string_view upperNeedle) {
    const std::string upper = UpperAscii(text);
    const void* hit = ::memmem(upper.data(), upper.size(), upperNeedle.data(), upperNeedle.size());
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - upper.data())
               : std::string_view::npos;
}

// The value of attribute (given with its leading blank, "=" and opening quote) in line, up to
// the next double quote; found is false when the line does not hold it.
std::string AttributeValue(std::string_view line, std::string_view upperAttribute, bool& found) {
    auto pos = FindNoCaseAscii(line, upperAttribute);
    found = pos != std::string_view::npos;
    if (!found) return {};
    auto start = pos + upperAttribute.size();
    auto end = line.find('"', start);
    // Without a closing quote, the value runs to the end of the line.
    return std::string(line.substr(start, end == std::string_view::npos ? end : end - start));
}

// What the head of one part says: its first four CR LF-separated lines (the text before the
// first CR LF, the rest of the boundary's line, counts as the first).
struct TPartHead {
    bool HasName = false;
    bool IsFile = false;
    std::string Name;
    std::string FileName; // blanks made "_"
    // Views into the head passed to ParsePartHead; lines the head does not reach stay empty.
    std::string_view Lines[4];
};

TPartHead ParsePartHead(std::string_view head) {
    TPartHead part;
    // These two flags search the whole head with case, while Name and FileName below come only
    // from Content-Disposition lines, matched in any case.
    part.HasName = head.find("name=\"") != std::string_view::npos;
    part.IsFile = head.find("filename=\"") != std::string_view::npos;
    std::size_t pos = 0;
    for (auto& line : part.Lines) {
        auto end = head.find("\r\n", pos);
        line = head.substr(std::min(pos, head.size()),
                           end == std::string_view::npos ? std::string_view::npos : end - pos);
        if (end == std::string_view::npos) break;
        pos = end + 2;
    }
    for (auto line : part.Lines) {
        if (FindNoCaseAscii(line, "CONTENT-DISPOSITION:") == std::string_view::npos) continue;
        bool found = false;
        std::string value = AttributeValue(line, " NAME=\"", found);
        if (found) part.Name = std::move(value);
        value = AttributeValue(line, " FILENAME=\"", found);
        if (found) part.FileName = std::move(value);
    }
    for (char& c : part.FileName)
        if (c == ' ') c = '_';
    return part;
}

// Position just after the fourth CR LF of head, or npos.
std::size_t EndOfFourLines(std::string_view head) {
    std::size_t pos = 0;
    for (int line = 0; line < 4; ++line) {
        auto end = head.find("\r\n", pos);
        if (end == std::string_view::npos) return std::string_view::npos;
        pos = end + 2;
    }
    return pos;
}

} // namespace

// ---- Stream splitter

TStreamSplitter::TStreamSplitter(std::string_view needle) : needle_(UpperAscii(needle)) {}

// pending_ and pendingUpper_ always hold the same bytes, one as received and one upper-cased for
// the search, so a position found in one serves the other.
bool TStreamSplitter::Feed(std::string_view bytes, const TDataHandler& onData,
                           const TNeedleHandler& onNeedle) {
    pending_.append(bytes);
    pendingUpper_.reserve(pending_.size());
    for (char c : bytes)
        pendingUpper_.push_back(UpperAscii(c));
    std::size_t pos = 0;
    bool going = true;
    while (going) {
        const void* hit = needle_.empty()
                              ? nullptr
                              : ::memmem(pendingUpper_.data() + pos, pendingUpper_.size() - pos,
                                         needle_.data(), needle_.size());
        if (!hit) {
            // A needle may still begin in the last bytes: hold them back.
            std::size_t keep = std::min(pending_.size() - pos, needle_.size() - 1);
            std::size_t safe = pending_.size() - keep;
            if (safe > pos) going = onData(std::string_view(pending_).substr(pos, safe - pos));
            pos = safe;
            break;
        }
        auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - pendingUpper_.data());
        // Data before a needle is passed on only when it is non-empty, and if onData returns
        // false, onNeedle is not called.
        going =
            (at == pos || onData(std::string_view(pending_).substr(pos, at - pos))) && onNeedle();
        pos = at + needle_.size();
    }
    // Consumed bytes are dropped; when a callback stopped the loop, whatever follows stays
    // pending.
    pending_.erase(0, pos);
    pendingUpper_.erase(0, pos);
    return going;
}

// ---- Multipart

TMultipartParser::TMultipartParser(std::string_view boundary, const TUploadTarget& target,
                                   TSavedUploads& saved)
    : target_(target), saved_(saved), splitter_(boundary) {}

bool TMultipartParser::Feed(std::string_view bytes) {
    return splitter_.Feed(
        bytes, [this](std::string_view data) { return PartData(data); },
        [this] { return PartEnd(); });
}

std::string TMultipartParser::Finish() {
    // A part no boundary closed gives no field; a file it began is deleted with the request.
    file_.Close();
    return std::move(fields_);
}

bool TMultipartParser::PartData(std::string_view bytes) {
    // Bytes before the first boundary and bytes of skipped parts are discarded.
    switch (state_) {
    case TState::Preamble:
    case TState::Skip:
        return true;
    case TState::File:
        return WriteFile(bytes);
    case TState::Head:
        break;
    }
    head_.append(bytes);
    // The head ends after its fourth CR LF: for a file part these are the end of the boundary's
    // line, Content-Disposition, Content-Type and the blank line.
    auto contentStart = EndOfFourLines(head_);
    // A head this long is no form field of this station's: the part is skipped.
    if (std::min(contentStart, head_.size()) > http_limits::MaxPartHeadLength) {
        head_.clear();
        state_ = TState::Skip;
        return true;
    }
    if (contentStart == std::string::npos) return true;
    // Bytes past the head are the part's first content, written now if a file was opened.
    std::string content = head_.substr(contentStart);
    head_.resize(contentStart);
    if (!BeginContent(true)) return false;
    return state_ == TState::File ? WriteFile(content) : true;
}

// Decides what the part is once its head is known (complete, or cut short by the boundary).
bool TMultipartParser::BeginContent(bool headComplete) {
    // Every part starts as skipped; only a named field, or a kept file with a non-blank name,
    // leaves something behind.
    TPartHead part = ParsePartHead(head_);
    state_ = TState::Skip;
    pending_.clear();
    if (!part.HasName) return true;
    if (!part.IsFile) {
        // For a plain field the head reads: the empty rest of the boundary line,
        // Content-Disposition, the blank line, then the value, so Lines[3] is the value up to its
        // CR LF.
        pending_ = part.Name + "=" + std::string(part.Lines[3]);
        return true;
    }
    if (!target_.Keep || Trim(part.FileName).empty()) return true;
    pending_ = part.Name + "=";
    held_.clear();
    // If the file cannot be opened, pending_ still holds "name=", so the field is posted empty.
    // When the boundary cut the head short, the file is opened but gets no content.
    if (file_.Open(target_, part.FileName, saved_) && headComplete) state_ = TState::File;
    return true;
}

// Writes all but the last two bytes seen so far: those are the line end that belongs to the
// boundary, unless more content follows.
bool TMultipartParser::WriteFile(std::string_view bytes) {
    // With held "xy" and bytes "data\r\n", "xy" and "data" are written and "\r\n" is held, which
    // PartEnd drops. A chunk shorter than two bytes is first joined to what is held: held "ab"
    // plus "c" writes "a" and holds "bc".
    std::string joined;
    if (bytes.size() < 2) {
        joined = held_;
        joined.append(bytes);
        held_.clear();
        bytes = joined;
        if (bytes.size() <= 2) {
            held_ = joined;
            return true;
        }
    }
    auto write = [this](std::string_view data) {
        // Only going over budget stops the body; no other write result is treated as a failure.
        return file_.Write(data) != TUploadFile::TWrite::OverBudget;
    };
    if (!held_.empty() && !write(held_)) return false;
    if (!write(bytes.substr(0, bytes.size() - 2))) return false;
    held_.assign(bytes.substr(bytes.size() - 2));
    return true;
}

bool TMultipartParser::PartEnd() {
    // A boundary reached before the head had four lines completes the head with what there is.
    if (state_ == TState::Head && !BeginContent(false)) return false;
    // Whatever Close returns is appended after "name=" as the field's value.
    if (file_.IsOpen()) pending_ += file_.Close();
    held_.clear();
    head_.clear();
    // Reset for the next part, which begins right after this boundary.
    state_ = TState::Head;
    if (pending_.empty()) return true;
    std::string field = std::move(pending_);
    pending_.clear();
    return AddField(field);
}

bool TMultipartParser::AddField(const std::string& field) {
    // The +1 counts the NUL that ends each field; going over MaxFormBodySize stops the body.
    if (fields_.size() + field.size() + 1 > http_limits::MaxFormBodySize) return false;
    fields_ += field;
    fields_ += '\0';
    return true;
}

// ---- Raw upload

std::string RawUploadFileName(std::string_view text) {
    // Takes the first quoted text after the first "filename", drops any directories and trims it;
    // with no keyword or no closing quote the name is empty, which refuses the upload.
    auto keyword = text.find("filename");
    if (keyword == std::string_view::npos) return {};
    auto open = text.find('"', keyword);
    auto close = open == std::string_view::npos ? open : text.find('"', open + 1);
    if (close == std::string_view::npos) return {};
    return Trim(WithoutDirectories(text.substr(open + 1, close - open - 1)));
}

bool MentionsOctetStream(std::string_view body) {
    return FindNoCaseAscii(body, "APPLICATION/OCTET-STRING") != std::string_view::npos ||
           FindNoCaseAscii(body, "APPLICATION/OCTET-STREAM") != std::string_view::npos;
}

TRawUploadParser::TRawUploadParser(const TUploadTarget& target, TSavedUploads& saved)
    : target_(target), saved_(saved) {}

bool TRawUploadParser::Feed(std::string_view bytes) {
    switch (state_) {
    case TState::Refused:
        return false;
    case TState::Done:
        return true;
    case TState::Content:
        // The end-marker splitter writes the bytes before its needle; its needle callback returns
        // false to stop, and the Done check turns that stop into success.
        return end_.Feed(
                   bytes, [this](std::string_view data) { return Write(data); },
                   [this] {
                       state_ = TState::Done;
                       return false;
                   }) ||
               state_ == TState::Done;
    case TState::Head:
        break;
    }
    head_.append(bytes);
    // The head ends at the first blank line; until one is seen, the head may grow only to
    // MaxPartHeadLength.
    auto blank = head_.find("\r\n\r\n");
    if (blank == std::string::npos) {
        if (head_.size() <= http_limits::MaxPartHeadLength) return true;
        state_ = TState::Refused;
        return false;
    }
    std::string content = head_.substr(blank + 4);
    head_.resize(blank);
    return StartContent(content);
}

bool TRawUploadParser::StartContent(std::string_view content) {
    std::string name = RawUploadFileName(head_);
    if (name.empty() || !MentionsOctetStream(head_) || !target_.Keep ||
        !file_.Open(target_, name, saved_)) {
        state_ = TState::Refused;
        return false;
    }
    state_ = TState::Content;
    // Re-enters Feed in Content state, so bytes that came with the head pass through the end
    // marker like later ones.
    return Feed(content);
}

bool TRawUploadParser::Write(std::string_view bytes) {
    if (file_.Write(bytes) != TUploadFile::TWrite::OverBudget) return true;
    state_ = TState::Refused;
    return false;
}

std::string TRawUploadParser::Finish() {
    // When the end marker never came, the bytes the splitter held back are written before the file
    // is closed.
    if (state_ == TState::Content && !Write(end_.Rest())) return {};
    // A refused or unfinished upload gives an empty result.
    if (state_ != TState::Content && state_ != TState::Done) return {};
    return file_.Close();
}

} // namespace ws::http
