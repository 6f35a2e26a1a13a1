/*
 * Makes the station's requests of the online service and screens each answer before it reaches the
 * pages or the disk. The base address is read from the settings on every call. Every request that
 * carries a password or a session first passes SecretsAllowed, which refuses when no service is
 * set up or the address is not https. Login answers are split into a checked session and a
 * filtered user name, tournament lists are cleaned as rich text, and archives land in a fresh
 * folder below the temporary directory for DiscardDownload to remove. Version checks go into a
 * shared snapshot, and DownloadLatest keeps a program only after its signed statement and its
 * bytes both check out.
 */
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
#include <utility>

namespace fs = std::filesystem;

namespace ws {
namespace {

// Both texts carry the pages' translation markers, so they are returned as HTML failures.
const char* const PlainHttpText = "<tl>The online service address must begin with https:// so "
                                  "that passwords and sessions are never sent in clear</tl>";
const char* const PlainHttpUpdateText =
    "<tl>Updates are downloaded over https:// only: the online service address must begin with "
    "it</tl>";
// Relative to OnlineBase; the signed statement is fetched from this same address plus
// StatementSuffix.
const char* const ProgramPath = "downloads/latest_kfs_64.exe";
// The signed statement of the build's version and SHA-256 is offered beside the program.
const char* const StatementSuffix = ".statement";
// The name, in the station's base directory, under which a verified program is kept.
const char* const ProgramFile = "latest_kfs.exe";
// Names each download folder and lets DiscardDownload recognise the only folders it may remove.
const char* const DownloadFolderPrefix = "download_";

bool IsHttps(const std::string& base) {
    return LowerCase(base.substr(0, 8)) == "https://";
}

TResult ServiceFailure(std::string message) {
    return TResult::HtmlFailure(TErrorKind::OnlineService, std::move(message));
}

// Requests that carry a password or a session need an encrypted address.
TResult SecretsAllowed() {
    if (!OnlineServiceSetUp()) return ServiceFailure(OfflineText);
    if (!IsHttps(OnlineBase())) return ServiceFailure(PlainHttpText);
    return TResult::Success();
}

// One to 18 decimal digits, so the number always fits in a signed 64-bit integer; "", "12a" and a
// 19-digit answer are all refused.
bool IsWhole(const std::string& text) {
    if (text.empty() || text.size() > 18) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// A session goes back into a Set-Cookie line and a query: printable, no separators.
bool IsSafeSession(const std::string& session) {
    // Allowed bytes run from 0x21 to 0x7E, except ';', ',', '|' and '"'; an empty session or one
    // over 200 bytes is refused.
    if (session.empty() || session.size() > 200) return false;
    for (unsigned char c : session)
        if (c <= 0x20 || c >= 0x7F || c == ';' || c == ',' || c == '|' || c == '"') return false;
    return true;
}

// The user name is shown in the page header and stored in a cookie: no markup, no separators.
std::string SafeUserName(const std::string& name) {
    // Control bytes, DEL and the listed markup and separator characters are dropped one by one,
    // while bytes of 0x80 and above stay, so UTF-8 names survive. Example: "<Jo>; Lee" becomes "Jo
    // Lee".
    std::string safe;
    for (unsigned char c : name)
        if (c >= 0x20 && c != 0x7F && c != ';' && c != ',' && c != '<' && c != '>' && c != '&' &&
            c != '"' && c != '\'')
            safe += static_cast<char>(c);
    return Trim(safe);
}

// A function-local static, created on first use, holds the check that CheckOnline last published,
// for LastOnlineCheck to read.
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
    // A base without a trailing slash gets one, so the request names appended by the calls below
    // form a path under it; an empty base stays empty and means no service.
    if (!base.empty() && base.back() != '/') base += '/';
    return base;
}

std::string OnlineCaFile() {
    auto settings = Settings();
    std::string file = Trim(settings->ONLINECAFILE);
    // The station's own certificate is chosen only when both settings are empty and the LAN
    // service is wanted, the same case in which OnlineBase points at the station itself.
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

TValueOr<TLogin> RemoteLogin(const std::string& email, const std::string& password) {
    // Checked before anything is sent, so neither the e-mail nor the password leaves over plain
    // http.
    if (TResult allowed = SecretsAllowed(); !allowed) return allowed;
    auto answer = FetchText(OnlineBase() + "remotelogin?" + ServiceParams({email, password}));
    if (!answer) return answer.Failure();
    // The answer is read as "session|user name"; GetToken takes from rest the part before each
    // '|'.
    std::string rest = *answer;
    std::string first = GetToken(rest, '|');
    // Any first field containing "error" becomes the failure, escaped because it is service text
    // shown in a page.
    if (first.find("error") != std::string::npos) return ServiceFailure(EscapeHTML(first));
    if (!IsSafeSession(Trim(first)))
        return ServiceFailure("<tl>The online service answered without a valid session</tl>");
    // Example: an answer "k9x2|Jo Lee" gives session "k9x2" and user "Jo Lee".
    return TLogin{Trim(first), SafeUserName(GetToken(rest, '|'))};
}

void RemoteLogout(const std::string& session) {
    // Without https the logout is not sent at all, so the session never goes over plain http.
    if (!SecretsAllowed()) return;
    // A failed request is logged where it fails; the session ends here either way.
    (void)FetchText(OnlineBase() + "remotelogout?" + ServiceParams({session}));
}

TValueOr<std::string> FetchMyTournaments(const std::string& session, const std::string& version) {
    if (TResult allowed = SecretsAllowed(); !allowed) return allowed;
    auto answer =
        FetchText(OnlineBase() + "listmytournaments?" + ServiceParams({session, version}));
    // A request failure is passed on as it is; an "error" answer counts as a success here and is
    // left for the caller to read.
    if (!answer) return answer;
    // The list is shown as HTML: only what the pages themselves would write survives.
    return CleanRichText(*answer);
}

std::string ListMyTournaments(const std::string& session, const std::string& version) {
    auto list = FetchMyTournaments(session, version);
    return list ? *list : "error: " + list.Message();
}

bool IsArchiveName(const std::string& name) {
    // Five characters is the shortest name with a stem, "a.zip"; the suffix check ignores case.
    if (name.size() < 5 || name.size() > 120 || !LowerCase(name).ends_with(".zip")) return false;
    if (name.front() == '.') return false;
    for (unsigned char c : name)
        if (!std::isalnum(c) && c != '-' && c != '_' && c != '.') return false;
    // Together with the character set, this keeps the name from leaving the download folder or the
    // "tmp/" path.
    return name.find("..") == std::string::npos;
}

TValueOr<std::string> DownloadArchive(const std::string& session, const std::string& versionNumber,
                                      const std::string& name) {
    if (TResult allowed = SecretsAllowed(); !allowed) return allowed;
    if (!IsArchiveName(name))
        return ServiceFailure("<tl>This is not a tournament archive name</tl>");
    // A new GUID on each call gives every download its own folder, so two downloads of one name
    // never share a file.
    std::string folder = StationPaths()->Tmp() + DownloadFolderPrefix + NewGUID() + "/";
    std::error_code ignored;
    // create_directories also answers false when the folder already exists; with a new GUID, false
    // means the folder could not be made.
    if (!fs::create_directories(folder, ignored))
        return ServiceFailure("<tl>Cannot write the file</tl> " + folder);
    std::string local = folder + name;
    TResult fetched = FetchFile(
        OnlineBase() + "tmp/" + name + "?" + ServiceParams({session, versionNumber}), local);
    if (!fetched) {
        // On a failed fetch the folder and any partial file are removed, so the caller only ever
        // discards a successful download.
        fs::remove_all(folder, ignored);
        return fetched;
    }
    return local;
}

void DiscardDownload(const std::string& path) {
    fs::path folder = fs::path(path).parent_path();
    std::error_code ignored;
    // Only a folder named with the download prefix and lying directly below the temporary
    // directory is removed. Tmp() ends in "/", so its parent_path is the temporary directory
    // itself. Example: ".../tmp/download_X/a.zip" has the folder ".../tmp/download_X", whose
    // parent matches. An empty path removes nothing.
    if (!path.empty() && folder.filename().string().starts_with(DownloadFolderPrefix) &&
        folder.parent_path() == fs::path(StationPaths()->Tmp()).parent_path())
        fs::remove_all(folder, ignored);
}

TValueOr<std::string> GetLatestVersion(const std::atomic<bool>* cancel) {
    if (!OnlineServiceSetUp()) return ServiceFailure(OfflineText);
    auto answer =
        FetchText(OnlineBase() + "getkfsversion?",
                  {online_limits::TextRequestTimeout, online_limits::MaxTextAnswerBytes, cancel});
    // A text answer that is not a whole number becomes a failure whose message is the answer
    // itself.
    if (answer && !IsWhole(*answer)) return TResult::Failure(TErrorKind::OnlineService, *answer);
    return answer;
}

bool TOnlineCheck::UpdateOffered() const {
    return Connected && !LatestVersion.empty() && LatestVersion > VersionControl();
}

TOnlineCheck CheckOnline(const std::atomic<bool>* cancel) {
    auto latest = GetLatestVersion(cancel);
    TOnlineCheck check;
    check.Connected = static_cast<bool>(latest);
    if (latest)
        check.LatestVersion = *latest;
    else
        check.Message = latest.Message();
    // The connected flag is set before the snapshot is published, so both reflect this check.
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

std::string LatestStatementPath() {
    return UpdateStatementPath(LatestProgramPath());
}

TResult DownloadLatest(const std::atomic<bool>* cancel) {
    if (!OnlineServiceSetUp()) return ServiceFailure(OfflineText);
    if (!IsHttps(OnlineBase())) return ServiceFailure(PlainHttpUpdateText);
    std::string key = Trim(Settings()->UPDATEKEY);
    // Without a key nothing could be trusted: nothing is downloaded.
    if (key.empty()) return VerifyUpdateStatement("", key).Failure();
    const std::string url = OnlineBase() + ProgramPath;
    auto statementText =
        FetchText(url + StatementSuffix, {online_limits::TextRequestTimeout,
                                          online_limits::MaxUpdateStatementBytes, cancel, true});
    if (!statementText)
        return ServiceFailure("<tl>The update's signed statement could not be downloaded</tl>: " +
                              statementText.Message());
    // FetchText trims the answer; the statement's lines end with "\n".
    const std::string statement = *statementText + "\n";
    auto signedStatement = VerifyUpdateStatement(statement, key);
    if (!signedStatement) return signedStatement.Failure();
    // A build no newer than this one is not even fetched.
    if (signedStatement->Version <= std::stoll(VersionControl()))
        return CheckUpdateBytes(*signedStatement, VersionControl(), "");

    // The program is first written under a ".download" name, so the kept file is only ever
    // replaced by bytes that passed the check.
    const std::string target = LatestProgramPath(), download = target + ".download";
    std::error_code ignored;
    TResult program = FetchFile(
        url, download,
        {online_limits::ProgramDownloadTimeout, online_limits::MaxProgramBytes, cancel, true});
    std::string bytes;
    // Each step runs only while the earlier ones have succeeded, so program holds the first
    // failure met.
    if (program && !ReadFileText(download, bytes))
        program = ServiceFailure("<tl>Cannot read the downloaded update</tl>");
    if (program) program = CheckUpdateBytes(*signedStatement, VersionControl(), bytes);
    // The statement goes beside the program: the copy that is run is checked against it again.
    if (program && !WriteFileText(LatestStatementPath(), statement))
        program = ServiceFailure("<tl>Cannot keep the downloaded update</tl>");
    if (program) {
        // The rename comes after the statement is written, so a kept program always has its
        // statement beside it.
        fs::rename(download, target, ignored);
        if (ignored) program = ServiceFailure("<tl>Cannot keep the downloaded update</tl>");
    }
    if (!program) {
        // Any failure removes both the partial download and the statement file.
        fs::remove(download, ignored);
        fs::remove(LatestStatementPath(), ignored);
        return program;
    }
    // Gives the owner read, write and execute, and group and others read and execute; an error
    // here is ignored and does not fail the download.
    fs::permissions(target,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec,
                    fs::perm_options::replace, ignored);
    return TResult::Success();
}

} // namespace ws
