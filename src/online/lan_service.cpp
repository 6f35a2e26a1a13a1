/*
 * Answers the venue-network requests of slaves and of the station itself, over the HTTPS server it
 * configures. Start loads or makes the authority, issues the TLS context and opens the weigh-in
 * store, and only then starts listening. Every request goes through Handle, which dispatches on
 * the document name and directory; an exception anywhere becomes a 500. Sessions from TLanSessions
 * gate the tournament list, the archives and the master results. Weigh-in lines are parsed and
 * checked against the current competition before TLanStore keeps them, and station uploads go to
 * KeepUploadedArchive.
 */
#include "online/lan_service.h"

#include "competition/archive_export.h"
#include "competition/archive_import.h"
#include "competition/comp_files.h"
#include "competition/current_competition.h"
#include "db/weighin_row.h"
#include "html/html_text.h"
#include "online/lan_archives.h"
#include "online/lan_certificate.h"
#include "online/limits.h"
#include "online/master_results.h"
#include "online/online_service.h"
#include "support/event_log.h"
#include "support/file_utils.h"
#include "support/page_request.h"
#include "support/password_hash.h"
#include "support/program_state.h"
#include "support/station_addresses.h"
#include "support/text_utils.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>

namespace fs = std::filesystem;

namespace ws {
namespace {

using namespace online_limits;

// What updatefromslave answers for any weigh-in it does not store.
const char* const Refused = "-1|-1";
const char* const ExpiredText = "error: your session has expired";
const std::string MasterResultsPrefix = "getmasterresults_";
const std::string TournamentPrefix = "gettournament_";

// Digits only, with an optional leading minus, and at most 18 digits, so the value fits a 64-bit
// integer. For example, "-12" passes, while "-" and "" fail.
bool IsWhole(const std::string& text, bool negativeAllowed) {
    std::size_t start = negativeAllowed && !text.empty() && text[0] == '-' ? 1 : 0;
    return text.size() > start && text.size() - start <= 18 &&
           text.find_first_not_of("0123456789", start) == std::string::npos;
}

// "-12", "3", "1.5": what a decimal column of the weigh-in holds.
bool IsDecimal(const std::string& text) {
    // "1.5" splits into "1" and "5". ".5" and "1." fail because each side must be non-empty, and
    // the fraction may hold at most six digits.
    auto point = text.find('.');
    if (point == std::string::npos) return IsWhole(text, true);
    std::string fraction = text.substr(point + 1);
    return IsWhole(text.substr(0, point), true) && !fraction.empty() && fraction.size() <= 6 &&
           fraction.find_first_not_of("0123456789") == std::string::npos;
}

// Letters, digits, '-', '{' and '}', from 1 to 40 characters.
bool IsGuidText(const std::string& text) {
    return !text.empty() && text.size() <= 40 && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '{' || c == '}';
    });
}

// A timestamp as the station writes it ("2026-03-07 10:11:12.3450"); the store's column checks
// that it is a real one.
bool IsTimestampText(const std::string& text) {
    // Only the characters and the length (up to 30) are checked here.
    return !text.empty() && text.size() <= 30 &&
           text.find_first_not_of("0123456789-: .") == std::string::npos;
}

// A tournament link as compared: blank is -1, like a competition made on a station.
std::string NormalTourLink(const std::string& link) {
    // A link that IsTourLink accepts is rewritten through stoll, so "007" and "7" compare equal.
    // An empty result means the text is not a link, and every caller treats that as a refusal.
    std::string trimmed = Trim(link);
    if (trimmed.empty()) return "-1";
    return IsTourLink(trimmed) ? std::to_string(std::stoll(trimmed)) : "";
}

bool IsWholeText(const std::string& text) {
    return IsWhole(text, true);
}

// What a weigh-in column's value must look like.
bool (*CheckOf(TWeighInValue value))(const std::string&) {
    switch (value) {
    case TWeighInValue::Guid:
        return IsGuidText;
    case TWeighInValue::Timestamp:
        return IsTimestampText;
    case TWeighInValue::Decimal:
        return IsDecimal;
    case TWeighInValue::Whole:
        break;
    }
    return IsWholeText;
}

// The pairs of a slave line by upper-case name; false when a pair repeats a name, or the line
// holds more or longer pairs than any weigh-in has.
bool Pairs(const std::string& text, std::map<std::string, std::string>& pairs) {
    std::string rest = text;
    while (!rest.empty()) {
        std::string pair = GetToken(rest, '&');
        // Empty pairs, as from "&&", are skipped.
        if (pair.empty()) continue;
        auto equals = pair.find('=');
        // The field count is checked before each insert, so at most MaxSlaveWeighInFields pairs
        // are kept. A value longer than MaxSlaveFieldLength refuses the whole line.
        if (equals == std::string::npos || pairs.size() >= MaxSlaveWeighInFields ||
            pair.size() - equals - 1 > MaxSlaveFieldLength)
            return false;
        // Names are upper-cased before the duplicate check, so "w_id" and "W_ID" in one line
        // refuse it.
        if (!pairs.emplace(UpperCase(pair.substr(0, equals)), pair.substr(equals + 1)).second)
            return false;
    }
    return true;
}

void Text(http::TResponseInfo& response, const std::string& text) {
    response.ContentType = "text/plain";
    response.Content = text;
}

void Status(http::TResponseInfo& response, int status, const std::string& text) {
    Text(response, text);
    response.StatusCode = status;
    response.KeepStatus = true;
}

// Sends the members as one zip body with status 200, or a 500 text answer when ZipMembers fails.
void Zip(http::TResponseInfo& response, const std::map<std::string, std::string>& members) {
    TValueOr<std::string> bytes = ZipMembers(members);
    if (!bytes) {
        Status(response, 500, "The archive cannot be made");
        return;
    }
    response.ContentType = "application/zip";
    response.Stream = std::move(*bytes);
    response.StatusCode = 200;
    response.RawBody = true;
}

// The session identifier is the first '|'-separated field of the parameters, trimmed.
std::string FirstParam(const std::string& params) {
    std::string rest = params;
    return Trim(GetToken(rest, '|'));
}

// The user name shown on the slave: the e-mail address typed, as plain text.
std::string UserNameFrom(const std::string& email) {
    std::string name;
    for (unsigned char c : Trim(email))
        if (c >= 0x20 && c != 0x7F && c != '|' && name.size() < 80) name += static_cast<char>(c);
    return name.empty() ? "Slave" : name;
}

// From the competition's published record, so a weigh-in costs the master no database read.
bool KnownTeamAndSpecies(const TCompRec& record, const TSlaveWeighIn& weighIn) {
    const std::string team = weighIn.Values.at("W_TEAM_LINK");
    const std::string species = weighIn.Values.at("W_SPECIES_LINK");
    bool teamKnown = false, speciesKnown = false;
    // TeamIDs is read as a comma-separated list, and each entry is trimmed before it is compared.
    std::string ids = record.TeamIDs;
    while (!ids.empty() && !teamKnown)
        teamKnown = Trim(GetToken(ids, ',')) == team;
    // One species a line: name, points, id, each followed by a comma (the name may hold commas).
    std::string lines = record.SpeciesList;
    while (!lines.empty() && !speciesKnown) {
        std::string line = Trim(GetToken(lines, '\n'));
        if (line.ends_with(",")) line.pop_back();
        // For example, "Pike, 2,17," loses its last comma and compares "17". A line without a
        // comma is compared whole, since rfind's npos plus one is 0.
        speciesKnown = line.substr(line.rfind(',') + 1) == species;
    }
    return teamKnown && speciesKnown;
}

} // namespace

// Both conditions must hold: the setting is on, and the stored password, once trimmed, is accepted
// by IsPasswordHash.
bool LanServiceWanted(const TSettings& settings) {
    return settings.LANSERVICE && IsPasswordHash(Trim(settings.LANPASSWORD));
}

TLanServiceOptions LanServiceOptionsFrom(const TSettings& settings) {
    TLanServiceOptions options;
    options.Port = settings.LANPORT;
    options.StationId = Trim(settings.MASTERID);
    options.PasswordHash = Trim(settings.LANPASSWORD);
    options.Directory = LanDirectory();
    options.Names = StationNames();
    return options;
}

bool ParseSlaveLine(const std::string& text, TSlaveLine& line) {
    std::map<std::string, std::string> pairs;
    if (!Pairs(text, pairs)) return false;
    // A missing name and a blank value both give an empty string.
    auto value = [&](const char* name) {
        auto found = pairs.find(name);
        return found == pairs.end() ? std::string() : Trim(found->second);
    };
    line.Session = value("SESSIONID");
    // W_SLAVEID fills Master and W_MASTERID fills the weigh-in's Slave, matching the field
    // meanings given for TSlaveLine.
    line.Master = value("W_SLAVEID");
    line.WeighIn.Slave = value("W_MASTERID");
    line.WeighIn.WeighInId = value("W_ID");
    // W_ID must be digits with no minus sign.
    if (line.Session.empty() || !IsStationId(line.Master) || !IsStationId(line.WeighIn.Slave) ||
        !IsWhole(line.WeighIn.WeighInId, false))
        return false;
    line.WeighIn.Values.clear();
    // A column that may be left out counts as 0.
    for (const auto& column : WeighInColumns()) {
        // Only copied columns are read. Each must pass its kind's check, so a required column left
        // blank refuses the line.
        if (!column.Copied) continue;
        std::string name(column.Name);
        std::string v = value(name.c_str());
        if (v.empty() && !column.Required) v = "0";
        if (!CheckOf(column.Value)(v)) return false;
        line.WeighIn.Values[name] = v;
    }
    return true;
}

// The store's file lives in the service directory, and the store is opened only in Start.
TLanService::TLanService(TLanServiceOptions options)
    : options_(std::move(options)), sessions_(options_.PasswordHash),
      store_(options_.Directory + "slaveweighins.fdb", options_.MaxWeighInsPerSlave) {}

TLanService::~TLanService() {
    // Stop runs before any member is destroyed; the request callback refers to this object.
    Stop();
}

std::string TLanService::KeptUploadsDirectory() const {
    return options_.Directory + "uploads/";
}

TResult TLanService::Start() {
    // Each step can fail before the server is configured, so a failed Start leaves nothing
    // listening. Certificate failures are re-tagged as LanService but keep their plain-text
    // message.
    auto authority = LoadOrMakeLanAuthority(options_.Directory, options_.StationId);
    if (!authority) return TResult::Failure(TErrorKind::LanService, authority.Message());
    auto tls = LanTlsContext(*authority, options_.Names);
    if (!tls) return TResult::Failure(TErrorKind::LanService, tls.Message());
    if (TResult opened = store_.Open(); !opened) return opened;
    server_.Port = options_.Port;
    server_.BindIP = options_.BindIP;
    server_.RootDir = options_.Directory;
    // Uploaded bodies land in "incoming/". Upload moves a claimed one into "uploads/" through
    // KeepUploadedArchive.
    server_.UploadDir = options_.Directory + "incoming/";
    server_.LogPrefix = "Venue network service: ";
    server_.MaxConnections = MaxLanConnections;
    server_.StationConnections = LanStationConnections;
    server_.MaxConnectionsPerAddress = MaxLanConnectionsPerAddress;
    server_.TrustedConnections = LanLoggedInConnections;
    server_.ReceiveTimeout = LanReceiveTimeout;
    server_.MaxUploadsTotal = MaxLanUploadsTotal;
    // The sender is known before the body is read: file parts of anyone else are never saved
    // and take nothing of the uploads' budget.
    server_.TakesFiles = [](const http::TRequestInfo& request) {
        return request.Document == "upload" && IsStationAddress(request.RemoteIP);
    };
    // No static files are served, and PagesOnly sends every request to OnRequest.
    server_.StaticDirs.clear();
    server_.PagesOnly = true;
    server_.Tls = *std::move(tls);
    server_.OnRequest = [this](http::TClientThread&, http::TRequestInfo& request,
                               http::TResponseInfo& response) {
        // An exception anywhere in handling is logged and answered as a 500.
        try {
            Handle(request, response);
        } catch (const std::exception& e) {
            LogEvent(TEventLevel::Error, std::string("Venue network service: ") + e.what());
            Status(response, 500, "The request failed");
        }
    };
    return server_.DoStart();
}

void TLanService::Stop() {
    server_.Stop();
}

void TLanService::Handle(http::TRequestInfo& request, http::TResponseInfo& response) {
    const std::string& name = request.Document;
    // Only requests at the root directory "\\" reach the protocol commands; "tmp/" serves the
    // archives and the master results.
    const bool root = request.Directory == "\\";
    const std::string& params = request.Params;
    if (root && name == "remotelogin") return Text(response, Login(params, request.RemoteIP));
    // The station's own online check asks without a session; the answer is only a number.
    if (root && name == "getkfsversion") return Text(response, VersionControl());
    // Upload checks its own sender instead of a session.
    if (root && name == "upload") return Upload(request, response);
    if (root && name == "updatefromslave") return Text(response, UpdateFromSlave(params));
    if (root && name == "remotelogout") {
        sessions_.Logout(FirstParam(params));
        return Text(response, "Bye");
    }
    // Without a live session, the answer is the expired message as plain text.
    if (root && name == "listmytournaments")
        return Text(response, LiveSession(params) ? TournamentList() : ExpiredText);
    if (request.Directory == "tmp/") {
        if (!LiveSession(params)) return Status(response, 403, "No live session");
        // Names that start with "getmasterresults_" go to MasterResults; everything else under
        // tmp/ is tried as a tournament archive.
        if (name.starts_with(MasterResultsPrefix)) return MasterResults(name, params, response);
        return Archive(name, params, response);
    }
    // Anything else: the not-found answer.
}

std::string TLanService::Login(const std::string& params, const std::string& address) {
    std::string rest = params;
    std::string email = GetToken(rest, '|');
    // The password is sent as typed and may hold "|": all up to the closing one.
    if (!rest.empty() && rest.back() == '|') rest.pop_back();
    std::string session;
    switch (sessions_.Login(rest, address, session)) {
    case TLanLogin::Ok:
        server_.MarkTrusted(address);
        return session + "|" + UserNameFrom(email) + "|";
    case TLanLogin::TooManyFailures:
        return "error: Too many wrong passwords from this address. Please wait a few minutes.|";
    case TLanLogin::WrongPassword:
        break;
    }
    // Only wrong passwords are logged; the too-many-failures answer is not.
    LogEvent(TEventLevel::Warning,
             "Venue network service: a wrong station password from " + address);
    return "error: Wrong station password|";
}

bool TLanService::LiveSession(const std::string& params) {
    return sessions_.IsLive(FirstParam(params));
}

std::string TLanService::TournamentList() {
    auto current = CurrentCompetition();
    // The answer is HTML, and every field shown is escaped.
    if (current->CompFile.empty()) return "<p>The master station has no competition selected.</p>";
    const TCompRec& r = current->CompInfo;
    std::string link = NormalTourLink(r.TourLink);
    // An empty normalized link, from a TourLink that is not a link, is listed as tournament -1.
    return "<ul><li><a href=\"fetch?tournament_" + (link.empty() ? "-1" : link) + ".zip\">" +
           EscapeHTML(r.CompName) + "</a> " + EscapeHTML(r.CompDate) + " " + EscapeHTML(r.Venue) +
           "</li></ul>";
}

void TLanService::Archive(const std::string& name, const std::string&,
                          http::TResponseInfo& response) {
    auto current = CurrentCompetition();
    // Returning without touching the response gives the not-found answer, as for every other
    // rejected name.
    if (current->CompFile.empty() || !IsArchiveName(name)) return;
    if (name.starts_with(TournamentPrefix)) {
        // Only the current competition's tournament is here.
        std::string id =
            name.substr(TournamentPrefix.size(), name.size() - TournamentPrefix.size() - 4);
        if (NormalTourLink(id).empty() ||
            NormalTourLink(id) != NormalTourLink(current->CompInfo.TourLink))
            return;
    }
    // The archive is built afresh from the current competition file at each request.
    auto members = TournamentArchiveMembers(current->CompFile, ArchivePrefix(name));
    if (!members) {
        LogEvent(TEventLevel::Error, "Venue network service: no archive of " + current->CompFile +
                                         ": " + members.Message());
        return Status(response, 500, "The archive cannot be made");
    }
    Zip(response, *members);
}

void TLanService::MasterResults(const std::string& name, const std::string&,
                                http::TResponseInfo& response) {
    if (!name.ends_with(".zip")) return;
    // For example, "getmasterresults_ST1_12.zip" gives ids "ST1_12", station "ST1" and link "12";
    // the split is at the first underscore.
    std::string ids =
        name.substr(MasterResultsPrefix.size(), name.size() - MasterResultsPrefix.size() - 4);
    auto underscore = ids.find('_');
    if (underscore == std::string::npos) return;
    std::string station = ids.substr(0, underscore), link = ids.substr(underscore + 1);
    auto current = CurrentCompetition();
    // Only this station's id together with the current competition's tournament is answered;
    // anything else is not found.
    if (station != options_.StationId || current->CompFile.empty() ||
        NormalTourLink(link).empty() ||
        NormalTourLink(link) != NormalTourLink(current->CompInfo.TourLink))
        return;
    std::string text;
    if (TResult read =
            store_.MasterResultsText(current->CompInfo.CompGUID, NormalTourLink(link), text);
        !read) {
        LogEvent(TEventLevel::Error, "Venue network service: " + read.Message);
        return Status(response, 500, "The results cannot be read");
    }
    // The zip holds one member, named after the station, "<station>.txt".
    Zip(response, {{station + ".txt", text}});
}

std::string TLanService::UpdateFromSlave(const std::string& params) {
    TSlaveLine line;
    // A session sends for the one slave it first named: with the station password alone no
    // slave can replace another's weigh-ins.
    if (!ParseSlaveLine(params, line) || line.Master != options_.StationId ||
        !sessions_.BindSlave(line.Session, line.WeighIn.Slave))
        return Refused;
    // The weigh-in must be for the current competition's tournament, with a team and a species
    // from its published record. It is refused when no competition is selected or its link is not
    // valid.
    auto current = CurrentCompetition();
    const std::string link = NormalTourLink(current->CompInfo.TourLink);
    if (current->CompFile.empty() || link.empty() ||
        NormalTourLink(line.WeighIn.Values["W_TOUR_LINK"]) != link ||
        !KnownTeamAndSpecies(current->CompInfo, line.WeighIn))
        return Refused;
    std::string serviceId;
    // A refusal by the store is logged with its reason; the slave only gets the refusal line.
    if (TResult stored = store_.Store(line.WeighIn, current->CompInfo.CompGUID, serviceId);
        !stored) {
        LogEvent(TEventLevel::Warning,
                 "Venue network service: a slave weigh-in was not stored: " + stored.Message);
        return Refused;
    }
    // On success the answer is the service's id for the weigh-in, then the slave's W_ID, each
    // followed by '|'.
    return serviceId + "|" + line.WeighIn.WeighInId + "|";
}

void TLanService::Upload(http::TRequestInfo& request, http::TResponseInfo& response) {
    // The address is checked again here, because TakesFiles only decides whether the file parts
    // are saved.
    if (!IsStationAddress(request.RemoteIP))
        return Status(response, 403, "Only the station itself uploads here");
    std::string path;
    if (!FindNamedValue(request.PostFields, "uploadfile", path) || !request.ClaimUpload(path))
        return Status(response, 400, "No archive was uploaded");
    // Every archive here is the station's own: none is refused, and only what a newer one made
    // useless goes.
    if (!KeepUploadedArchive(path, KeptUploadsDirectory())) {
        // A file that could not be kept is deleted, so it does not stay where it was uploaded.
        std::error_code ignored;
        fs::remove(path, ignored);
        return Status(response, 503, "The archive cannot be kept");
    }
    Text(response, "stored");
}

} // namespace ws
