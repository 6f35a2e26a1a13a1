/*
 * Serves the station's pages for the online service: signing in and out, listing the official's
 * tournaments, creating a competition from a downloaded tournament archive, and syncing an
 * existing one. OnlinePageRoutes registers each page as a local route wrapped in GuardedPage. All
 * of them except logout are also wrapped in Online, which shows an offline notice when no service
 * is set up. The session id and user name live in cookies. LoginPage sets them, and logout or a
 * service answer naming an error clears them.
 */
#include "online/online_pages.h"

#include "competition/archive_import.h"
#include "competition/comp_files.h"
#include "competition/comp_info.h"
#include "competition/comp_pages.h"
#include "competition/comp_rec.h"
#include "html/guarded_page.h"
#include "html/html_text.h"
#include "html/layout_pieces.h"
#include "online/limits.h"
#include "online/online_service.h"
#include "online/station_pages.h"
#include "support/event_log.h"
#include "support/program_state.h"
#include "support/text_utils.h"
#include "support/url_coding.h"

#include <exception>
#include <filesystem>

namespace fs = std::filesystem;

namespace ws {
namespace {

using THandler = std::function<std::string(const TPageRequest&, TPageResponse&)>;

std::string OfflinePage() {
    return SectionBox("Tallyfin Net",
                      std::string("<p>") + OfflineText +
                          " <tl>Set ONLINEURL in the settings to use Tallyfin Net.</tl></p>"
                          "<p><a href=\"selectcomp\"><tl>Competitions</tl></a></p>");
}

// Runs page only when an online service is set up.
THandler Online(THandler page) {
    // page is captured by value, and the check runs at every request, so setting up the service
    // later takes effect without new routes.
    return [page](const TPageRequest& request, TPageResponse& response) {
        return OnlineServiceSetUp() ? page(request, response) : OfflinePage();
    };
}

std::string LoginBox() {
    return SectionBox("Email and Password", LoginForm());
}

void ClearSessionCookies(TPageResponse& response) {
    // This assigns rather than appends, so any header set earlier in the response is replaced; the
    // empty values end both cookies.
    response.Headers = {"Set-Cookie: SESSIONID=", "Set-Cookie: USERNAME="};
}

// After a fetch the address becomes the new competition's edit page, so a reload does not
// download and create it a second time.
std::string ShownAsEditPage(const std::string& page, const std::string& file) {
    // The file name is URL-encoded before it is placed inside the script's quoted address.
    return page + "<script>history.replaceState(null, '', 'changecomp?" + UrlEncode(file) +
           "|');</script>";
}

std::string LoginPage(const TPageRequest& request, TPageResponse& response) {
    // A request that already carries a session goes straight to the list without a second login.
    if (!request.SessionId.empty()) return CompetitionListPage(request.SessionId);
    auto login = RemoteLogin(request.Posted("email"), request.Posted("password"));
    if (!login) return MessageHtml(login.Failure()) + LoginBox();
    // Both cookies come from the service's login answer; on failure no cookie is set and the form
    // is shown with the message.
    response.Headers.push_back("Set-Cookie: SESSIONID=" + login->SessionId);
    response.Headers.push_back("Set-Cookie: USERNAME=" + login->UserName);
    return CompetitionListPage(login->SessionId);
}

std::string LogoutPage(const TPageRequest& request, TPageResponse& response) {
    if (request.SessionId.empty()) return CompetitionListPage("");
    // The page is built before RemoteLogout, with the request's user name escaped for HTML.
    std::string page = " Good bye.." + EscapeHTML(request.UserName);
    RemoteLogout(request.SessionId);
    ClearSessionCookies(response);
    return page;
}

std::string FetchCompPage(const TPageRequest& request, TPageResponse& response) {
    if (request.SessionId.empty()) return LoginBox();
    auto answer = FetchMyTournaments(request.SessionId, ProgramVersion());
    // Only the service's own answer tells that the session ended; a request that failed (no
    // network, a time-out) keeps the official logged in.
    if (!answer)
        return SectionBox(
            "My Tournaments",
            "<p><tl>The list could not be fetched</tl>: " + MessageHtml(answer.Failure()) +
                "</p><p><a href=\"fetchcomp\"><tl>Try again</tl></a></p>");
    // Any answer containing "error" is taken as the service having ended the session, so the
    // cookies are cleared and the form is shown again.
    if (answer->find("error") != std::string::npos) {
        ClearSessionCookies(response);
        return LoginBox();
    }
    return SectionBox("My Tournaments", *answer);
}

std::string FetchPage(const TPageRequest& request, TPageResponse&) {
    // Without a session or a named archive nothing is downloaded.
    if (request.SessionId.empty() || request.FirstParam().empty()) return LoginBox();
    std::string file;
    std::string page =
        FetchTournamentPage(request.SessionId, PercentDecode(request.FirstParam()), file);
    // An empty file means no competition was made, so the address stays as it is and a reload
    // tries again.
    return file.empty() ? page : ShownAsEditPage(page, file);
}

std::string SyncPage(const TPageRequest& request, TPageResponse&) {
    if (request.SessionId.empty()) return LoginBox();
    std::string file;
    // Only a file that ExistingCompetitionFile accepts is synced; a refused parameter is shown
    // decoded and escaped.
    if (!ExistingCompetitionFile(request.FirstParam(), file))
        return SectionBox("Error", "<tl>This is not a competition file of this station</tl>: " +
                                       EscapeHTML(PercentDecode(request.FirstParam())));
    return SyncFromArchive(request.SessionId, file);
}

std::string Row(const std::string& label, const std::string& input) {
    return "<div class=\"col-md-2 col-sm-12\"><tl>" + label +
           "</tl></div><div class=\"col-md-3 col-sm-12\">" + input +
           "</div><div class=\"col-md-7 col-sm-0\"></div>";
}

} // namespace

std::string LoginForm() {
    // The inputs' maxlength values come from online_limits: 255 for the email and 30 for the
    // password.
    const std::string email = std::to_string(online_limits::EmailLength);
    const std::string password = std::to_string(online_limits::PasswordLength);
    return "<div class=\"jumbotron\"><h1><tl>Sign In</tl></h1><tl>Thank you for using Tallyfin "
           "Net.</tl></div>"
           "<form name=\"nd\" id=\"getlogin\" action=\"tfnlogin?\" method=\"post\">"
           "<div class=\"container-fluid\"><div class=\"row\">" +
           Row("Email", "<input type=\"email\" name=\"email\" id=\"email\" required autofocus "
                        "maxlength=\"" +
                            email + "\" placeholder=\"<tl>Email address. Case Sensitive</tl>\">") +
           Row("Password", "<input type=\"password\" name=\"password\" id=\"password\" required "
                           "maxlength=\"" +
                               password + "\" placeholder=\"<tl>Password Case Sensitive</tl>\">") +
           Row("Remember Me", "<input type=\"checkbox\" name=\"rememberme\" id=\"rememberme\" "
                              "title=\"Keeps you logged in on this device\" value=\"1\">") +
           "<a href=\"resetpassword?\" tabindex=\"-1\">Forgot your password?</a>"
           "</div></div>"
           "<p class=\"m-3\"><button type=\"submit\" class=\"btn btn-primary\"><tl>Submit</tl>"
           "</button></p></form>";
}

std::string FetchTournamentPage(const std::string& session, const std::string& name,
                                std::string& file) {
    file.clear();
    auto archive = DownloadArchive(session, VersionControl(), name);
    // A failed download creates nothing and leaves file empty.
    if (!archive) return " Failed to create competition :" + MessageHtml(archive.Failure());
    std::string page = CreateFromArchive(*archive, file);
    // The downloaded archive is removed whether or not the competition was created.
    DiscardDownload(*archive);
    return page;
}

std::string SyncFromArchive(const std::string& session, const std::string& file) {
    TCompRec record = GetCompInfo(file);
    std::string link = Trim(record.TourLink);
    // The link names a file on the service: a whole number (-1 for none) or nothing is asked.
    bool whole =
        !link.empty() && link.size() < 19 &&
        link.find_first_not_of("0123456789", link[0] == '-' ? 1 : 0) == std::string::npos &&
        link != "-";
    if (!whole)
        return "Failed to Syncgronise :<tl>The competition's tournament link is not valid</tl>";
    auto archive = DownloadArchive(session, VersionControl(), "gettournament_" + link + ".zip");
    if (!archive) return "Failed to Syncgronise :" + MessageHtml(archive.Failure());
    // The archive is applied to the existing file and then removed whatever the outcome.
    std::string page = ApplyTournament(*archive, file, false);
    DiscardDownload(*archive);
    return page;
}

std::vector<TRoute> OnlinePageRoutes() {
    auto page = [](const std::string& name, THandler handler) {
        // Every page route is local only, needs no parameter, and is wrapped in both GuardedPage
        // and Online.
        return TRoute{name, TAccess::Local, GuardedPage(name, Online(std::move(handler))), false};
    };
    // Logging out also clears the cookies of a station whose service was removed.
    std::vector<TRoute> routes{
        page("tfnlogin", LoginPage),
        TRoute{"tfnlogout", TAccess::Local, GuardedPage("tfnlogout", LogoutPage), false},
        page("fetchcomp", FetchCompPage), page("fetch", FetchPage), page("synccomp", SyncPage)};
    // Multi-station routes keep their own name, access and parameter need; only GuardedPage is
    // added, not Online.
    for (auto& route : MultiStationPageRoutes())
        routes.push_back(TRoute{route.Name, route.Access, GuardedPage(route.Name, route.Handler),
                                route.NeedsParam});
    return routes;
}

std::vector<TRoute> OnlineDataRoutes() {
    std::vector<TRoute> routes;
    // Data routes are wrapped the same way, with GuardedPage as the only addition.
    for (auto& route : MultiStationDataRoutes())
        routes.push_back(TRoute{route.Name, route.Access, GuardedPage(route.Name, route.Handler),
                                route.NeedsParam});
    return routes;
}

} // namespace ws
