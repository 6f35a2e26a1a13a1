#pragma once
// A real competition database in a temp directory, made by the production creation code.
#include "db/database_info.h"
#include "db/fb_connection.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace ws::testing {

inline constexpr const char* TestGuid = "0123456789abcdef0123456789abcdef";

class CompetitionFileTest : public ::testing::Test {
  protected:
    void SetUp() override;

    // Runs a statement through ExecuteSQL and fails the test when it does not succeed.
    void Exec(const std::string& statement);
    // Error text of a statement that must fail.
    std::string ExecFails(const std::string& statement);
    // First column of the first row as text / integer; "<null>" for an SQL null.
    std::string Text(const std::string& query);
    long long Integer(const std::string& query);

    // A team with T_ID = T_TOUR_TEAM_LINK = id, and species 1.
    void AddTeam(long long id, const std::string& name, const std::string& category = "");
    void AddSpecies(long long id);

    testkit::TempDir Dir;
    std::string File;
    TDatabaseInfo Info;
};

} // namespace ws::testing
