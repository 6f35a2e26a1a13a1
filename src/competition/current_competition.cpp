/*
 * Keeps the selected competition as a shared snapshot and orders the writers that change it. Each
 * publish function builds a new TCurrentCompetition and hands it to the snapshot's Publish or
 * Update. The Update callbacks return nullopt to leave the snapshot as it is when the file is no
 * longer current or a later ticket already wrote that part. Tickets from one atomic counter order
 * these writes. The current file is held open by a holder shared by the whole program and guarded
 * by its own mutex.
 */
#include "competition/current_competition.h"

#include "competition/backups.h"
#include "db/database_holder.h"
#include "support/snapshot.h"
#include "support/text_utils.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <mutex>
#include <optional>

namespace ws {
namespace {

// Function-local statics start on first use; the first snapshot has no file and the default
// record.
TSnapshot<TCurrentCompetition>& Current() {
    static TSnapshot<TCurrentCompetition> current(TCurrentCompetition{"", CompDefaults()});
    return current;
}

std::mutex& HolderMutex() {
    static std::mutex mutex;
    return mutex;
}

TDatabaseHolder& Holder() {
    static TDatabaseHolder holder;
    return holder;
}

// An empty file, meaning no selection, releases the held database.
void HoldCurrentFile(const std::string& file) {
    std::lock_guard guard(HolderMutex());
    if (file.empty()) {
        Holder().Release();
        return;
    }
    // Only spares later opens the attach: a file that does not open fails there, with its reason.
    if (Holder().HeldFile() != file) (void)Holder().Hold(file);
}

// The final flag and mark follow the file: a copy unpacked from a backup is a completed
// competition whoever publishes it (a restart of the services publishes the same file again).
void MarkIfFinal(TCurrentCompetition& current) {
    // Example: a final copy named "Spring Cup" becomes "Spring Cup (final)"; the ends_with check
    // stops a republished record from getting the mark twice.
    current.Final = IsFinalCopy(current.CompFile);
    std::string& name = current.CompInfo.CompName;
    if (current.Final && !name.ends_with(FinalMark)) name += FinalMark;
}

} // namespace

// Releases only when file is the held one, so releasing any other file leaves the current one
// open.
void ReleaseCurrentDatabase(const std::string& file) {
    std::lock_guard guard(HolderMutex());
    if (Holder().HeldFile() == file) Holder().Release();
}

std::shared_ptr<const TCurrentCompetition> CurrentCompetition() {
    return Current().Get();
}

TPublishTicket TakePublishTicket() {
    static std::atomic<TPublishTicket> last{0};
    // Pre-increment on the atomic gives every caller a distinct value, the first being 1, so the 0
    // of a fresh record is older than any ticket.
    return ++last;
}

void PublishCurrentCompetition(TCurrentCompetition current) {
    HoldCurrentFile(current.CompFile);
    MarkIfFinal(current);
    // Both tickets get one fresh value, so any reload or refresh that took its ticket before this
    // selection is refused afterwards.
    current.DataTicket = current.FragmentsTicket = TakePublishTicket();
    Current().Publish(std::move(current));
}

bool PublishCompInfoFor(const std::string& file, TCompRec record) {
    TPublishTicket ticket = TakePublishTicket();
    // The ticket is taken at call time, so the replaced record counts as newer than every writer
    // that took its ticket earlier.
    return Current().Update(
        [&](const TCurrentCompetition& old) -> std::optional<TCurrentCompetition> {
            if (old.CompFile != file) return std::nullopt;
            // The false for Final is overwritten by MarkIfFinal on the next line.
            TCurrentCompetition next{file, std::move(record), false, ticket, ticket};
            MarkIfFinal(next);
            return next;
        });
}

namespace {

// Both kinds read the last weigh-in id; the value read last wins.
void TakeLastWeighIn(const TCurrentCompetition& old, const TCompRec& read, TPublishTicket ticket,
                     TCompRec& next) {
    // Example: with old tickets data 5 and fragments 7, a data write under ticket 6 is accepted
    // but keeps the old last weigh-in id, since the fragments read under 7 saw a later state.
    // Under ticket 8 it takes the id it read.
    if (ticket > std::max(old.DataTicket, old.FragmentsTicket))
        next.LastWeighInID = read.LastWeighInID;
}

} // namespace

bool PublishCompData(const std::string& file, const TCompRec& record, TPublishTicket ticket) {
    return Current().Update(
        [&](const TCurrentCompetition& old) -> std::optional<TCurrentCompetition> {
            if (old.CompFile != file || ticket <= old.DataTicket) return std::nullopt;
            TCurrentCompetition next{file, record, false, ticket, old.FragmentsTicket};
            MarkIfFinal(next);
            // Fragments and the last weigh-in id are first copied back from old; TakeLastWeighIn
            // then decides whether the id just read replaces that id.
            next.CompInfo.Fragments = old.CompInfo.Fragments;
            next.CompInfo.LastWeighInID = old.CompInfo.LastWeighInID;
            TakeLastWeighIn(old, record, ticket, next.CompInfo);
            return next;
        });
}

bool PublishCompFragments(const std::string& file, const TCompRec& record, TPublishTicket ticket) {
    return Current().Update(
        [&](const TCurrentCompetition& old) -> std::optional<TCurrentCompetition> {
            if (old.CompFile != file || ticket <= old.FragmentsTicket) return std::nullopt;
            // Starting from old keeps the data, DataTicket and Final; only the fragments, their
            // ticket and possibly the id change.
            TCurrentCompetition next = old;
            next.FragmentsTicket = ticket;
            next.CompInfo.Fragments = record.Fragments;
            TakeLastWeighIn(old, record, ticket, next.CompInfo);
            return next;
        });
}

// current records whether the file matched and Update's own result is ignored, so true is also
// returned when the id was already at or above weighInId.
bool PublishStoredWeighIn(const std::string& file, long long weighInId) {
    bool current = false;
    Current().Update([&](const TCurrentCompetition& old) -> std::optional<TCurrentCompetition> {
        current = old.CompFile == file;
        if (!current) return std::nullopt;
        const std::string last = Trim(old.CompInfo.LastWeighInID);
        long long lastId = 0;
        // The stored id counts only if the whole trimmed text parses as a number; an empty or
        // non-numeric id is replaced by weighInId.
        auto [end, error] = std::from_chars(last.data(), last.data() + last.size(), lastId);
        if (error == std::errc() && end == last.data() + last.size() && lastId >= weighInId)
            return std::nullopt;
        TCurrentCompetition next = old;
        next.CompInfo.LastWeighInID = std::to_string(weighInId);
        return next;
    });
    return current;
}

} // namespace ws
