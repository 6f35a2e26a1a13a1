/*
 * Caches finished answers under a key per page variant. Each answer carries a stamp of the
 * competition, settings, display and standings-hold objects by ownership, together with the online
 * flag and the translator generations. A lookup succeeds only when the stored stamp matches the
 * current one. Storing first drops every entry whose stamp differs, then evicts
 * least-recently-used entries until the answer fits the byte budget. One mutex guards the map, the
 * byte total and the use counter.
 */
#include "web/page_cache.h"

#include "competition/current_competition.h"
#include "results/dashboard.h"
#include "results/standings_hold.h"
#include "support/program_state.h"
#include "support/settings.h"
#include "support/translate.h"

namespace ws {
namespace {

bool SameOwner(const std::weak_ptr<const void>& a, const std::weak_ptr<const void>& b) {
    // Two pointers have the same owner when neither orders before the other, so the test compares
    // control blocks rather than addresses; a replaced object never matches, even with equal
    // contents.
    return !a.owner_before(b) && !b.owner_before(a);
}

std::uint64_t GenerationOf(const TcvxTranslate* translator) {
    // A missing translator counts as generation 0.
    return translator ? translator->Generation() : 0;
}

} // namespace

TPageStamp TPageStamp::Now() {
    TPageStamp stamp;
    stamp.Competition = std::shared_ptr<const void>(CurrentCompetition());
    stamp.Settings = std::shared_ptr<const void>(ws::Settings());
    stamp.Display = std::shared_ptr<const void>(DisplayState());
    stamp.StandingsHold = std::shared_ptr<const void>(ws::StandingsHold());
    stamp.Online = OnlineConnected();
    stamp.Translations = GenerationOf(LanguageTranslator().get());
    stamp.TermSets = GenerationOf(TermSetTranslator().get());
    return stamp;
}

bool TPageStamp::SameAs(const TPageStamp& other) const {
    return SameOwner(Competition, other.Competition) && SameOwner(Settings, other.Settings) &&
           SameOwner(Display, other.Display) && SameOwner(StandingsHold, other.StandingsHold) &&
           Online == other.Online && Translations == other.Translations &&
           TermSets == other.TermSets;
}

TPageCache::TPageCache(std::size_t budgetBytes) : budget_(budgetBytes) {}

TCachedAnswerPtr TPageCache::Find(const std::string& key, const TPageStamp& now) {
    std::lock_guard guard(mutex_);
    auto found = entries_.find(key);
    // A stale entry is not removed here; the next Store drops it through DropStale.
    if (found == entries_.end() || !found->second.Stamp.SameAs(now)) return nullptr;
    found->second.LastUse = ++uses_;
    return found->second.Answer;
}

void TPageCache::Store(const std::string& key, const TPageStamp& stamp, TCachedAnswerPtr answer) {
    // An answer larger than the whole budget could never fit, so it is not stored.
    if (!answer || answer->Bytes() > budget_) return;
    std::lock_guard guard(mutex_);
    // Each Store first clears every entry built from an older state, so memory holds only answers
    // that can still match.
    DropStale(stamp);
    if (auto old = entries_.find(key); old != entries_.end()) {
        bytes_ -= old->second.Answer->Bytes();
        entries_.erase(old);
    }
    // If bytes_ is 60 MB, the answer is 10 MB and the budget is 64 MB, the oldest entries go until
    // bytes_ is at most 54 MB. Since the answer fits the budget, the loop ends at the latest once
    // the map is empty.
    while (!entries_.empty() && bytes_ + answer->Bytes() > budget_)
        DropLeastRecentlyUsed();
    bytes_ += answer->Bytes();
    entries_[key] = TEntry{stamp, std::move(answer), ++uses_};
}

void TPageCache::DropStale(const TPageStamp& now) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.Stamp.SameAs(now)) {
            ++it;
            continue;
        }
        bytes_ -= it->second.Answer->Bytes();
        it = entries_.erase(it);
    }
}

void TPageCache::DropLeastRecentlyUsed() {
    // The least recently used entry is found by a linear scan for the smallest LastUse. The map
    // must not be empty.
    auto oldest = entries_.begin();
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
        if (it->second.LastUse < oldest->second.LastUse) oldest = it;
    bytes_ -= oldest->second.Answer->Bytes();
    entries_.erase(oldest);
}

std::size_t TPageCache::Bytes() const {
    std::lock_guard guard(mutex_);
    return bytes_;
}

std::size_t TPageCache::Count() const {
    std::lock_guard guard(mutex_);
    return entries_.size();
}

std::string PageVariantKey(const std::string& document, bool framed, const std::string& language,
                           bool isLocal, const std::string& screen) {
    // An unframed answer is the same for every reader, so the document alone is the key. A framed
    // answer adds language, locality and screen, separated by newlines: "results\nen\nlocal\n" for
    // an empty screen.
    if (!framed) return document;
    return document + '\n' + language + '\n' + (isLocal ? "local" : "network") + '\n' + screen;
}

} // namespace ws
