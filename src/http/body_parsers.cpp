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
    return std::string(line.substr(start, end == std::string_view::npos ? end : end - start));
}

// What the head of one part says: its first four CR LF-separated lines (the text before the
// first CR LF, the rest of the boundary's line, counts as the first).
struct TPartHead {
    bool HasName = false;
    bool IsFile = false;
    std::string Name;
    std::string FileName; // blanks made "_"
    std::string_view Lines[4];
};

TPartHead ParsePartHead(std::string_view head) {
    TPartHead part;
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

TStreamSplitter::TStreamSplitter(std::string_view needle) : Needle(UpperAscii(needle)) {}

bool TStreamSplitter::Feed(std::string_view bytes, const TDataHandler& onData,
                           const TNeedleHandler& onNeedle) {
    Pending.append(bytes);
    PendingUpper.reserve(Pending.size());
    for (char c : bytes)
        PendingUpper.push_back(UpperAscii(c));
    std::size_t pos = 0;
    bool going = true;
    while (going) {
        const void* hit = Needle.empty()
                              ? nullptr
                              : ::memmem(PendingUpper.data() + pos, PendingUpper.size() - pos,
                                         Needle.data(), Needle.size());
        if (!hit) {
            // A needle may still begin in the last bytes: hold them back.
            std::size_t keep = std::min(Pending.size() - pos, Needle.size() - 1);
            std::size_t safe = Pending.size() - keep;
            if (safe > pos) going = onData(std::string_view(Pending).substr(pos, safe - pos));
            pos = safe;
            break;
        }
        auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - PendingUpper.data());
        going =
            (at == pos || onData(std::string_view(Pending).substr(pos, at - pos))) && onNeedle();
        pos = at + Needle.size();
    }
    Pending.erase(0, pos);
    PendingUpper.erase(0, pos);
    return going;
}

// ---- Multipart

TMultipartParser::TMultipartParser(std::string_view boundary, const TUploadTarget& target,
                                   TSavedUploads& saved)
    : Target(target), Saved(saved), Splitter(boundary) {}

bool TMultipartParser::Feed(std::string_view bytes) {
    return Splitter.Feed(
        bytes, [this](std::string_view data) { return PartData(data); },
        [this] { return PartEnd(); });
}

std::string TMultipartParser::Finish() {
    // A part no boundary closed gives no field; a file it began is deleted with the request.
    File.Close();
    return std::move(Fields);
}

bool TMultipartParser::PartData(std::string_view bytes) {
    switch (State) {
    case TState::Preamble:
    case TState::Skip:
        return true;
    case TState::File:
        return WriteFile(bytes);
    case TState::Head:
        break;
    }
    Head.append(bytes);
    auto contentStart = EndOfFourLines(Head);
    // A head this long is no form field of this station's: the part is skipped.
    if (std::min(contentStart, Head.size()) > http_limits::MaxPartHeadLength) {
        Head.clear();
        State = TState::Skip;
        return true;
    }
    if (contentStart == std::string::npos) return true;
    std::string content = Head.substr(contentStart);
    Head.resize(contentStart);
    if (!BeginContent(true)) return false;
    return State == TState::File ? WriteFile(content) : true;
}

// Decides what the part is once its head is known (complete, or cut short by the boundary).
bool TMultipartParser::BeginContent(bool headComplete) {
    TPartHead part = ParsePartHead(Head);
    State = TState::Skip;
    Pending.clear();
    if (!part.HasName) return true;
    if (!part.IsFile) {
        Pending = part.Name + "=" + std::string(part.Lines[3]);
        return true;
    }
    if (!Target.Keep || Trim(part.FileName).empty()) return true;
    Pending = part.Name + "=";
    Held.clear();
    if (File.Open(Target, part.FileName, Saved) && headComplete) State = TState::File;
    return true;
}

// Writes all but the last two bytes seen so far: those are the line end that belongs to the
// boundary, unless more content follows.
bool TMultipartParser::WriteFile(std::string_view bytes) {
    std::string joined;
    if (bytes.size() < 2) {
        joined = Held;
        joined.append(bytes);
        Held.clear();
        bytes = joined;
        if (bytes.size() <= 2) {
            Held = joined;
            return true;
        }
    }
    auto write = [this](std::string_view data) {
        return File.Write(data) != TUploadFile::TWrite::OverBudget;
    };
    if (!Held.empty() && !write(Held)) return false;
    if (!write(bytes.substr(0, bytes.size() - 2))) return false;
    Held.assign(bytes.substr(bytes.size() - 2));
    return true;
}

bool TMultipartParser::PartEnd() {
    if (State == TState::Head && !BeginContent(false)) return false;
    if (File.IsOpen()) Pending += File.Close();
    Held.clear();
    Head.clear();
    State = TState::Head;
    if (Pending.empty()) return true;
    std::string field = std::move(Pending);
    Pending.clear();
    return AddField(field);
}

bool TMultipartParser::AddField(const std::string& field) {
    if (Fields.size() + field.size() + 1 > http_limits::MaxFormBodySize) return false;
    Fields += field;
    Fields += '\0';
    return true;
}

// ---- Raw upload

std::string RawUploadFileName(std::string_view text) {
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
    : Target(target), Saved(saved) {}

bool TRawUploadParser::Feed(std::string_view bytes) {
    switch (State) {
    case TState::Refused:
        return false;
    case TState::Done:
        return true;
    case TState::Content:
        return End.Feed(
                   bytes, [this](std::string_view data) { return Write(data); },
                   [this] {
                       State = TState::Done;
                       return false;
                   }) ||
               State == TState::Done;
    case TState::Head:
        break;
    }
    Head.append(bytes);
    auto blank = Head.find("\r\n\r\n");
    if (blank == std::string::npos) {
        if (Head.size() <= http_limits::MaxPartHeadLength) return true;
        State = TState::Refused;
        return false;
    }
    std::string content = Head.substr(blank + 4);
    Head.resize(blank);
    return StartContent(content);
}

bool TRawUploadParser::StartContent(std::string_view content) {
    std::string name = RawUploadFileName(Head);
    if (name.empty() || !MentionsOctetStream(Head) || !Target.Keep ||
        !File.Open(Target, name, Saved)) {
        State = TState::Refused;
        return false;
    }
    State = TState::Content;
    return Feed(content);
}

bool TRawUploadParser::Write(std::string_view bytes) {
    if (File.Write(bytes) != TUploadFile::TWrite::OverBudget) return true;
    State = TState::Refused;
    return false;
}

std::string TRawUploadParser::Finish() {
    if (State == TState::Content && !Write(End.Rest())) return {};
    if (State != TState::Content && State != TState::Done) return {};
    return File.Close();
}

} // namespace ws::http
