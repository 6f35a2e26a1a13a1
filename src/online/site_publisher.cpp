/*
 * Runs the public results-site publisher on a worker thread. The constructor publishes an "on"
 * status and starts Run, which sleeps on changed_ until Notify raises requested_ above published_,
 * then calls PublishOnce with mutex_ released. PublishOnce resolves the target, builds the site,
 * makes any folders not yet made, and sends gzip-compressed only the objects whose SHA-256 of type
 * and body differs from the hash kept in hashFile_. requested_, published_, stopping_ and
 * totalBytes_ are shared under mutex_, while cancel_ is atomic so the destructor can abandon a
 * request in flight. The status snapshot is process-wide and is reset to its defaults when the
 * publisher is destroyed.
 */
#include "online/site_publisher.h"

#include "competition/current_competition.h"
#include "db/database_info.h"
#include "db/fb_connection.h"
#include "http/compression.h"
#include "online/limits.h"
#include "online/update_signature.h"
#include "results/standings_hold.h"
#include "results/team_page.h"
#include "support/event_log.h"
#include "support/program_state.h"
#include "support/snapshot.h"
#include "support/station_paths.h"

#include <filesystem>
#include <fstream>

namespace ws {
namespace {

// A function-local static, so the one status exists before any publisher does; readers get a
// shared snapshot while the publisher replaces it.
TSnapshot<TPublishStatus>& StatusValue() {
    static TSnapshot<TPublishStatus> status;
    return status;
}

// The length of a SHA-256 hex digest; each hash-file line is these 64 characters, a blank, then
// the object key.
constexpr std::size_t HashLength = 64;

// Every team's page; while the standings are held back none is read (the file's weigh-ins go
// past the hold): the site shows the hold's note instead, as the station's team page does.
std::vector<TSiteTeam> SiteTeams(const std::string& file, const TCompRec& record, bool held) {
    std::vector<TSiteTeam> teams;
    for (TTeamReportName& named : TeamReportNames(file)) {
        TSiteTeam team{.Id = named.Id, .Name = named.Name, .ReportNames = {named.Name}};
        // A team with an anglers form of its name is reported under both names.
        if (!named.WithAnglers.empty()) team.ReportNames.push_back(named.WithAnglers);
        if (!held) team.Body = TeamPageBody(file, record, named.Id);
        teams.push_back(std::move(team));
    }
    return teams;
}

} // namespace

std::shared_ptr<const TPublishStatus> PublishStatus() {
    return StatusValue().Get();
}

TPublisherTiming DefaultPublisherTiming() {
    return {online_limits::PublishInterval, online_limits::PublishRetryFirst,
            online_limits::PublishRetryLongest};
}

TSitePublisher::TSitePublisher(TPublishSettings settings, std::string hashFile, TBuildSite build,
                               TPublisherTiming timing)
    : settings_(std::move(settings)), hashFile_(std::move(hashFile)), build_(std::move(build)),
      timing_(timing) {
    TPublishStatus status;
    status.On = true;
    status.Target = settings_.Target;
    StatusValue().Publish(std::move(status));
    // Started last, after the status is published; the thread uses this, so every member must
    // already be set.
    thread_ = std::thread([this] { Run(); });
}

TSitePublisher::~TSitePublisher() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // Set outside the lock because PublishOnce runs unlocked, and the client polls this flag;
    // stopping_ above is set under the lock so Run's wait predicates see it.
    cancel_ = true;
    changed_.notify_all();
    thread_.join();
    // Back to the defaults (On false), so PublishStatus reads off once no publisher runs.
    StatusValue().Publish(TPublishStatus{});
}

void TSitePublisher::Notify() {
    {
        std::lock_guard lock(mutex_);
        // A counter, not a flag: WaitUntilPublished and Run compare it against published_.
        ++requested_;
    }
    changed_.notify_all();
}

bool TSitePublisher::WaitUntilPublished(std::chrono::milliseconds bound) {
    std::unique_lock lock(mutex_);
    std::uint64_t wanted = requested_;
    // Stopping ends the wait early but still yields false unless published_ reached wanted; with
    // requested_ 3 and published_ 2 it waits for the publish covering request 3.
    return changed_.wait_for(lock, bound, [&] { return published_ >= wanted || stopping_; }) &&
           published_ >= wanted;
}

long long TSitePublisher::TotalBytesSent() const {
    std::lock_guard lock(mutex_);
    return totalBytes_;
}

void TSitePublisher::SetStatus(const std::function<void(TPublishStatus&)>& change) {
    (void)StatusValue().Update([&](const TPublishStatus& current) {
        // The update always yields a value: a copy of the current status with the change applied.
        std::optional<TPublishStatus> next = current;
        change(*next);
        return next;
    });
}

void TSitePublisher::Run() {
    using TClock = std::chrono::steady_clock;
    std::optional<TClock::time_point> lastStart;
    std::chrono::milliseconds retryWait = timing_.RetryFirst;
    std::string lastLogged;
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || requested_ > published_; });
        if (stopping_) return;
        // Refreshes that arrive meanwhile join this publish.
        if (lastStart &&
            changed_.wait_until(lock, *lastStart + timing_.Interval, [&] { return stopping_; }))
            return;
        // Captured before unlocking; a Notify during the publish leaves requested_ above covers,
        // so the loop publishes again.
        std::uint64_t covers = requested_;
        lastStart = TClock::now();
        lock.unlock();
        int objects = 0;
        long long bytes = 0;
        TResult done;
        try {
            done = PublishOnce(objects, bytes);
        } catch (const std::exception& e) {
            // An exception becomes an ordinary failure, so the thread keeps running and retries.
            done = TResult::Failure("Publish", e.what());
        }
        if (done) {
            std::string when = FormatLocalTime("%Y-%m-%d %H:%M:%S");
            SetStatus([&](TPublishStatus& s) {
                s.LastPublished = when;
                s.LastError.clear();
                s.ObjectsSent = objects;
                s.BytesSent = bytes;
                ++s.Publishes;
            });
            lastLogged.clear();
        } else {
            SetStatus([&](TPublishStatus& s) {
                s.LastError = done.Message;
                ++s.Failures;
            });
            // A failure that repeats is logged once.
            if (done.Message != lastLogged)
                LogEvent(TEventLevel::Warning, "Publishing the results: " + done.Message);
            lastLogged = done.Message;
        }
        lock.lock();
        totalBytes_ += bytes;
        if (done) {
            published_ = covers;
            retryWait = timing_.RetryFirst;
            changed_.notify_all();
            continue;
        }
        // Retries because published_ did not advance; waits RetryFirst, then doubles up to
        // RetryLongest: 5, 10, 20, 40, 60, 60 s with a 5 s first and 60 s longest.
        if (changed_.wait_for(lock, retryWait, [&] { return stopping_; })) return;
        retryWait = std::min(retryWait * 2, timing_.RetryLongest);
    }
}

TResult TSitePublisher::PublishOnce(int& objects, long long& bytes) {
    TValueOr<TPublishTarget> target = ResolvePublishTarget(settings_);
    if (!target) return target.Failure();
    // A different target makes the kept hashes and made folders meaningless, so they are reloaded
    // for it.
    if (hashIdentity_ != target->Identity()) LoadHashes(target->Identity());
    auto site = build_();
    if (!site) return site.Failure();
    // No competition selected: success without touching the target.
    if (!*site) return TResult::Success();
    TPublishClient client(*target, &cancel_);
    for (const std::string& folder : SiteFolders(**site)) {
        if (folders_.contains(folder)) continue;
        if (TResult made = client.MakeFolder(folder); !made) return made;
        folders_.insert(folder);
    }
    for (const TSiteObject& object : **site) {
        // The content type is hashed too, so a type change alone resends the object.
        std::string hash = Sha256Hex(object.ContentType + "\n" + object.Body);
        auto kept = hashes_.find(object.Key);
        if (kept != hashes_.end() && kept->second == hash) continue;
        std::string body = http::GzipCompress(object.Body);
        TResult sent = client.Put(object.Key, object.ContentType, body);
        if (!sent) {
            // What the target holds is unsure now: the folders are made again next time.
            folders_.clear();
            // Keeps the hashes of objects sent before the failure, so they are not sent again.
            SaveHashes();
            return sent;
        }
        hashes_[object.Key] = hash;
        ++objects;
        bytes += static_cast<long long>(body.size());
    }
    SaveHashes();
    return TResult::Success();
}

void TSitePublisher::LoadHashes(const std::string& identity) {
    hashIdentity_ = identity;
    hashes_.clear();
    folders_.clear();
    std::ifstream in(hashFile_);
    std::string line;
    // A missing file or one written for another target leaves the hashes empty, so every object is
    // sent.
    if (!std::getline(in, line) || line != "target " + identity) return;
    while (std::getline(in, line))
        if (line.size() > HashLength + 1 && line[HashLength] == ' ')
            hashes_[line.substr(HashLength + 1)] = line.substr(0, HashLength);
}

void TSitePublisher::SaveHashes() const {
    // Written beside the file and renamed over it, so the old file is never left half-written; a
    // failed rename is ignored and the old file stays.
    std::string temporary = hashFile_ + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << "target " << hashIdentity_ << "\n";
        for (const auto& [key, hash] : hashes_)
            out << hash << ' ' << key << "\n";
        if (!out) {
            LogEvent(TEventLevel::Warning, "Cannot write " + temporary);
            return;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, hashFile_, error);
}

TPublishSettings PublishSettingsFrom(const TSettings& settings) {
    return {.On = settings.PUBLISH,
            .Target = settings.PUBLISHTARGET,
            .Endpoint = settings.PUBLISHENDPOINT,
            .Region = settings.PUBLISHREGION,
            .CredentialsFile = settings.PUBLISHKEYFILE,
            .User = settings.PUBLISHUSER,
            .CaFile = settings.PUBLISHCAFILE};
}

TValueOr<std::optional<std::vector<TSiteObject>>> CurrentResultsSite() {
    auto current = CurrentCompetition();
    // An empty file name means no competition, so an empty optional rather than a failure.
    if (current->CompFile.empty()) return std::optional<std::vector<TSiteObject>>{};
    TfbConnection connection(DatabaseInfoFor(current->CompFile));
    TValueOr<TResultsModel> model = LoadResultsModel(connection);
    (void)connection.Commit();
    if (!model) return model.Failure();
    // The public's view: standings held back for the prize-giving stay held back here too.
    auto hold = StandingsHold();
    bool held = StandingsHeldBack(*hold, current->CompFile);
    auto record = PublicCompRecord();
    auto display = PublicDisplayState();
    TSiteSource source{*record, display->Dashboard, *model, StationPaths()->Base};
    if (held) {
        source.HoldMark = hold->Mark;
        source.Hidden = hold->Mode == TStandingsMode::Hidden;
    }
    source.Teams = SiteTeams(current->CompFile, current->CompInfo, held);
    return std::optional<std::vector<TSiteObject>>(BuildResultsSite(source));
}

} // namespace ws
