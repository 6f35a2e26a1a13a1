#include "online/online_service.h"

#include "competition/comp_rec.h"
#include "html/html_text.h"
#include "html/rich_text.h"
#include "online/lan_certificate.h"
#include "online/lan_service.h"
#include "online/limits.h"
#include "online/update_signature.h"
#include "support/file_utils.h"
#include "support/program_state.h"
#include "support/settings.h"
#include "support/snapshot.h"
#include "support/station_paths.h"
#include "support/text_utils.h"

#include <cctype>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace ws {
namespace {

const char* const PlainHttpText = "<tl>The online service address must begin with https:// so "
                                  "that passwords and sessions are never sent in clear</tl>";
const char* const ProgramPath = "downloads/latest_kfs_64.exe";
const char* const ProgramFile = "latest_kfs.exe";
const char* const DownloadFolderPrefix = "download_";

bool IsHttps(const std::string& base) {
    return LowerCase(base.substr(0, 8)) == "https://";
}

// Requests that carry a password or a session need an encrypted address.
bool SecretsAllowed(std::string& reason) {
    if (!OnlineServiceSetUp()) {
        reason = OfflineText;
        return false;
    }
    if (!IsHttps(OnlineBase())) {
        reason = PlainHttpText;
        return false;
    }
    return true;
}

bool IsWhole(const std::string& text) {
    if (text.empty() || text.size() > 18) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// A session goes back into a Set-Cookie line and a query: printable, no separators.
bool IsSafeSession(const std::string& session) {
    if (session.empty() || session.size() > 200) return false;
    for (unsigned char c : session)
        if (c <= 0x20 || c >= 0x7F || c == ';' || c == ',' || c == '|' || c == '"') return false;
    return true;
}

// The user name is shown in the page header and stored in a cookie: no markup, no separators.
std::string SafeUserName(const std::string& name) {
    std::string safe;
    for (unsigned char c : name)
        if (c >= 0x20 && c != 0x7F && c != ';' && c != ',' && c != '<' && c != '>' && c != '&' &&
            c != '"' && c != '\'')
            safe += static_cast<char>(c);
    return Trim(safe);
}

TSnapshot<TOnlineCheck>& LastCheck() {
    static TSnapshot<TOnlineCheck> check;
    return check;
}

} // namespace

std::string OnlineBase() {
    auto settings = Settings();
    std::string base = Trim(settings->ONLINEURL);
    // A master serving its venue network works with its own service unless told otherwise.
    if (base.empty() && LanServiceWanted(*settings))
        return "https://127.0.0.1:" + std::to_string(settings->LANPORT) + "/";
    if (!base.empty() && base.back() != '/') base += '/';
    return base;
}

std::string OnlineCaFile() {
    auto settings = Settings();
    std::string file = Trim(settings->ONLINECAFILE);
    if (file.empty() && Trim(settings->ONLINEURL).empty() && LanServiceWanted(*settings))
        return LanCertificateFile();
    return file;
}

bool OnlineServiceSetUp() {
    return !OnlineBase().empty();
}

std::string UploadAddress() {
    std::string upload = Trim(Settings()->UPLOADURL);
    return upload.empty() ? OnlineBase() + "upload" : upload;
}

TLoginResult RemoteLogin(const std::string& email, const std::string& password) {
    TLoginResult login;
    if (!SecretsAllowed(login.Message)) return login;
    TFetchResult answer =
        FetchText(OnlineBase() + "remotelogin?" + ServiceParams({email, password}));
    if (!answer.Ok) {
        login.Message = answer.Text;
        return login;
    }
    std::string rest = answer.Text;
    std::string first = GetToken(rest, '|');
    if (first.find("error") != std::string::npos) {
        login.Message = EscapeHTML(first);
        return login;
    }
    if (!IsSafeSession(Trim(first))) {
        login.Message = "<tl>The online service answered without a valid session</tl>";
        return login;
    }
    login.Ok = true;
    login.SessionId = Trim(first);
    login.UserName = SafeUserName(GetToken(rest, '|'));
    return login;
}

void RemoteLogout(const std::string& session) {
    std::string reason;
    if (!SecretsAllowed(reason)) return;
    (void)FetchText(OnlineBase() + "remotelogout?" + ServiceParams({session}));
}

std::string ListMyTournaments(const std::string& session, const std::string& version) {
    std::string reason;
    if (!SecretsAllowed(reason)) return "error: " + reason;
    TFetchResult answer =
        FetchText(OnlineBase() + "listmytournaments?" + ServiceParams({session, version}));
    // The list is shown as HTML: only what the pages themselves would write survives.
    return answer.Ok ? CleanRichText(answer.Text) : "error: " + answer.Text;
}

bool IsArchiveName(const std::string& name) {
    if (name.size() < 5 || name.size() > 120 || !LowerCase(name).ends_with(".zip")) return false;
    if (name.front() == '.') return false;
    for (unsigned char c : name)
        if (!std::isalnum(c) && c != '-' && c != '_' && c != '.') return false;
    return name.find("..") == std::string::npos;
}

TFetchResult DownloadArchive(const std::string& session, const std::string& versionNumber,
                             const std::string& name, std::string& path) {
    path.clear();
    std::string reason;
    if (!SecretsAllowed(reason)) return {false, reason};
    if (!IsArchiveName(name)) return {false, "<tl>This is not a tournament archive name</tl>"};
    std::string folder = StationPaths()->Tmp() + DownloadFolderPrefix + NewGUID() + "/";
    std::error_code ignored;
    if (!fs::create_directories(folder, ignored))
        return {false, "<tl>Cannot write the file</tl> " + folder};
    std::string local = folder + name;
    TFetchResult result = FetchFile(
        OnlineBase() + "tmp/" + name + "?" + ServiceParams({session, versionNumber}), local);
    if (result.Ok)
        path = local;
    else
        fs::remove_all(folder, ignored);
    return result;
}

void DiscardDownload(const std::string& path) {
    fs::path folder = fs::path(path).parent_path();
    std::error_code ignored;
    if (!path.empty() && folder.filename().string().starts_with(DownloadFolderPrefix) &&
        folder.parent_path() == fs::path(StationPaths()->Tmp()).parent_path())
        fs::remove_all(folder, ignored);
}

TFetchResult GetLatestVersion(const std::atomic<bool>* cancel) {
    if (!OnlineServiceSetUp()) return {false, OfflineText};
    TFetchResult answer =
        FetchText(OnlineBase() + "getkfsversion?",
                  {online_limits::TextRequestTimeout, online_limits::MaxTextAnswerBytes, cancel});
    if (answer.Ok && !IsWhole(answer.Text)) answer.Ok = false;
    return answer;
}

bool TOnlineCheck::UpdateOffered() const {
    return Connected && !LatestVersion.empty() && LatestVersion > VersionControl();
}

TOnlineCheck CheckOnline(const std::atomic<bool>* cancel) {
    TFetchResult latest = GetLatestVersion(cancel);
    TOnlineCheck check;
    check.Connected = latest.Ok;
    (latest.Ok ? check.LatestVersion : check.Message) = latest.Text;
    SetOnlineConnected(check.Connected);
    LastCheck().Publish(check);
    return check;
}

TOnlineCheck LastOnlineCheck() {
    return *LastCheck().Get();
}

std::string LatestProgramPath() {
    return StationPaths()->Base + ProgramFile;
}

TFetchResult DownloadLatest() {
    if (!OnlineServiceSetUp()) return {false, OfflineText};
    std::string key = Trim(Settings()->UPDATEKEY);
    std::string error;
    // Without a key nothing could be trusted: nothing is downloaded.
    if (key.empty()) {
        (void)VerifyUpdateSignature("", "", key, error);
        return {false, error};
    }
    std::string target = LatestProgramPath();
    std::string download = target + ".download", signatureFile = target + ".sig";
    std::error_code ignored;
    auto cleanUp = [&] {
        fs::remove(download, ignored);
        fs::remove(signatureFile, ignored);
    };
    std::string url = OnlineBase() + ProgramPath;
    TFetchResult program = FetchFile(
        url, download, {online_limits::ProgramDownloadTimeout, online_limits::MaxProgramBytes});
    if (!program.Ok) {
        cleanUp();
        return program;
    }
    TFetchResult signature =
        FetchFile(url + ".sig", signatureFile,
                  {online_limits::TextRequestTimeout, online_limits::SignatureBytes});
    std::string signatureBytes;
    if (!signature.Ok || !ReadFileText(signatureFile, signatureBytes)) {
        cleanUp();
        return {false,
                "<tl>The update's signature could not be downloaded</tl>: " + signature.Text};
    }
    if (!VerifyUpdateSignature(download, signatureBytes, key, error)) {
        cleanUp();
        return {false, error};
    }
    fs::rename(download, target, ignored);
    if (ignored) {
        cleanUp();
        return {false, "<tl>Cannot keep the downloaded update</tl>"};
    }
    fs::remove(signatureFile, ignored);
    fs::permissions(target,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec,
                    fs::perm_options::replace, ignored);
    return {true, ""};
}

} // namespace ws
