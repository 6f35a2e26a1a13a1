// The kept results model after weigh-ins and other changes holds what a fresh read holds.
#include "competition/refresh_after_change.h"
#include "db/fb_connection.h"
#include "results/model_keeper.h"
#include "testkit/generated_competition.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ws {
namespace {

// Opens a new connection and returns the model the keeper hands out for it.
std::shared_ptr<const TResultsModel> Kept(const testkit::TCompetitionFile& comp) {
    TfbConnection db(comp.Info());
    return KeptResultsModel(db);
}

// Reads the model whole. If loading fails, the failure is recorded and an empty model is returned,
// so the row comparisons fail.
TResultsModel Fresh(const testkit::TCompetitionFile& comp) {
    TfbConnection db(comp.Info());
    TValueOr<TResultsModel> model = LoadResultsModel(db);
    EXPECT_TRUE(model) << model.Message();
    return model ? *model : TResultsModel{};
}

// The same rows; weigh-ins added in place may stand in another order than the table's.
void ExpectSameRows(const TResultsModel& kept, const TResultsModel& fresh, const char* when) {
    EXPECT_EQ(kept.Teams, fresh.Teams) << when;
    EXPECT_EQ(kept.Anglers, fresh.Anglers) << when;
    EXPECT_EQ(kept.Species, fresh.Species) << when;
    // Takes the list by value and sorts the copy by Id, leaving both models untouched.
    auto byId = [](std::vector<TModelWeighIn> list) {
        std::sort(list.begin(), list.end(),
                  [](const auto& a, const auto& b) { return a.Id < b.Id; });
        return list;
    };
    EXPECT_EQ(byId(kept.WeighIns), byId(fresh.WeighIns)) << when;
}

// The fixture inherits the test competition, so Exec, File and AddWeighIn are its own members.
class ModelKeeper : public ::testing::Test, protected testkit::TResultsCompetition {
  protected:
    void SetUp() override {
        // This forgets any model kept from an earlier test before the generated competition is
        // filled: seed 7, 12 teams over 2 days.
        ForgetResultsModel();
        testkit::FillGeneratedCompetition(*this, {.Seed = 7, .Teams = 12, .Days = 2});
        first_ = Kept(*this);
        ASSERT_TRUE(first_);
        // New weigh-ins take ids just above the last one the first model holds.
        last_ = first_->LastWeighInId();
    }
    // Forgetting the model again keeps this file's model from reaching later tests.
    void TearDown() override { ForgetResultsModel(); }

    std::shared_ptr<const TResultsModel> first_;
    long long last_ = 0;
};

TEST_F(ModelKeeper, StoredWeighInsJoinInPlaceEvenWhenTheyCommitOutOfOrder) {
    const std::size_t before = first_->WeighIns.size();
    const long long wholeReads = ResultsModelWholeReads();
    // Id last_ + 2 is stored before last_ + 1, so the kept model must accept ids that arrive out
    // of order.
    AddWeighIn({.Team = 3, .Weight = 2.5, .Points = 25, .Id = last_ + 2});
    auto second = Kept(*this);
    ExpectSameRows(*second, Fresh(*this), "after one weigh-in");
    // A weigh-in whose id came first commits later.
    AddWeighIn({.Team = 5, .Fish = 2, .Weight = 4, .Points = 40, .Id = last_ + 1});
    auto third = Kept(*this);
    ExpectSameRows(*third, Fresh(*this), "after a weigh-in of a lower id");
    EXPECT_EQ(third->WeighIns.size(), before + 2);
    // An unchanged count of whole reads shows both weigh-ins were joined into the kept model in
    // place.
    EXPECT_EQ(ResultsModelWholeReads(), wholeReads) << "the weigh-ins were not added in place";
    // What was handed out before stays as it was.
    EXPECT_EQ(first_->WeighIns.size(), before);
    EXPECT_EQ(second->WeighIns.size(), before + 1);
}

TEST_F(ModelKeeper, OtherChangesAnnouncedOrNotAreReadWhole) {
    const struct {
        const char* Name;
        const char* Statement;
        bool Announced;
        bool WholeRead; // else the teams read again in place show it
    } changes[] = {
        {"a team renamed", "UPDATE TEAM SET T_NAME = 'Renamed' WHERE T_ID = 2", false, false},
        {"a weigh-in discarded", "UPDATE WEIGHIN SET W_DISCARD = 1 WHERE W_DISCARD = 0 ROWS 1",
         false, true},
        {"a weigh-in restored", "UPDATE WEIGHIN SET W_DISCARD = 0 WHERE W_DISCARD = 1 ROWS 1",
         false, true},
        {"an angler replaced", "UPDATE ANGLERS SET A_NAME = 'New' ROWS 1", true, true},
        {"a species renamed", "UPDATE SPECIES SET S_NAME = 'ZANDER' WHERE S_ID = 2", true, true},
        {"a team added", "INSERT INTO TEAM (T_ID, T_NAME) VALUES (99, 'Late')", false, true},
    };
    for (const auto& change : changes) {
        const long long wholeReads = ResultsModelWholeReads();
        Exec(change.Statement);
        if (change.Announced) RefreshAfterChange(File());
        ExpectSameRows(*Kept(*this), Fresh(*this), change.Name);
        // Each change must cost exactly one whole read when WholeRead is set, and none otherwise.
        EXPECT_EQ(ResultsModelWholeReads(), wholeReads + (change.WholeRead ? 1 : 0)) << change.Name;
    }
}

} // namespace
} // namespace ws
