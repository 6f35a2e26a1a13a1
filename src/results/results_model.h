#pragma once
// The rows the results are made of, held in memory: teams, anglers, species and weigh-ins of
// one competition, read in one pass. Exact numbers are kept as thousandths (the columns'
// scale), so sums and comparisons are exact as in the database.
#include "db/fb_connection.h"
#include "db/weighin_row.h"
#include "support/result.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace ws {

// An exact numeric column of scale 3 as its integer of thousandths.
using TThousandths = long long;

struct TModelTeam {
    long long Id = 0;
    std::optional<long long> Link; // T_TOUR_TEAM_LINK: the anglers' team link
    std::optional<std::string> Name;
    std::string Tag, Category, Division;
    long long Fish = 0, Dead = 0, Short = 0, Late = 0;
    TThousandths Length = 0, Weight = 0, Other = 0, TotalPoints = 0, TourPoints = 0;
    bool operator==(const TModelTeam&) const = default;
};

struct TModelAngler {
    std::optional<long long> TeamLink;
    std::optional<std::string> Name;
    bool operator==(const TModelAngler&) const = default;
};

struct TModelSpecies {
    long long Id = 0;
    std::string Name;
    TThousandths Points = 0;
    bool operator==(const TModelSpecies&) const = default;
};

struct TModelWeighIn {
    long long Id = 0;
    long long Team = 0;
    long long Species = 0;
    std::string When; // "YYYY-MM-DD HH:MM:SS" as the database gives it
    int Millisecond = 0;
    long long Fish = 0, Dead = 0, Short = 0, Late = 0;
    TThousandths Length = 0, Weight = 0, Other = 0, Points = 0;
    int Discard = 0;
    // Every column as stored, the figures above included: a report reaches a column they
    // leave out here.
    TWeighInRow Stored;
    std::string Day() const { return When.substr(0, 10); }
    bool Counted() const { return Discard == 0; }
    bool operator==(const TModelWeighIn&) const = default;
};

// Every list in the tables' record order, which is also the order of equal rows in every
// table the model writes.
struct TResultsModel {
    std::vector<TModelTeam> Teams;
    std::vector<TModelAngler> Anglers;
    std::vector<TModelSpecies> Species;
    std::vector<TModelWeighIn> WeighIns;

    const TModelTeam* Team(long long id) const;
    const TModelSpecies* SpeciesOf(long long id) const;
    bool HasWeighIn(long long id) const { return weighInAt_.contains(id); }
    const TModelWeighIn* WeighIn(long long id) const;
    long long LastWeighInId() const { return lastWeighInId_; }
    // Rebuilds the lookups after the lists changed.
    void Index();

  private:
    std::unordered_map<long long, std::size_t> teamAt_, speciesAt_, weighInAt_;
    long long lastWeighInId_ = 0;
};

// Reads the whole model on the caller's connection (in its transaction).
TValueOr<TResultsModel> LoadResultsModel(TfbConnection& connection);
// After weigh-ins were stored (and nothing else changed): adds the weigh-ins the model does not
// hold yet and reads the teams again (their totals and tour points).
// A failure (a read failed, or the weigh-ins no longer agree with the table in number or
// discards: something else changed them) leaves the model to be read again whole.
TResult AddStoredWeighIns(TfbConnection& connection, TResultsModel& model);

// Text compared as the database compares it: trailing blanks do not count.
int CompareText(const std::string& a, const std::string& b);

} // namespace ws
