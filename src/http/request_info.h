#pragma once
// One parsed HTTP request and the parsing steps that fill it. Every step works on text alone,
// so the whole parser can be driven without a socket (tests, fuzzing).
#include "http/uploads.h"

#include <string>
#include <string_view>
#include <vector>

namespace ws::http {

// NOLINTNEXTLINE(readability-identifier-naming): rk names shared with the report kinds' naming
enum class TRequestKind { rkPage = 0, rkImage = 1, rkFile = 2, rkUpload = 3 };

struct TRequestInfo {
    // "NAME=VALUE" per header line, the whole line upper-cased.
    std::vector<std::string> Headers;
    std::string Document;
    std::string Directory;
    std::string Extension;
    TRequestKind Kind = TRequestKind::rkPage;
    std::string URI;
    std::string Method;
    std::string Params;
    std::string RemoteIP;
    // The station's own address and port the connection was accepted on.
    std::string LocalIP;
    int LocalPort = 0;
    std::vector<std::string> PostFields;
    std::vector<std::string> Cookies;
    std::string PostData;
    // The body as read; a form's bytes move on to PostData when it is parsed.
    std::string Body;
    std::string Protocol;
    std::string UploadedFile;
    // Files this request saved that nobody claimed: deleted when the request ends.
    TSavedUploads Uploads;
    // What the body holds of the memory budget for bodies; given back once it is answered.
    long long MemoryBudgetBytes = 0;

    // Value of the first header with this (upper-case) name; empty when missing.
    std::string_view Header(std::string_view upperName) const;
    bool HasHeader(std::string_view upperName) const;

    // Stores the target and derives Directory, Document, Extension, Kind and Params from it.
    void SetURI(std::string_view target);
    // Adds one header line (without its line end) as "NAME=VALUE".
    void AddHeaderLine(std::string_view line);
    void ParseCookies();
    // Fills PostData and PostFields from Body; saves file parts and raw uploads as the target
    // says. False when the body must be refused (the uploads' cap, the fields' size limit).
    bool ParseBody(const TUploadTarget& target);
    // The same, keeping files in uploadDir (a directory path with a trailing delimiter).
    bool ParseBody(const std::string& uploadDir) { return ParseBody(TUploadTarget{uploadDir}); }
    // Fills PostData and PostFields from the fields text of a multipart body.
    void SetMultipartFields(std::string fields);

    // Takes a saved upload out of the request's care: the caller then moves or deletes it.
    // False when path is none of this request's unclaimed uploads.
    bool ClaimUpload(const std::string& path);
    // Deletes every upload nobody claimed (at the end of the request).
    void DiscardUploads();
};

// Request line: Method, URI (through SetURI) and Protocol. False when the line is malformed
// (no target, empty method, tokens after the protocol), which ends the connection.
bool ParseRequestLine(std::string_view line, TRequestInfo& request);

// Value of CONTENT-LENGTH; -1 when missing or not a decimal number.
long long ContentLengthOf(const TRequestInfo& request);
// Header lines with this (upper-case) name.
std::size_t HeaderCount(const TRequestInfo& request, std::string_view upperName);

// Kind of a request from its lower-cased extension.
TRequestKind KindOfExtension(std::string_view extension);

// The boundary of a multipart body ("--" and the text after the content type's first "=", up
// to a further "="); empty when the content type is not multipart.
std::string MultipartBoundary(std::string_view upperContentType);

// The multipart fields of body as "name=value" entries each followed by a code-0 character.
// File parts are saved in uploadDir and their value is the saved path; the saved files are
// listed in saved.
std::string SplitMultipart(std::string_view body, std::string_view boundary,
                           const std::string& uploadDir, TSavedUploads& saved);

// Splits text at every separator, keeping empty pieces between two separators; a separator at
// the end adds no empty entry, and an empty text gives no entries.
std::vector<std::string> SplitList(std::string_view text, char separator);

// True when text holds nothing but blanks and line ends.
bool IsBlank(std::string_view text);

// Case-insensitive search (ASCII) for short texts; npos when not found.
std::size_t FindNoCase(std::string_view text, std::string_view needle, std::size_t from = 0);

} // namespace ws::http
