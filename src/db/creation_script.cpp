/*
 * Builds the competition database's SQL script as a list of text lines for RunSQLScript.
 * CreationScript joins the pieces in a fixed order: generators, the five tables, the id and totals
 * triggers, then indexes and foreign keys. Each trigger is wrapped in SET TERM ^ so its inner
 * semicolons do not end the statement early. The GUID becomes the quoted default of each table's
 * COMPGUID column. A new file gets CATEGORYWINNERS from the version check that CreateSchema runs
 * afterwards.
 */
#include "db/competition_schema.h"

#include "db/sql_operations.h"
#include "db/weighin_row.h"

namespace ws {

namespace {

using TLines = std::vector<std::string>;

void Append(TLines& script, const TLines& lines) {
    script.insert(script.end(), lines.begin(), lines.end());
}

TLines Generators() {
    return {"/****************** GENERATORS ********************/",
            "CREATE GENERATOR GEN_ANGLERS_ID;",
            "CREATE GENERATOR GEN_SPECIES_ID;",
            "CREATE GENERATOR GEN_TEAM_ID;",
            "CREATE GENERATOR GEN_WEIGHIN_ID;",
            ""};
}

// Text defaults and the GUID go through SQLQuote, so they land as quoted literals; the link
// columns start at -1, and A_INFO is a binary blob defaulting to an empty string.
TLines AnglersTable(const std::string& guid) {
    return {"CREATE TABLE ANGLERS",
            "(",
            "A_ID Bigint NOT NULL,",
            "A_COMPGUID Varchar(40) DEFAULT " + SQLQuote(guid) + ",",
            "A_TEAM_LINK Bigint DEFAULT -1,",
            "A_TEAM_MEMBER_LINK Bigint DEFAULT -1,",
            "A_ANGLER_LINK Bigint DEFAULT -1,",
            "A_NAME Varchar(80) DEFAULT " + SQLQuote("") + ",",
            "A_INFO Blob sub_type 0 DEFAULT " + SQLQuote("") + ",",
            "PRIMARY KEY (A_ID)",
            ");"};
}

// COMPETITION has no GUID default. CreateSchema inserts its row naming only C_COMPGUID, so
// C_VERSION takes CreatedSchemaVersion, and the primary key keeps out a second row with the same
// GUID.
TLines CompetitionTable() {
    return {"CREATE TABLE COMPETITION",
            "(",
            "C_VERSION Varchar(10) default " + SQLQuote(CreatedSchemaVersion) + ",",
            "C_COMPGUID Varchar(40),",
            "C_NAME Varchar(80),",
            "C_TOURNAMENT_LINK Bigint,",
            "C_DATE Date,",
            "C_STARTTIME Varchar(10),",
            "C_ENDTIME VarChar(10),",
            "C_COUNTRY Varchar(80),",
            "C_PROVINCE Varchar(80),",
            "C_VENUE Varchar(80),",
            "C_DEAD_POINTS Decimal(10,3),",
            "C_SHORT_POINTS Decimal(10,3),",
            "C_LENGTH_POINTS Decimal(10,3),",
            "C_WEIGHT_POINTS Decimal(10,3),",
            "C_LATE_POINTS Decimal(10,3),",
            "C_BAGSIZE Integer,",
            "C_ANNOUNCEMENTS Blob sub_type 0,",
            "C_GRAND_PRIX_RULES Blob sub_type 0,",
            "C_RULES Blob sub_type 0,",
            "C_ORGANISORS Blob sub_type 0,",
            "C_SPONSORS Blob sub_type 0,",
            "C_COMMENTS Blob sub_type 0,",
            "C_CATEGORIES Blob sub_type 0,",
            "C_DIVISIONS Blob sub_type 0,",
            "C_TEAM_MIN INTEGER default 1,",
            "C_TEAM_MAX INTEGER default 1,",
            "PRIMARY KEY (C_COMPGUID)",
            ");"};
}

TLines SpeciesTable(const std::string& guid) {
    return {"CREATE TABLE SPECIES",
            "(",
            "S_ID Bigint NOT NULL,",
            "S_COMPGUID Varchar(40) DEFAULT " + SQLQuote(guid) + ",",
            "S_NAME Varchar(50) DEFAULT  " + SQLQuote("BASS") + ",",
            "S_POINTS Decimal(10,3) DEFAULT 1.0,",
            "S_LINK BIGINT DEFAULT -1,",
            "PRIMARY KEY (S_ID)",
            ");"};
}

// T_ID is NOT NULL and, unlike ANGLERS and WEIGHIN, gets no id trigger in CreationScript, so every
// insert into TEAM must supply its own id. TotalsTrigger overwrites the fish, weight and points
// columns.
TLines TeamTable(const std::string& guid) {
    return {"CREATE TABLE TEAM",
            "(",
            "T_ID Bigint NOT NULL,",
            "T_COMPGUID Varchar(40) DEFAULT " + SQLQuote(guid) + ",",
            "T_TOUR_LINK Bigint DEFAULT 0,",
            "T_TOUR_TEAM_LINK Bigint DEFAULT 0,",
            "T_NAME Varchar(80) DEFAULT " + SQLQuote("") + ",",
            "T_TAG Varchar(10) DEFAULT " + SQLQuote("") + ",",
            "T_LINE Decimal(6,6) DEFAULT 0.0,",
            "T_CATEGORY Varchar(80) DEFAULT " + SQLQuote("") + ",",
            "T_DIVISION Varchar(80) DEFAULT " + SQLQuote("") + ",",
            "T_FISH Integer DEFAULT 0,",
            "T_DEAD Integer DEFAULT 0,",
            "T_SHORT Integer DEFAULT 0,",
            "T_LENGTH Decimal(10,3) DEFAULT 0.0,",
            "T_WEIGHT Decimal(10,3) DEFAULT 0.0,",
            "T_OTHER Decimal(10,3) DEFAULT 0.0,",
            "T_LATE Integer DEFAULT 0,",
            "T_GP_PENALTY_POINTS Decimal(10,3) DEFAULT 0.0,",
            "T_TOTALPOINTS Decimal(10,3) DEFAULT 0.0,",
            "T_GPPOINTS Decimal(10,3) DEFAULT 0.0,",
            "T_LAST_WEIGHED Timestamp,",
            "  PRIMARY KEY (T_ID)",
            ");"};
}

// A row inserted with its own id moves the generator past it, so generated ids never collide
// with ids copied in from elsewhere.
TLines IdTrigger(const std::string& table, const std::string& idColumn,
                 const std::string& generator) {
    // Worked example with the generator at 10: an insert with a NULL id gets 11. An insert with id
    // 25 reads 10, sees 10 < 25 and adds 15, so the next generated id is 26. An insert with id 5
    // leaves the generator at 10, so the generator only moves forward.
    return {"SET TERM ^ ;",
            "CREATE TRIGGER " + table + "_BI FOR " + table + " ACTIVE",
            "BEFORE INSERT POSITION 0",
            "AS",
            "DECLARE VARIABLE tmp DECIMAL(18,0);",
            "BEGIN",
            "IF (NEW." + idColumn + " IS NULL) THEN",
            "NEW." + idColumn + " = GEN_ID(" + generator + ", 1);",
            "ELSE",
            "  BEGIN",
            "tmp = GEN_ID(" + generator + ", 0);",
            "    if (tmp < new." + idColumn + ") then",
            "tmp = GEN_ID(" + generator + ", new." + idColumn + "-tmp);",
            "END",
            "END^",
            "SET TERM ; ^",
            ""};
}

// Rebuilds the team's totals from all its weigh-ins that count. The sums are kept exact
// (single-precision variables lose the third decimal above 16384), and a team whose
// weigh-ins are all discarded reads 0 rather than NULL.
TLines TotalsTrigger() {
    // Sums all of the team's counted weigh-ins again instead of adding the new row, so an update
    // that changes amounts or sets W_DISCARD still leaves correct totals. The team written is the
    // one NEW.W_TEAM_LINK names, and the summed W_POINTS go into T_TOTALPOINTS.
    return {" SET TERM ^ ;",
            " CREATE TRIGGER UPDATE_TOTALS FOR WEIGHIN ACTIVE",
            " AFTER INSERT OR UPDATE POSITION 1",
            " AS",
            " DECLARE VARIABLE FISH Integer;",
            " DECLARE VARIABLE DEAD Integer;",
            " DECLARE VARIABLE SHORT Integer;",
            " DECLARE VARIABLE LNGTH Decimal(18,3);",
            " DECLARE VARIABLE WEIGHT Decimal(18,3);",
            " DECLARE VARIABLE LATE Integer;",
            " DECLARE VARIABLE POINTS Decimal(18,3);",
            " DECLARE VARIABLE OTHER Decimal(18,3);",
            " BEGIN",
            " SELECT Sum(a.W_FISH), Sum(a.W_DEAD), Sum(a.W_SHORT), Sum(a.W_LENGTH), "
            "Sum(a.W_WEIGHT), Sum(a.W_LATE), Sum(a.W_POINTS),Sum(a.W_OTHER)",
            "    FROM WEIGHIN a where (a.W_TEAM_LINK = NEW.W_TEAM_LINK) and (a.W_DISCARD = 0) "
            "INTO FISH,DEAD,SHORT,LNGTH,WEIGHT,LATE,POINTS,OTHER;",
            " UPDATE TEAM SET",
            " T_FISH         = COALESCE(:FISH, 0),",
            " T_DEAD         = COALESCE(:DEAD, 0),",
            " T_SHORT        = COALESCE(:SHORT, 0),",
            " T_LENGTH       = COALESCE(:LNGTH, 0),",
            " T_WEIGHT       = COALESCE(:WEIGHT, 0),",
            " T_LATE         = COALESCE(:LATE, 0),",
            " T_OTHER        = COALESCE(:OTHER, 0),",
            " T_TOTALPOINTS  = COALESCE(:POINTS, 0),",
            " T_LAST_WEIGHED = current_timestamp",
            " WHERE T_ID = NEW.W_TEAM_LINK;",
            " END^",
            " SET TERM ; ^",
            ""};
}

// The foreign keys tie each weigh-in to an existing team and species, so a team or species with
// weigh-ins cannot be deleted. IDX_TEAM4 makes T_TOUR_TEAM_LINK unique across teams.
TLines Constraints() {
    return {"/******************** CONSTRAINTS ********************/",
            "CREATE INDEX IDX_SPECIES1 ON SPECIES (S_NAME);",
            "CREATE INDEX IDX_TEAM1 ON TEAM (T_TAG);",
            "CREATE INDEX IDX_TEAM2 ON TEAM (T_NAME);",
            "CREATE INDEX IDX_TEAM3 ON TEAM (T_CATEGORY);",
            "CREATE UNIQUE INDEX IDX_TEAM4 ON TEAM(T_TOUR_TEAM_LINK);",
            "alter table WEIGHIN add constraint FK_WEIGHIN_1 foreign key (W_TEAM_LINK) "
            "references TEAM (T_ID);",
            "alter table WEIGHIN add constraint FK_WEIGHIN_2 foreign key (W_SPECIES_LINK) "
            "references SPECIES (S_ID);",
            "CREATE INDEX IDX_WEIGHIN1 ON WEIGHIN (W_POSTED_LINK);"};
}

} // namespace

// Constraints must come last because its foreign keys need WEIGHIN, TEAM and SPECIES to exist. The
// triggers likewise need WEIGHIN and the generators already made.
std::vector<std::string> CreationScript(const std::string& competitionGuid) {
    TLines script;
    Append(script, Generators());
    script.push_back("/******************** TABLES **********************/");
    Append(script, AnglersTable(competitionGuid));
    Append(script, CompetitionTable());
    Append(script, SpeciesTable(competitionGuid));
    Append(script, TeamTable(competitionGuid));
    Append(script, WeighInTableLines(competitionGuid));
    script.push_back("");
    script.push_back("/******************** PERMISSIONS ********************/");
    script.push_back("/******************** TRIGGERS ********************/");
    Append(script, IdTrigger("ANGLERS", "A_ID", "GEN_ANGLERS_ID"));
    Append(script, IdTrigger("WEIGHIN", "W_ID", "GEN_WEIGHIN_ID"));
    Append(script, TotalsTrigger());
    Append(script, Constraints());
    return script;
}

// CREATE OR ALTER lets the upgrade run this on a file that already has the procedure. For each
// distinct category in order, it returns the first TOP teams by T_TOTALPOINTS, highest first. For
// example, TOP = 3 with categories A and B gives up to six rows, and teams with the empty default
// category form their own group.
std::vector<std::string> CategoryWinnersScript() {
    return {"/******************** STORED PROCEDURES ********************/",
            "SET TERM ^ ;",
            " CREATE OR ALTER PROCEDURE CATEGORYWINNERS (",
            "     TOP Integer )",
            " RETURNS (",
            "     TEAM_NAME Varchar(80),",
            "     CATEGORY Varchar(80),",
            "     POINTS Decimal(10,3) )",
            " AS",
            " BEGIN",
            "   for select distinct a.T_CATEGORY from team a order by a.T_CATEGORY into "
            ":category do",
            "   begin",
            "     for SELECT first (:top) a.T_NAME,a.T_TOTALPOINTS FROM TEAM a where "
            "a.T_CATEGORY=:category  order by 2 desc into :team_name, :points do",
            "     begin",
            "       suspend;",
            "     End",
            "   End",
            " END^",
            "SET TERM ; ^"};
}

} // namespace ws
