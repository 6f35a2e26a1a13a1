/*
 * Tests SplitSQLScript, which turns script lines into statements and COMMIT markers, and
 * RunSQLScript, which runs them on a competition file. The split cases pin down terminators, SET
 * TERM, quotes, comments and a last statement with no terminator. The schema cases check the real
 * scripts. The run cases check that a failure undoes all work since the last commit, DDL included.
 */
#include "testkit/competition_file.h"

#include "db/competition_schema.h"
#include "db/sql_operations.h"
#include "db/sql_script.h"

#include <gtest/gtest.h>

namespace ws {
namespace {

// Flattens statements to comparable text, writing a commit marker as "<commit>" since its Text is
// not compared.
std::vector<std::string> Texts(const std::vector<TScriptStatement>& statements) {
    std::vector<std::string> texts;
    for (const auto& statement : statements)
        texts.push_back(statement.IsCommit ? "<commit>" : statement.Text);
    return texts;
}

TEST(SplitSQLScriptTest, SplitsAtTheCurrentTerminatorOnly) {
    struct Case {
        const char* Name;
        std::vector<std::string> Lines;
        std::vector<std::string> Statements;
    };
    // Expected texts lose their terminator and trailing blanks and keep line breaks as \n.
    // Semicolons stay inside quotes, and inside a SET TERM ^ block, where only ^ ends a statement.
    const Case cases[] = {
        {"plain statements",
         {"CREATE GENERATOR A;", "CREATE GENERATOR B;  "},
         {"CREATE GENERATOR A", "CREATE GENERATOR B"}},
        {"statement over lines",
         {"CREATE TABLE T", "(", "X Integer", ");"},
         {"CREATE TABLE T\n(\nX Integer\n)"}},
        {"comments and blank lines are not statements",
         {"/* one; */", "", "/* two", "still; two */", "SELECT 1 FROM RDB$DATABASE;", "-- x;"},
         {"SELECT 1 FROM RDB$DATABASE"}},
        {"terminators inside quotes",
         {"INSERT INTO T VALUES ('a;b''^c', \"x;y\");"},
         {"INSERT INTO T VALUES ('a;b''^c', \"x;y\")"}},
        {"trigger body between SET TERM",
         {" SET TERM ^ ;", "CREATE TRIGGER X FOR T", "AS", "BEGIN", "  NEW.A = 1; /* ; */", "END^",
          " SET TERM ; ^", "SELECT 2 FROM RDB$DATABASE;"},
         {"CREATE TRIGGER X FOR T\nAS\nBEGIN\n  NEW.A = 1; /* ; */\nEND",
          "SELECT 2 FROM RDB$DATABASE"}},
        {"last statement without terminator",
         {"SELECT 1 FROM RDB$DATABASE;", "SELECT 2"},
         {"SELECT 1 FROM RDB$DATABASE", "SELECT 2"}},
        {"commit",
         {"INSERT INTO T VALUES (1);", "commit;", "COMMIT WORK;"},
         {"INSERT INTO T VALUES (1)", "<commit>", "<commit>"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Texts(SplitSQLScript(c.Lines)), c.Statements) << c.Name;
}

TEST(SplitSQLScriptTest, SplitsTheSchemaTriggersAndProcedureIntoSingleStatements) {
    auto procedure = SplitSQLScript(CategoryWinnersScript());
    // The procedure script must stay one statement despite the semicolons in its body.
    ASSERT_EQ(procedure.size(), 1u);
    EXPECT_EQ(procedure[0].Text.rfind("CREATE OR ALTER PROCEDURE CATEGORYWINNERS", 0), 0u);
    EXPECT_NE(procedure[0].Text.find(":team_name, :points do"), std::string::npos);

    // 4 generators, 5 tables, 3 triggers, 8 indexes and foreign keys.
    auto creation = SplitSQLScript(CreationScript(testkit::TestGuid));
    // The twelfth statement must be the whole UPDATE_TOTALS trigger, ending at END with its
    // terminator removed.
    ASSERT_EQ(creation.size(), 20u);
    EXPECT_EQ(creation[11].Text.rfind("CREATE TRIGGER UPDATE_TOTALS", 0), 0u);
    EXPECT_EQ(creation[11].Text.substr(creation[11].Text.size() - 3), "END");
}

class ScriptTest : public testkit::TCompetitionFileTest {};

TEST_F(ScriptTest, TriggerBodyRunsAsOneStatement) {
    // The body's semicolons must not split the trigger; run as separate pieces, the CREATE TRIGGER
    // could not succeed.
    TResult done = RunSQLScript(Info(), {"SET TERM ^ ;", "CREATE TRIGGER SPECIES_NAME FOR SPECIES",
                                         "BEFORE INSERT AS", "BEGIN", "  NEW.S_NAME = 'PIKE';",
                                         "  NEW.S_POINTS = 3;", "END^", "SET TERM ; ^"});
    ASSERT_TRUE(done) << done.Message;
    // Inserting a species fires the new trigger, which fills in the name and points; the points
    // come back with three decimals.
    AddSpecies(1);
    EXPECT_EQ(Value("SELECT S_NAME || '/' || S_POINTS FROM SPECIES"), "PIKE/3.000");
}

TEST_F(ScriptTest, FailingStatementUndoesEveryEarlierOne) {
    // The fourth statement repeats S_ID 1 and fails after an insert, a DDL statement and an update
    // have already run.
    TResult done = RunSQLScript(Info(), {"INSERT INTO SPECIES (S_ID) VALUES (1);",
                                         "CREATE GENERATOR GEN_EXTRA;",
                                         "UPDATE COMPETITION SET C_NAME = 'changed';",
                                         "INSERT INTO SPECIES (S_ID) VALUES (1);"});
    EXPECT_FALSE(done);
    const std::string& error = done.Message;
    EXPECT_EQ(error.rfind("ERROR With SQL Error is:", 0), 0u) << error;
    EXPECT_NE(error.find("violation of PRIMARY or UNIQUE KEY"), std::string::npos) << error;
    // The message has a fixed prefix and the engine's text, and ends with " class:FbException",
    // which is 18 characters.
    EXPECT_EQ(error.substr(error.size() - 18), " class:FbException") << error;
    // No species, a still-null competition name and no GEN_EXTRA generator together show that all
    // three earlier statements were rolled back.
    EXPECT_EQ(Integer("SELECT COUNT(*) FROM SPECIES"), 0);
    EXPECT_EQ(Value("SELECT C_NAME FROM COMPETITION"), "<null>");
    EXPECT_EQ(Integer("SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = 'GEN_EXTRA'"),
              0);
}

TEST_F(ScriptTest, CommitInsideAScriptKeepsTheWorkBeforeIt) {
    // The COMMIT keeps species 1. The duplicate 2 fails and undoes the first insert of 2, leaving
    // only 1.
    EXPECT_FALSE(RunSQLScript(Info(), {"INSERT INTO SPECIES (S_ID) VALUES (1);", "COMMIT;",
                                       "INSERT INTO SPECIES (S_ID) VALUES (2);",
                                       "INSERT INTO SPECIES (S_ID) VALUES (2);"}));
    EXPECT_EQ(Value("SELECT LIST(S_ID) FROM SPECIES"), "1");
}

} // namespace
} // namespace ws
