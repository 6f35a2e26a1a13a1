#include "competition/current_competition.h"

#include "db/database_holder.h"

#include <mutex>

namespace ws {
namespace {

std::mutex& CurrentMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<const TCurrentCompetition>& Snapshot() {
    static std::shared_ptr<const TCurrentCompetition> current = [] {
        TCurrentCompetition initial;
        initial.CompInfo = CompDefaults();
        return std::make_shared<const TCurrentCompetition>(std::move(initial));
    }();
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

void HoldCurrentFile(const std::string& file) {
    std::lock_guard guard(HolderMutex());
    if (file.empty()) {
        Holder().Release();
        return;
    }
    if (Holder().HeldFile() != file) (void)Holder().Hold(file);
}

} // namespace

void ReleaseCurrentDatabase(const std::string& file) {
    std::lock_guard guard(HolderMutex());
    if (Holder().HeldFile() == file) Holder().Release();
}

std::shared_ptr<const TCurrentCompetition> CurrentCompetition() {
    std::lock_guard guard(CurrentMutex());
    return Snapshot();
}

void PublishCurrentCompetition(TCurrentCompetition current) {
    HoldCurrentFile(current.CompFile);
    auto fresh = std::make_shared<const TCurrentCompetition>(std::move(current));
    std::lock_guard guard(CurrentMutex());
    Snapshot() = std::move(fresh);
}

bool PublishCompInfoFor(const std::string& file, TCompRec record) {
    std::lock_guard guard(CurrentMutex());
    if (Snapshot()->CompFile != file) return false;
    Snapshot() =
        std::make_shared<const TCurrentCompetition>(TCurrentCompetition{file, std::move(record)});
    return true;
}

} // namespace ws
