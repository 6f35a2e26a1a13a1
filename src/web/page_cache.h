#pragma once
// Answers of the cached routes (results pages, raw fragments, display events), kept per variant
// of their bytes and sent as made: plain or gzip, without building or copying the text again.
// A variant is built on its first request and lives until the state it was built from changes:
// a new competition record (every results refresh publishes one), settings, display state,
// translations, the online state or the hold on the public standings. Memory stays within a byte
// budget: stale variants go first when a new one is stored, then the least recently used.
#include "http/compression.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace ws {

// What a variant was built from. Snapshots are compared by identity; the stamp does not keep
// them alive.
struct TPageStamp {
    std::weak_ptr<const void> Competition;
    std::weak_ptr<const void> Settings;
    std::weak_ptr<const void> Display;
    std::weak_ptr<const void> StandingsHold;
    bool Online = false;
    std::uint64_t Translations = 0;
    std::uint64_t TermSets = 0;

    // The state the station publishes right now.
    static TPageStamp Now();
    bool SameAs(const TPageStamp& other) const;
};

// One answer as sent: the body and what the handler set besides it.
struct TCachedAnswer {
    http::TPreparedBodyPtr Body;
    std::vector<std::string> Headers;
    std::string ContentType;
    std::size_t Bytes() const { return Body->Plain.size() + Body->Gzip.size(); }
};
using TCachedAnswerPtr = std::shared_ptr<const TCachedAnswer>;

class TPageCache {
  public:
    explicit TPageCache(std::size_t budgetBytes);

    // The variant built from the state now, or null.
    TCachedAnswerPtr Find(const std::string& key, const TPageStamp& now);
    // Keeps an answer built from the state stamp: stale variants are dropped first, then the
    // least recently used while the budget would be exceeded. An answer larger than the budget
    // is not kept.
    void Store(const std::string& key, const TPageStamp& stamp, TCachedAnswerPtr answer);

    std::size_t Bytes() const;
    std::size_t Count() const;

  private:
    struct TEntry {
        TPageStamp Stamp;
        TCachedAnswerPtr Answer;
        std::uint64_t LastUse = 0;
    };
    void DropStale(const TPageStamp& now);
    void DropLeastRecentlyUsed();

    const std::size_t budget_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, TEntry> entries_;
    std::size_t bytes_ = 0;
    std::uint64_t uses_ = 0;
};

// The key of a variant: the page name, and for framed pages the reader's language, whether the
// reader is the station itself and the screen's options (a kiosk screen has no frame).
std::string PageVariantKey(const std::string& document, bool framed, const std::string& language,
                           bool isLocal, const std::string& screen = "");

} // namespace ws
