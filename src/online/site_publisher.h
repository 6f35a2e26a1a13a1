#pragma once
// Publishes the public results site after results refreshes, on a thread of its own: refreshes
// that come close together are published once (at most one publish per interval), only the
// objects whose bytes changed are sent (their hashes are kept beside the settings, since a web
// folder cannot be asked for them), and a failed publish is tried again with a growing wait.
// A weigh-in never waits for any of it.
#include "online/publish_site.h"
#include "online/publish_target.h"
#include "support/result.h"
#include "support/settings.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace ws {

struct TPublishStatus {
    bool On = false;
    std::string Target; // as typed, without secrets
    // Local time of the last publish that succeeded ("YYYY-MM-DD HH:MM:SS"); empty when none.
    std::string LastPublished;
    // The last publish's failure, plain text; empty after a success.
    std::string LastError;
    // Of the last publish that succeeded: objects and gzip bytes sent.
    int ObjectsSent = 0;
    long long BytesSent = 0;
    std::uint64_t Publishes = 0; // that succeeded
    std::uint64_t Failures = 0;
};

// The state of the station's publisher, for the setup page; Off when none runs.
std::shared_ptr<const TPublishStatus> PublishStatus();

struct TPublisherTiming {
    std::chrono::milliseconds Interval;
    std::chrono::milliseconds RetryFirst;
    std::chrono::milliseconds RetryLongest;
};
// The station's own timing (online/limits.h).
TPublisherTiming DefaultPublisherTiming();

class TSitePublisher {
  public:
    // The site as it is now; nothing (no competition selected) leaves the target alone.
    using TBuildSite = std::function<TValueOr<std::optional<std::vector<TSiteObject>>>()>;

    // hashFile keeps the hashes of what the target holds.
    TSitePublisher(TPublishSettings settings, std::string hashFile, TBuildSite build,
                   TPublisherTiming timing = DefaultPublisherTiming());
    // A site in parts: each part is built and its changed objects sent before the next is
    // built, so the first part (results.json) does not wait for slow later ones (team pages).
    TSitePublisher(TPublishSettings settings, std::string hashFile, std::vector<TBuildSite> parts,
                   TPublisherTiming timing = DefaultPublisherTiming());
    // Abandons a request in progress and stops.
    ~TSitePublisher();
    TSitePublisher(const TSitePublisher&) = delete;
    TSitePublisher& operator=(const TSitePublisher&) = delete;

    // The results changed: publish them soon. Returns at once.
    void Notify();
    // For tests and benchmarks: waits until a publish that started after the latest Notify has
    // succeeded; false when bound passed first.
    bool WaitUntilPublished(std::chrono::milliseconds bound);
    // Gzip bytes sent by every publish so far.
    long long TotalBytesSent() const;

  private:
    void Run();
    // One publish of the site as it is now; the objects sent and their bytes.
    TResult PublishOnce(int& objects, long long& bytes);
    TResult SendChanged(TPublishClient& client, const std::vector<TSiteObject>& site, int& objects,
                        long long& bytes);
    void LoadHashes(const std::string& identity);
    void SaveHashes() const;
    void SetStatus(const std::function<void(TPublishStatus&)>& change);

    TPublishSettings settings_;
    std::string hashFile_;
    std::vector<TBuildSite> parts_;
    TPublisherTiming timing_;
    std::string hashIdentity_;
    std::map<std::string, std::string> hashes_; // key -> hash of the type and bytes sent
    std::set<std::string> folders_;             // made on the target by this run
    long long totalBytes_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t requested_ = 0;
    std::uint64_t published_ = 0;
    bool stopping_ = false;
    std::atomic<bool> cancel_ = false; // abandons the request in progress at the stop
    std::thread thread_;               // last: started once the members above exist
};

// Beside the settings: the hashes of what the target holds.
inline constexpr const char* PublishedHashesFile = "weighstation.published";

// The publisher settings of the station's settings.
TPublishSettings PublishSettingsFrom(const TSettings& settings);

// The station's site: the current competition's public results, its dashboard and the pictures
// below the base directory. Nothing when no competition is selected.
TValueOr<std::optional<std::vector<TSiteObject>>> CurrentResultsSite();
// The current competition's team pages. Nothing when no competition is selected.
TValueOr<std::optional<std::vector<TSiteObject>>> CurrentTeamPages();
// The parts the station publishes: the results site, then the team pages.
std::vector<TSitePublisher::TBuildSite> StationSiteParts();

} // namespace ws
