/*
 * Route handlers for multi-station work: the slave's upload page, the master's results fetch, the
 * progress poll behind the upload page's bar, and the download of the venue-network certificate.
 * The two page handlers check in the same order: the online service is set up, the request has a
 * session, and a competition is selected. Only then do they hand the current competition file to
 * `SendToMaster` or `FetchResultsPage`. `FetchResultsPage` imports the master's results archive
 * into the file, rebuilds and renders the overall results report.
 */
#include "online/station_pages.h"

#include "competition/comp_info.h"
#include "competition/comp_rec.h"
#include "competition/current_competition.h"
#include "competition/refresh_after_change.h"
#include "html/html_text.h"
#include "html/layout_pieces.h"
#include "online/lan_certificate.h"
#include "online/master_results.h"
#include "online/online_pages.h"
#include "online/online_service.h"
#include "online/slave_send.h"
#include "results/results_pages.h"
#include "support/file_utils.h"
#include "support/settings.h"
#include "support/text_utils.h"

namespace ws {
namespace {

std::string NoCompetition() {
    return SectionBox("Error", "<tl>Select a competition first</tl>");
}

// An empty session gets the login form, since the send needs the session id.
std::string UploadResultsPage(const TPageRequest& request, TPageResponse&) {
    if (!OnlineServiceSetUp()) return SectionBox("Tallyfin Net", OfflineText);
    if (request.SessionId.empty()) return SectionBox("Email and Password", LoginForm());
    auto current = CurrentCompetition();
    if (current->CompFile.empty()) return NoCompetition();
    return SendToMaster(current->CompFile, request.SessionId);
}

std::string FetchPage(const TPageRequest& request, TPageResponse&) {
    if (!OnlineServiceSetUp()) return SectionBox("Tallyfin Net", OfflineText);
    if (request.SessionId.empty()) return SectionBox("Email and Password", LoginForm());
    auto current = CurrentCompetition();
    if (current->CompFile.empty()) return NoCompetition();
    return FetchResultsPage(request.SessionId, current->CompFile);
}

// The finished send answers with the status 401, so the page's script shows "Done Uploading".
std::string ProgressAnswer(const TPageRequest&, TPageResponse& response) {
    // 0–100 is answered with status 200 and the number. Anything above, which is only 101 once a
    // send ends, is answered with 401 and "100".
    int progress = SendProgress();
    response.ContentType = "text/plain";
    if (progress <= 100) {
        response.StatusCode = 200;
        return std::to_string(progress);
    }
    response.StatusCode = 401;
    response.KeepStatus = true;
    return "100";
}

// The certificate of the venue-network service, which the slaves trust; public by nature, and
// checked by its fingerprint on both setup pages.
std::string CertificateAnswer(const TPageRequest&, TPageResponse& response) {
    std::string pem;
    // Unreadable file: an empty answer with no headers changed.
    if (!ReadFileText(LanCertificateFile(), pem)) return "";
    response.ContentType = "application/x-pem-file";
    // Offered as a file download with a fixed name.
    response.Headers.push_back("Content-Disposition: attachment; filename=\"weighstation-ca.pem\"");
    return pem;
}

} // namespace

std::string FetchResultsPage(const std::string& session, const std::string& file) {
    // Each step stops at its failure and shows it: fetching the master's archive, then the import
    // under the station's trimmed MASTERID.
    auto archive = GetMasterResults(session, GetCompInfo(file));
    if (!archive) return MessageHtml(archive.Failure());
    TResult merged = ImportMasterResults(file, *archive, Trim(Settings()->MASTERID));
    if (!merged) return MessageHtml(merged);
    // The file's results are rebuilt before the report is drawn, so it shows the merged weigh-ins.
    RefreshAfterChange(file);
    auto current = CurrentCompetition();
    // The current competition's record is used when the file is current; otherwise the record is
    // read from the file.
    const TCompRec& record = current->CompFile == file ? current->CompInfo : GetCompInfo(file);
    return ResultsPageBody(record, TResultsPage::Overall, true, false, 0);
}

std::vector<TRoute> MultiStationPageRoutes() {
    // Both pages are local-only.
    return {TRoute{"uploadresults", TAccess::Local, UploadResultsPage, false},
            TRoute{"fetchresults", TAccess::Local, FetchPage, false}};
}

std::vector<TRoute> MultiStationDataRoutes() {
    // The certificate is reachable from any address, unlike the progress poll, which is
    // local-only.
    return {TRoute{"getprogress", TAccess::Local, ProgressAnswer, false},
            TRoute{"lancertificate", TAccess::Any, CertificateAnswer, false}};
}

} // namespace ws
