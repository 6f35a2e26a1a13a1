#pragma once
// A stand-in for the online results service, for tests: an HTTPS server on 127.0.0.1 with a
// certificate from a test CA made at start (its PEM file is what ONLINECAFILE points at). It
// answers the station's requests in the service's formats, records what it received, and can
// refuse, hang up, answer slowly, never answer or answer with the status 10001. Made with
// PlainHttp it serves the same on plain http, as a service that was never set up safely would.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace ws::http {
class TTlsConnection;
class TTlsServerContext;
} // namespace ws::http

namespace ws::testkit {

struct StandinRequest {
    std::string Method;
    std::string Path;  // without the query, e.g. "/remotelogin"
    std::string Query; // raw, as sent
    std::string Body;
    std::map<std::string, std::string> Headers; // names in lower case
};

struct StandinUpload {
    std::string FileName;
    std::string Bytes;
};

enum class StandinBehaviour {
    Answer,  // normal answers
    Refuse,  // status 500 to everything
    HangUp,  // reads the request, closes without answering
    Silent,  // reads the request, never answers (until stopped)
    Upgrade, // status 10001 to everything
};

class StandinService {
  public:
    enum class Transport { Https, PlainHttp };
    // dir receives the CA certificate file.
    explicit StandinService(const std::string& dir, Transport transport = Transport::Https);
    ~StandinService();
    StandinService(const StandinService&) = delete;
    StandinService& operator=(const StandinService&) = delete;

    int Port() const { return port_; }
    std::string BaseUrl() const; // "https://127.0.0.1:<port>/" (or "http://" when plain)
    const std::string& CaFile() const { return caFile_; }

    void SetBehaviour(StandinBehaviour behaviour) { behaviour_ = behaviour; }
    // Every answer waits this long first.
    void SetDelay(std::chrono::milliseconds delay) { delayMs_ = delay.count(); }

    // What the service knows; set before the requests.
    struct Content {
        std::string Email = "ann@example.org";
        std::string Password = "pa|ss word#1";
        std::string Session = "S3SSION42";
        std::string UserName = "Ann";
        std::string Tournaments = "<ul><li><a href=\"fetch?tournament_4711.zip\">Dam Derby</a>"
                                  "</li></ul>";
        std::map<std::string, std::string> Archives; // name below tmp/ -> bytes
        std::string LatestVersion = "99999";
        std::string Program;
        std::string ProgramSignature;
        // The signed statement of the program's version and SHA-256.
        std::string ProgramStatement;
        // When set, the program is sent a kilobyte at a time with this pause between them.
        std::chrono::milliseconds ProgramTrickle{0};
        int UploadStatus = 200;
        // Slave weigh-ins (by the slave's W_ID) the service refuses with "-1|-1".
        std::set<std::string> RefusedWeighIns;
        // The slave weigh-in (W_ID) answered only after SlowMilliseconds.
        std::string SlowWeighIn;
        int SlowMilliseconds = 1500;
    };
    void Set(Content content);
    Content Get() const;

    std::vector<StandinRequest> Received() const;
    std::vector<StandinRequest> ReceivedAt(const std::string& path) const;
    std::vector<StandinUpload> Uploads() const;
    // The slave weigh-ins stored, each as its decoded name=value pairs.
    std::vector<std::map<std::string, std::string>> SlaveWeighIns() const;
    // Waits until at least count requests reached path.
    bool WaitFor(const std::string& path, std::size_t count, std::chrono::milliseconds timeout);
    void ClearRecords();

  private:
    void Accept();
    void Serve(int socket);
    struct Peer;
    bool ReadRequest(Peer& peer, StandinRequest& request);
    void SendProgramSlowly(Peer& peer, const std::string& program, std::chrono::milliseconds pause);
    std::string Answer(const StandinRequest& request, int& status);
    std::string StoreSlaveWeighIn(const std::string& query);
    std::string MasterResults(const std::string& master, const std::string& tour);

    const Transport transport_;
    std::shared_ptr<const http::TTlsServerContext> tls_;
    std::string caFile_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<StandinBehaviour> behaviour_{StandinBehaviour::Answer};
    std::atomic<long long> delayMs_{0};
    mutable std::mutex mutex_;
    std::condition_variable received_;
    Content content_;
    std::vector<StandinRequest> requests_;
    std::vector<StandinUpload> uploads_;
    // Keyed by sending station and its W_ID, so a weigh-in sent again keeps its service id.
    std::map<std::string, std::map<std::string, std::string>> slaveWeighIns_;
    long long nextServiceId_ = 5001;
    std::vector<int> openSockets_;
    std::vector<std::thread> threads_;
    std::thread acceptThread_;
};

// Zip bytes holding the members (name -> text).
std::string ZipBytes(const std::map<std::string, std::string>& members);

// An Ed25519 key pair for update signatures: the public key as a PEM file, and signing.
class UpdateSigner {
  public:
    UpdateSigner();
    ~UpdateSigner();
    void WritePublicKey(const std::string& path) const;
    std::string Sign(const std::string& bytes) const; // the raw 64-byte signature
    void WritePrivateKey(const std::string& path) const;
    // The signed statement of a program (see online/update_signature.h) for version.
    std::string Statement(const std::string& program, long long version) const;

  private:
    void* key_;
};

} // namespace ws::testkit
