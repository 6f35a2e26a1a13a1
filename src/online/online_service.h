#pragma once
// The requests the station makes of the online service. Every call is blocking and bounded by
// the time-outs of online/limits.h; none is made on the start-up path or under a lock that
// pages need. An empty ONLINEURL means no online service: every call fails at once.
#include "online/service_request.h"

#include <string>

namespace ws {

inline constexpr const char* OfflineText =
    "<tl>This station has no online service set up, so it works offline.</tl>";

// The service's base address (ONLINEURL, ending in "/"), empty when none is set up. A station
// serving its venue network with no ONLINEURL uses its own service.
std::string OnlineBase();
// The extra CA certificates to trust: ONLINECAFILE, or the own service's certificate when the
// station uses its own service.
std::string OnlineCaFile();
bool OnlineServiceSetUp();
// The archive upload endpoint: UPLOADURL, or the base + "upload".
std::string UploadAddress();

struct TLogin {
    std::string SessionId;
    std::string UserName;
};

TValueOr<TLogin> RemoteLogin(const std::string& email, const std::string& password);
void RemoteLogout(const std::string& session);
// The service's HTML list of the user's tournaments, cleaned like every rich text from outside
// (scripts, forms and event attributes go; the links to "fetch" stay). An answer holding
// "error" means that the session is no longer valid. The failure is the request's own (no
// answer, a time-out): it says nothing about the session.
TValueOr<std::string> FetchMyTournaments(const std::string& session, const std::string& version);
// The same as one text: a failed request answers with "error: " and its reason.
std::string ListMyTournaments(const std::string& session, const std::string& version);
// Downloads "tmp/" + name under the same name into a folder of its own below the temporary
// directory (two downloads never meet); the value is the local file, to be let go with
// DiscardDownload. Names other than a bare archive name (letters, digits, "-", "_", ".",
// ending ".zip") are refused.
TValueOr<std::string> DownloadArchive(const std::string& session, const std::string& versionNumber,
                                      const std::string& name);
bool IsArchiveName(const std::string& name);
// Removes a downloaded archive with its folder.
void DiscardDownload(const std::string& path);

// The newest program version number, when the answer is a whole number; an answer that is not
// a number is the failure's message, as it came.
TValueOr<std::string> GetLatestVersion(const std::atomic<bool>* cancel = nullptr);

// The state of the last online check, for the window and the pages.
struct TOnlineCheck {
    bool Connected = false;
    std::string LatestVersion; // the service's newest version number; empty when not connected
    std::string Message;       // the failure text when not connected
    // A newer program is offered when connected and the service's number compares greater
    // than this station's version number as text.
    bool UpdateOffered() const;
};
// GetLatestVersion (abandoned when *cancel turns true), with the result published as
// OnlineConnected and as LastOnlineCheck.
TOnlineCheck CheckOnline(const std::atomic<bool>* cancel = nullptr);
TOnlineCheck LastOnlineCheck();

// The program file a successful DownloadLatest leaves in the station's base directory.
std::string LatestProgramPath();
// The signed statement kept beside that program.
std::string LatestStatementPath();
// Over https only: fetches the signed statement offered beside the newest program (same address
// + ".statement", see online/update_signature.h), and the program only when the statement
// verifies against UPDATEKEY and names a version above this station's. Keeps the program (as
// LatestProgramPath, made executable, with the statement beside it) only when its SHA-256 is
// the signed one. Abandoned, keeping nothing, when *cancel turns true. Otherwise nothing is kept
// either; the failure's message has the pages' translation markers.
TResult DownloadLatest(const std::atomic<bool>* cancel = nullptr);

} // namespace ws
