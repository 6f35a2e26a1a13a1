#include "testkit/standin_service.h"

#include "competition/comp_files.h"
#include "http/certificates.h"
#include "http/tls.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <fstream>
#include <stdexcept>

namespace ws::testkit {
namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// Percent escapes decoded as a web server would.
std::string Decode(const std::string& query) {
    // A '%' is decoded only when two hex digits follow it: "%41" becomes "A", while "%4" and "%zz"
    // stay as written. '+' is kept as it is.
    std::string decoded;
    for (std::size_t i = 0; i < query.size(); ++i) {
        if (query[i] == '%' && i + 2 < query.size() &&
            std::isxdigit(static_cast<unsigned char>(query[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(query[i + 2]))) {
            decoded += static_cast<char>(std::stoi(query.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            decoded += query[i];
        }
    }
    return decoded;
}

// The query's "|"-separated fields, decoded.
std::vector<std::string> Fields(const std::string& query) {
    // Decoding comes before splitting, so an escaped bar splits fields too. A trailing bar adds no
    // empty field: "a|b|" gives {"a", "b"}, while "a||b" gives {"a", "", "b"}.
    std::string decoded = Decode(query);
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t bar; (bar = decoded.find('|', start)) != std::string::npos; start = bar + 1)
        fields.push_back(decoded.substr(start, bar - start));
    if (start < decoded.size()) fields.push_back(decoded.substr(start));
    return fields;
}

// The file part of a multipart body: its file name and bytes.
StandinUpload FilePart(const std::string& contentType, const std::string& body) {
    // Takes the first part after the boundary, whatever its name. Bytes run from the part's blank
    // line to the CRLF before the next boundary; without a boundary parameter, both fields stay
    // empty.
    StandinUpload upload;
    auto at = contentType.find("boundary=");
    if (at == std::string::npos) return upload;
    std::string boundary = "--" + contentType.substr(at + 9);
    auto start = body.find(boundary);
    auto headersEnd = body.find("\r\n\r\n", start);
    auto end = body.find("\r\n" + boundary, headersEnd);
    if (start == std::string::npos || headersEnd == std::string::npos || end == std::string::npos)
        return upload;
    std::string headers = body.substr(start, headersEnd - start);
    auto name = headers.find("filename=\"");
    if (name != std::string::npos)
        upload.FileName = headers.substr(name + 10, headers.find('"', name + 10) - name - 10);
    upload.Bytes = body.substr(headersEnd + 4, end - headersEnd - 4);
    return upload;
}

// The one path whose answer may be trickled, and whose .sig and .statement siblings Answer serves.
const char* const ProgramPath = "/downloads/latest_kfs_64.exe";

} // namespace

// One accepted connection: a TLS session, or the socket itself on plain http.
struct StandinService::Peer {
    int Socket;
    std::unique_ptr<http::TTlsConnection> Tls;

    // Plain reads poll for up to wait and return 0 on time-out, close or error alike, so callers
    // treat 0 as the end of the connection.
    std::size_t Read(char* buffer, std::size_t capacity, std::chrono::milliseconds wait) {
        if (Tls) return Tls->Read(buffer, capacity, wait);
        pollfd ready{Socket, POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(wait.count())) <= 0) return 0;
        ssize_t n = ::recv(Socket, buffer, capacity, 0);
        return n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    // On plain http the timeout is unused, and send blocks until every byte is taken or the peer
    // fails.
    bool WriteAll(std::string_view bytes, std::chrono::milliseconds timeout) {
        if (Tls) return Tls->WriteAll(bytes, timeout);
        while (!bytes.empty()) {
            ssize_t n = ::send(Socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }
    // Only a TLS session needs its own close; Serve closes the socket itself.
    void Close() {
        if (Tls) Tls->Close();
    }
};

StandinService::StandinService(const std::string& dir, Transport transport)
    : transport_(transport) {
    // A client that hangs up must not end the test process.
    std::signal(SIGPIPE, SIG_IGN);
    const http::TCertificateTimes times{std::chrono::hours(1), std::chrono::hours(24)};
    auto ca = http::NewCertificateAuthority("Stand-in Test CA", times);
    if (!ca) throw std::runtime_error("stand-in service certificate: " + ca.Message());
    auto server = http::IssueServerCertificate(*ca, {"127.0.0.1", "localhost"}, times);
    if (!server) throw std::runtime_error("stand-in service certificate: " + server.Message());
    auto tls = http::TTlsServerContext::Create(*server);
    if (!tls) throw std::runtime_error("stand-in service certificate: " + tls.Message());
    // The TLS context is built even for plain http; Serve uses it only when the transport is
    // Https.
    tls_ = *tls;
    caFile_ = dir + "/standin-ca.pem";
    std::ofstream(caFile_) << ca->Certificate;

    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The zeroed port lets the kernel choose; getsockname then reads the chosen port for BaseUrl.
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 64) != 0)
        throw std::runtime_error("stand-in service cannot listen");
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Started last, after port_ and tls_ are set, because Accept and Serve read them.
    acceptThread_ = std::thread([this] { Accept(); });
}

// The order matters. stopping_ is set first, so Accept treats the failing accept as the end, and
// closing the listener wakes it. After that join no thread is added, so threads_ is walked without
// the lock. Shutting down the open sockets wakes Serve threads blocked in reads; Silent and
// trickling threads watch stopping_ instead.
StandinService::~StandinService() {
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    acceptThread_.join();
    {
        std::lock_guard guard(mutex_);
        for (int socket : openSockets_)
            ::shutdown(socket, SHUT_RDWR);
    }
    for (auto& thread : threads_)
        thread.join();
}

std::string StandinService::BaseUrl() const {
    return std::string(transport_ == Transport::Https ? "https" : "http") +
           "://127.0.0.1:" + std::to_string(port_) + "/";
}

void StandinService::Set(Content content) {
    std::lock_guard guard(mutex_);
    content_ = std::move(content);
}

// Returns a copy, so callers work on one consistent Content without holding the lock.
StandinService::Content StandinService::Get() const {
    std::lock_guard guard(mutex_);
    return content_;
}

std::vector<StandinRequest> StandinService::Received() const {
    std::lock_guard guard(mutex_);
    return requests_;
}

// Filters a snapshot. Paths compare exactly, without the query.
std::vector<StandinRequest> StandinService::ReceivedAt(const std::string& path) const {
    std::vector<StandinRequest> matching;
    for (auto& request : Received())
        if (request.Path == path) matching.push_back(request);
    return matching;
}

std::vector<StandinUpload> StandinService::Uploads() const {
    std::lock_guard guard(mutex_);
    return uploads_;
}

// Counts the requests at path recorded since the last ClearRecords. True as soon as count is
// reached, false on time-out; a count of 0 returns true at once.
bool StandinService::WaitFor(const std::string& path, std::size_t count,
                             std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return received_.wait_for(lock, timeout, [&] {
        return static_cast<std::size_t>(std::count_if(requests_.begin(), requests_.end(),
                                                      [&](auto& r) { return r.Path == path; })) >=
               count;
    });
}

// Stored slave weigh-ins and the service id counter are kept.
void StandinService::ClearRecords() {
    std::lock_guard guard(mutex_);
    requests_.clear();
    uploads_.clear();
}

// Failed accepts are retried at once, unless the service is stopping.
void StandinService::Accept() {
    while (!stopping_) {
        int socket = ::accept(listener_, nullptr, nullptr);
        if (socket < 0) {
            if (stopping_) return;
            continue;
        }
        // The socket is listed before its thread starts, so the destructor can shut it down. Serve
        // takes the same lock to delist it, so it cannot run ahead of this push.
        std::lock_guard guard(mutex_);
        openSockets_.push_back(socket);
        threads_.emplace_back([this, socket] { Serve(socket); });
    }
}

// Reads one request; false when the connection ended before it was complete.
bool StandinService::ReadRequest(Peer& tls, StandinRequest& request) {
    // Every read waits up to 30 s, so a client that goes quiet holds its thread that long.
    const auto wait = std::chrono::seconds(30);
    std::string data;
    char buffer[16384];
    std::size_t headerEnd = std::string::npos;
    while (headerEnd == std::string::npos) {
        std::size_t n = tls.Read(buffer, sizeof buffer, wait);
        if (n == 0) return false;
        data.append(buffer, n);
        headerEnd = data.find("\r\n\r\n");
    }
    std::string head = data.substr(0, headerEnd);
    std::string line = head.substr(0, head.find("\r\n"));
    // The method is the text up to the first blank, and the target lies between the first and last
    // blank: "GET /a?b HTTP/1.1" gives path /a and query b.
    request.Method = line.substr(0, line.find(' '));
    std::string target = line.substr(line.find(' ') + 1);
    target = target.substr(0, target.rfind(' '));
    request.Path = target.substr(0, target.find('?'));
    if (target.find('?') != std::string::npos) request.Query = target.substr(target.find('?') + 1);
    // pos starts at the request line's CRLF, and each step takes the text after pos + 2. head ends
    // before the blank line, so the last header runs to npos and ends the loop.
    std::size_t pos = head.find("\r\n");
    while (pos != std::string::npos && pos < head.size()) {
        std::size_t next = head.find("\r\n", pos + 2);
        std::string header =
            head.substr(pos + 2, next == std::string::npos ? std::string::npos : next - pos - 2);
        auto colon = header.find(':');
        if (colon != std::string::npos) {
            std::string value = header.substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            // Names are lower-cased; a repeated header keeps its last value.
            request.Headers[Lower(header.substr(0, colon))] = value;
        }
        pos = next;
    }
    std::size_t length =
        request.Headers.count("content-length") ? std::stoul(request.Headers["content-length"]) : 0;
    // A client that waits for 100 Continue sends no body until it gets one.
    if (Lower(request.Headers["expect"]) == "100-continue")
        tls.WriteAll("HTTP/1.1 100 Continue\r\n\r\n", wait);
    // Body bytes that arrived with the headers are kept; anything past Content-Length in them
    // stays in Body too.
    request.Body = data.substr(headerEnd + 4);
    while (request.Body.size() < length) {
        std::size_t n = tls.Read(buffer, sizeof buffer, wait);
        if (n == 0) return false;
        request.Body.append(buffer, n);
    }
    return true;
}

// Headers go out at once, then 1024-byte chunks with a pause after each: a 3000-byte program goes
// as 1024, 1024 and 952 bytes with three pauses. Stopping ends the loop early, leaving the body
// short of its Content-Length.
void StandinService::SendProgramSlowly(Peer& peer, const std::string& program,
                                       std::chrono::milliseconds pause) {
    if (!peer.WriteAll("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                       "Content-Length: " +
                           std::to_string(program.size()) + "\r\nConnection: close\r\n\r\n",
                       std::chrono::seconds(30)))
        return;
    constexpr std::size_t chunk = 1024;
    for (std::size_t sent = 0; sent < program.size() && !stopping_; sent += chunk) {
        if (!peer.WriteAll(std::string_view(program).substr(sent, chunk), std::chrono::seconds(30)))
            return;
        std::this_thread::sleep_for(pause);
    }
}

void StandinService::Serve(int socket) {
    Peer tls{socket, transport_ == Transport::Https
                         ? std::make_unique<http::TTlsConnection>(*tls_, socket)
                         : nullptr};
    StandinRequest request;
    // A failed handshake or an incomplete request skips recording and the reply; the socket is
    // still closed and delisted.
    bool complete = (!tls.Tls || tls.Tls->Handshake(std::chrono::steady_clock::now() +
                                                    std::chrono::seconds(10))) &&
                    ReadRequest(tls, request);
    if (complete) {
        {
            std::lock_guard guard(mutex_);
            requests_.push_back(request);
        }
        // Signalled after the lock is released; WaitFor re-checks its count under the lock.
        received_.notify_all();
        // The delay is slept in 10 ms steps so that shutdown can cut it short; a delayMs_ of 25
        // gives three sleeps.
        for (long long waited = 0; waited < delayMs_ && !stopping_; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Read once after the delay for the reply; the close below reads behaviour_ again.
        StandinBehaviour behaviour = behaviour_;
        // Silent holds the connection open without an answer until the service stops.
        if (behaviour == StandinBehaviour::Silent) {
            while (!stopping_)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // HangUp sends nothing and also skips the TLS close below, so the client sees the
        // connection drop without a reply.
        if (behaviour != StandinBehaviour::Silent && behaviour != StandinBehaviour::HangUp) {
            int status = 200;
            // Answer runs even for Refuse and Upgrade, so its effects (stored weigh-ins, recorded
            // uploads) still happen; only the status sent is overridden.
            std::string body = Answer(request, status);
            if (behaviour == StandinBehaviour::Refuse) status = 500;
            if (behaviour == StandinBehaviour::Upgrade) status = 10001;
            // Every status other than 200 and 404 gets the reason "Refused", including 500 and
            // 10001.
            std::string reason = status == 200 ? "OK" : status == 404 ? "Not Found" : "Refused";
            const auto trickle = Get().ProgramTrickle;
            // Trickling applies only to a 200 answer for ProgramPath with a positive
            // ProgramTrickle.
            if (request.Path == ProgramPath && status == 200 && trickle.count() > 0)
                SendProgramSlowly(tls, body, trickle);
            else
                tls.WriteAll("HTTP/1.1 " + std::to_string(status) + " " + reason +
                                 "\r\nContent-Type: text/html\r\nContent-Length: " +
                                 std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
                                 body,
                             std::chrono::seconds(30));
        }
    }
    // On plain http Close does nothing, so this matters only for TLS.
    if (complete && behaviour_ != StandinBehaviour::HangUp) tls.Close();
    ::close(socket);
    // Delisted so that the destructor does not shut it down.
    std::lock_guard guard(mutex_);
    openSockets_.erase(std::remove(openSockets_.begin(), openSockets_.end(), socket),
                       openSockets_.end());
}

// Ordered by the map's "w_masterid/W_ID" key, not by arrival.
std::vector<std::map<std::string, std::string>> StandinService::SlaveWeighIns() const {
    std::lock_guard guard(mutex_);
    std::vector<std::map<std::string, std::string>> stored;
    for (const auto& [key, fields] : slaveWeighIns_)
        stored.push_back(fields);
    return stored;
}

// The whole query is decoded before splitting at '&' and '=', so escaped separators split as well.
// A pair without '=' is dropped, and a repeated key keeps its last value.
std::string StandinService::StoreSlaveWeighIn(const std::string& query) {
    std::map<std::string, std::string> fields;
    std::string decoded = Decode(query);
    std::size_t start = 0;
    while (start < decoded.size()) {
        std::size_t end = decoded.find('&', start);
        if (end == std::string::npos) end = decoded.size();
        std::string pair = decoded.substr(start, end - start);
        auto equals = pair.find('=');
        if (equals != std::string::npos) fields[pair.substr(0, equals)] = pair.substr(equals + 1);
        start = end + 1;
    }
    Content c = Get();
    std::string id = fields["W_ID"];
    // The sleep happens before the session check and outside the lock, so other connections are
    // served in the meantime.
    if (!c.SlowWeighIn.empty() && id == c.SlowWeighIn)
        std::this_thread::sleep_for(std::chrono::milliseconds(c.SlowMilliseconds));
    // Sessions compare case-insensitively. A wrong session or a refused W_ID answers "-1|-1" and
    // stores nothing.
    if (Upper(fields["sessionid"]) != Upper(c.Session) || c.RefusedWeighIns.contains(id))
        return "-1|-1";
    std::lock_guard guard(mutex_);
    // Keyed by w_masterid and W_ID. Sending the same weigh-in again replaces its fields but keeps
    // its MS_ID; a new key takes the next number and answers "N|W_ID|".
    auto& stored = slaveWeighIns_[fields["w_masterid"] + "/" + id];
    std::string serviceId =
        stored.contains("MS_ID") ? stored["MS_ID"] : std::to_string(nextServiceId_++);
    stored = fields;
    stored["MS_ID"] = serviceId;
    return serviceId + "|" + id + "|";
}

// Writes one line of MS_ fields, ending in '&' and CRLF, for each stored weigh-in whose w_slaveid
// is master and whose W_TOUR_LINK is tour. Any missing field prints empty, and because [] is used,
// it is also added empty to the stored weigh-in. The text is zipped as master + ".txt".
std::string StandinService::MasterResults(const std::string& master, const std::string& tour) {
    std::string text;
    std::lock_guard guard(mutex_);
    for (auto& [key, w] : slaveWeighIns_) {
        if (w["w_slaveid"] != master || w["W_TOUR_LINK"] != tour) continue;
        text += "MS_COMPGUID=" + w["W_COMPGUID"] + "&MS_TOUR_LINK=" + w["W_TOUR_LINK"] +
                "&MS_ID=" + w["MS_ID"] + "&MS_TEAM_LINK=" + w["W_TEAM_LINK"] +
                "&MS_WHEN=" + w["W_WHEN"] + "&MS_SPECIES_LINK=" + w["W_SPECIES_LINK"] +
                "&MS_FISH=" + w["W_FISH"] + "&MS_DEAD=" + w["W_DEAD"] +
                "&MS_SHORT=" + w["W_SHORT"] + "&MS_LENGTH=" + w["W_LENGTH"] +
                "&MS_WEIGHT=" + w["W_WEIGHT"] + "&MS_OTHER=" + w["W_OTHER"] +
                "&MS_LATE=" + w["W_LATE"] + "&MS_POINTS=" + w["W_POINTS"] +
                "&MS_DISCARD=" + w["W_DISCARD"] + "&MS_UNIT=" + w["W_UNIT"] + "&\r\n";
    }
    return ZipBytes({{master + ".txt", text}});
}

std::string StandinService::Answer(const StandinRequest& request, int& status) {
    Content c = Get();
    auto fields = Fields(request.Query);
    // Padding to two fields lets fields[0] be read for an empty query, where it is just empty.
    fields.resize(std::max<std::size_t>(fields.size(), 2));
    const std::string& path = request.Path;
    // The whole decoded query must equal "email|password|", trailing bar included.
    if (path == "/remotelogin")
        return Decode(request.Query) == c.Email + "|" + c.Password + "|"
                   ? c.Session + "|" + c.UserName + "|1|"
                   : "error: Wrong email or password|";
    if (path == "/remotelogout") return "Bye";
    if (path == "/listmytournaments")
        return Upper(fields[0]) == Upper(c.Session) ? c.Tournaments
                                                    : "error: your session has expired";
    if (path == "/getkfsversion") return c.LatestVersion;
    if (path == ProgramPath) return c.Program;
    // .statement answers 404 with an empty body when no statement is set; .sig is served even when
    // it is empty.
    if (path == std::string(ProgramPath) + ".sig") return c.ProgramSignature;
    if (path == std::string(ProgramPath) + ".statement") {
        if (c.ProgramStatement.empty()) status = 404;
        return c.ProgramStatement;
    }
    if (path == "/updatefromslave") return StoreSlaveWeighIn(request.Query);
    // "/tmp/getmasterresults_M7_T3.zip" splits at the first '_' after the prefix into master M7
    // and tour T3. Without a '_', both parts are the whole id.
    const std::string masterResults = "/tmp/getmasterresults_";
    if (path.starts_with(masterResults) && path.ends_with(".zip") &&
        Upper(fields[0]) == Upper(c.Session)) {
        std::string ids = path.substr(masterResults.size(), path.size() - masterResults.size() - 4);
        auto underscore = ids.find('_');
        return MasterResults(ids.substr(0, underscore), ids.substr(underscore + 1));
    }
    // Other /tmp/ paths serve the archive named by the rest of the path, and only with a valid
    // session. A master results path whose session fails also lands here and answers 404 unless
    // such an archive exists.
    if (path.starts_with("/tmp/")) {
        auto archive = c.Archives.find(path.substr(5));
        if (Upper(fields[0]) == Upper(c.Session) && archive != c.Archives.end())
            return archive->second;
        status = 404;
        return "not found";
    }
    // The upload is recorded only when UploadStatus is 2xx; the body "stored" is sent whatever the
    // status.
    if (path == "/upload" && request.Method == "POST") {
        StandinUpload upload = FilePart(
            request.Headers.count("content-type") ? request.Headers.at("content-type") : "",
            request.Body);
        status = c.UploadStatus;
        if (status >= 200 && status < 300) {
            std::lock_guard guard(mutex_);
            uploads_.push_back(upload);
        }
        return "stored";
    }
    status = 404;
    return "not found";
}

// Throws when zipping fails, rather than returning an empty archive.
std::string ZipBytes(const std::map<std::string, std::string>& members) {
    TValueOr<std::string> zipped = ZipMembers(members);
    if (!zipped) throw std::runtime_error("cannot zip the members");
    return std::move(*zipped);
}

// A new Ed25519 key for each signer; its signatures match the public key this signer writes.
UpdateSigner::UpdateSigner() : key_(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519")) {}

UpdateSigner::~UpdateSigner() {
    EVP_PKEY_free(static_cast<EVP_PKEY*>(key_));
}

void UpdateSigner::WritePublicKey(const std::string& path) const {
    FILE* out = std::fopen(path.c_str(), "w");
    if (!out) throw std::runtime_error("cannot write " + path);
    PEM_write_PUBKEY(out, static_cast<EVP_PKEY*>(key_));
    std::fclose(out);
}

void UpdateSigner::WritePrivateKey(const std::string& path) const {
    FILE* out = std::fopen(path.c_str(), "w");
    if (!out) throw std::runtime_error("cannot write " + path);
    PEM_write_PrivateKey(out, static_cast<EVP_PKEY*>(key_), nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(out);
}

// The signed lines are a header line, the version, and the program's SHA-256 in lowercase hex,
// each ending in a newline. The signature over exactly those bytes is appended as hex, so changing
// any byte of the program or the version breaks verification. A 64-byte Ed25519 signature becomes
// 128 hex digits.
std::string UpdateSigner::Statement(const std::string& program, long long version) const {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(program.data(), program.size(), digest, &length, EVP_sha256(), nullptr);
    auto hex = [](const unsigned char* bytes, std::size_t count) {
        static const char* const digits = "0123456789abcdef";
        std::string text;
        for (std::size_t i = 0; i < count; ++i)
            text += std::string{digits[bytes[i] >> 4], digits[bytes[i] & 15]};
        return text;
    };
    std::string signedLines = "weighstation-update 1\nversion=" + std::to_string(version) +
                              "\nsha256=" + hex(digest, length) + "\n";
    std::string signature = Sign(signedLines);
    return signedLines + "signature=" +
           hex(reinterpret_cast<const unsigned char*>(signature.data()), signature.size()) + "\n";
}

// Ed25519 signs the whole message in one pass, hence no digest in the init and a single
// EVP_DigestSign call. Its fixed 64-byte signature fits the buffer.
std::string UpdateSigner::Sign(const std::string& bytes) const {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    unsigned char signature[64];
    std::size_t length = sizeof signature;
    EVP_DigestSignInit(context, nullptr, nullptr, nullptr, static_cast<EVP_PKEY*>(key_));
    EVP_DigestSign(context, signature, &length,
                   reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    EVP_MD_CTX_free(context);
    return std::string(reinterpret_cast<char*>(signature), length);
}

} // namespace ws::testkit
