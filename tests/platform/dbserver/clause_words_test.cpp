// The engine's keywords, walked: under each personality every one is either named by a row of its
// table or refused where it stands as a keyword, with nothing written; a keyword a newer engine
// adds fails the walk until it is decided. Served words taken where no row serves them are refused
// too, and the engine's keywords that stand as names stay served.
#include "server_test_support.h"

#include "platform/dbserver/clause_words.h"
#include "platform/dbserver/served_forms.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace servertest;

constexpr unsigned M = kMSSqlForm;
constexpr unsigned R = kOracleForm;
constexpr unsigned B = kBothForms;

// A text that writes the keyword where the engine reads it so, and what its refusal says.
struct WordRefusal {
    const char* keyword;
    unsigned dialects;
    const char* text;
    const char* says;
};

const std::vector<WordRefusal> kWordRefusals = {
    {"ABORT", B, "UPDATE W SET V = 'x' WHERE ID = 1 OR ABORT", "personality: ABORT"},
    {"ACTION", B, "CREATE TABLE X1 (ID int REFERENCES T (ID) ON DELETE NO ACTION)",
     "personality: NO"},
    {"AFTER", B, "SELECT ID FROM T WHERE ID = 1 AFTER", "personality: AFTER"},
    {"ALWAYS", B, "CREATE TABLE X1 (ID int, K int GENERATED ALWAYS AS (ID))",
     "personality: GENERATED"},
    {"ANALYZE", M, "SELECT 1; ANALYZE T", "personality: ANALYZE"},
    {"ANALYZE", R, "ANALYZE T", "personality: ANALYZE"},
    {"ATTACH", M, "SELECT 1; ATTACH 'x.db' AS y", "personality: ATTACH"},
    {"ATTACH", R, "ATTACH 'x.db' AS y", "personality: ATTACH"},
    {"AUTOINCREMENT", B, "CREATE TABLE X1 (ID int PRIMARY KEY AUTOINCREMENT)",
     "personality: AUTOINCREMENT"},
    {"BEFORE", B, "SELECT ID FROM T WHERE ID = 1 BEFORE", "personality: BEFORE"},
    {"BEGIN", R, "BEGIN TRANSACTION", "personality: BEGIN"},
    {"CASCADE", M, "CREATE TABLE X1 (ID int REFERENCES T (ID) ON DELETE CASCADE)",
     "personality: CASCADE"},
    {"CASCADE", R, "CREATE TABLE X1 (ID int REFERENCES T (ID) ON DELETE CASCADE)",
     "personality: CASCADE"},
    {"COLLATE", R, "SELECT COUNT(*) FROM T WHERE V = 'A' COLLATE NOCASE", "personality: COLLATE"},
    {"CONFLICT", B, "CREATE TABLE X1 (ID int PRIMARY KEY ON CONFLICT FAIL)",
     "personality: ON CONFLICT"},
    {"CURRENT", M, "SELECT ID FROM T WHERE CURRENT OF C", "personality: CURRENT"},
    {"CURRENT", R, "SELECT ID FROM T WHERE CURRENT OF C", "personality: CURRENT"},
    {"CURRENT_DATE", M, "UPDATE T SET D = CURRENT_DATE", "the keyword 'CURRENT_DATE'"},
    {"CURRENT_DATE", R, "UPDATE T SET D = CURRENT_DATE", "personality: CURRENT_DATE"},
    {"CURRENT_TIME", M, "UPDATE T SET V = CURRENT_TIME", "the keyword 'CURRENT_TIME'"},
    {"CURRENT_TIME", R, "UPDATE T SET V = CURRENT_TIME", "personality: CURRENT_TIME"},
    {"CURRENT_TIMESTAMP", R, "UPDATE T SET D = CURRENT_TIMESTAMP", "CURRENT_TIMESTAMP"},
    {"DATABASE", M, "SELECT 1; DETACH DATABASE y", "personality: DETACH"},
    {"DATABASE", R, "DETACH DATABASE y", "personality: DETACH"},
    {"DEFERRABLE", B, "CREATE TABLE X1 (ID int REFERENCES T (ID) DEFERRABLE)",
     "personality: DEFERRABLE"},
    {"DEFERRED", M, "SELECT 1; BEGIN DEFERRED", "personality: DEFERRED"},
    {"DEFERRED", R, "CREATE TABLE X1 (ID int REFERENCES T (ID) INITIALLY DEFERRED)",
     "personality: INITIALLY"},
    {"DETACH", M, "SELECT 1; DETACH y", "personality: DETACH"},
    {"DETACH", R, "DETACH y", "personality: DETACH"},
    {"DO", B, "INSERT INTO W (ID) VALUES (1) ON CONFLICT DO NOTHING", "personality: ON CONFLICT"},
    {"EACH", B, "SELECT ID FROM T WHERE ID = 1 EACH", "personality: EACH"},
    {"EXCEPT", R, "SELECT ID FROM T EXCEPT SELECT ID FROM T", "personality: EXCEPT"},
    {"EXCLUDE", B, "SELECT ID FROM T WHERE ID = 1 EXCLUDE", "personality: EXCLUDE"},
    {"EXCLUSIVE", M, "SELECT 1; BEGIN EXCLUSIVE", "personality: EXCLUSIVE"},
    {"EXCLUSIVE", R, "SELECT ID FROM T WHERE ID = 1 EXCLUSIVE", "personality: EXCLUSIVE"},
    {"EXPLAIN", B, "EXPLAIN SELECT ID FROM T", "personality: EXPLAIN"},
    {"FAIL", B, "UPDATE W SET V = 'x' WHERE ID = 1 OR FAIL", "personality: FAIL"},
    {"FILTER", B, "SELECT COUNT(*) FILTER (WHERE ID = 1) FROM T", "personality: FILTER"},
    {"FIRST", M, "SELECT ID FROM T ORDER BY N NULLS FIRST", "personality: NULLS"},
    {"FOLLOWING", B, "SELECT ID FROM T WHERE ID = 1 FOLLOWING", "personality: FOLLOWING"},
    {"FOR", M, "SELECT ID FROM T FOR UPDATE", "personality: FOR"},
    {"FOR", R, "SELECT ID FROM T FOR UPDATE", "personality: FOR"},
    {"GENERATED", B, "CREATE TABLE X1 (ID int, K int GENERATED ALWAYS AS (ID))",
     "personality: GENERATED"},
    {"GLOB", B, "DELETE FROM T WHERE V GLOB 'a*'", "personality: GLOB"},
    {"GROUPS", B, "SELECT ID FROM T WHERE ID = 1 GROUPS", "personality: GROUPS"},
    {"IF", M, "DROP TABLE IF EXISTS W", "the keyword 'IF'"},
    {"IF", M, "IF 1 = 1 DELETE FROM W", "personality: IF"},
    {"IF", R, "DROP TABLE IF EXISTS W", "personality: IF"},
    {"IGNORE", B, "INSERT OR IGNORE INTO W (ID) VALUES (1)", "personality: INSERT OR"},
    {"IMMEDIATE", M, "SELECT 1; BEGIN IMMEDIATE", "personality: IMMEDIATE"},
    {"IMMEDIATE", R, "SELECT ID FROM T WHERE ID = 1 IMMEDIATE", "personality: IMMEDIATE"},
    {"INDEXED", B, "SELECT COUNT(*) FROM T NOT INDEXED", "personality: INDEXED BY / NOT INDEXED"},
    {"INITIALLY", B, "CREATE TABLE X1 (ID int REFERENCES T (ID) INITIALLY DEFERRED)",
     "personality: INITIALLY"},
    {"INSTEAD", B, "SELECT ID FROM T WHERE ID = 1 INSTEAD", "personality: INSTEAD"},
    {"ISNULL", B, "DELETE FROM T WHERE N ISNULL", "personality: ISNULL"},
    {"LAST", M, "SELECT ID FROM T ORDER BY N NULLS LAST", "personality: NULLS"},
    {"LIMIT", B, "DELETE FROM T LIMIT 1", "personality: LIMIT"},
    {"MATCH", B, "DELETE FROM T WHERE V MATCH 'a'", "personality: MATCH"},
    {"MATERIALIZED", B, "WITH C AS MATERIALIZED (SELECT ID FROM T) SELECT COUNT(*) FROM C",
     "personality: MATERIALIZED"},
    {"NATURAL", B, "SELECT COUNT(*) FROM T NATURAL JOIN W", "personality: NATURAL"},
    {"NO", B, "CREATE TABLE X1 (ID int REFERENCES T (ID) ON UPDATE NO ACTION)", "personality: NO"},
    {"NOTHING", B, "SELECT ID FROM T WHERE ID = 1 NOTHING", "personality: NOTHING"},
    {"NOTNULL", B, "DELETE FROM T WHERE N NOTNULL", "personality: NOTNULL"},
    {"NULLS", M, "SELECT ID FROM T ORDER BY N NULLS LAST", "personality: NULLS"},
    {"OF", M, "SELECT ID FROM T WHERE ID = 1 OF", "the keyword 'OF'"},
    {"OF", R, "SELECT ID FROM T WHERE ID = 1 OF", "personality: OF"},
    {"OFFSET", B, "SELECT ID FROM T ORDER BY ID OFFSET 1", "personality: OFFSET"},
    {"OTHERS", B, "SELECT ID FROM T WHERE ID = 1 OTHERS", "personality: OTHERS"},
    {"OVER", B, "SELECT COUNT(*) OVER () FROM T", "personality: OVER"},
    {"PARTITION", B, "SELECT ID FROM T WHERE ID = 1 PARTITION", "personality: PARTITION"},
    {"PLAN", M, "SELECT ID FROM T WHERE ID = 1 PLAN", "the keyword 'PLAN'"},
    {"PLAN", R, "SELECT ID FROM T WHERE ID = 1 PLAN", "personality: PLAN"},
    {"PRAGMA", M, "SELECT 1; PRAGMA user_version = 1", "personality: PRAGMA"},
    {"PRAGMA", R, "PRAGMA user_version = 1", "personality: PRAGMA"},
    {"PRECEDING", B, "SELECT ID FROM T WHERE ID = 1 PRECEDING", "personality: PRECEDING"},
    {"QUERY", B, "SELECT ID FROM T WHERE ID = 1 QUERY", "personality: QUERY"},
    {"RAISE", B, "SELECT RAISE(IGNORE) FROM T", "personality: RAISE"},
    {"RANGE", B, "SELECT ID FROM T WHERE ID = 1 RANGE", "personality: RANGE"},
    {"RECURSIVE", B, "WITH RECURSIVE C (K) AS (SELECT 1) SELECT K FROM C",
     "personality: RECURSIVE"},
    {"REGEXP", B, "SELECT COUNT(*) FROM T WHERE V REGEXP 'a'", "personality: REGEXP"},
    {"REINDEX", B, "REINDEX T", "personality: REINDEX"},
    {"RELEASE", M, "SELECT 1; RELEASE A", "personality: RELEASE"},
    {"RELEASE", R, "RELEASE A", "personality: RELEASE"},
    {"RENAME", M, "ALTER TABLE W RENAME TO W2", "personality: RENAME"},
    {"RENAME", M, "ALTER TABLE W RENAME COLUMN V TO V2", "personality: RENAME"},
    {"REPLACE", M, "REPLACE INTO W (ID) VALUES (1)", "personality: REPLACE INTO"},
    {"RESTRICT", M, "CREATE TABLE X1 (ID int REFERENCES T (ID) ON DELETE RESTRICT)",
     "the keyword 'RESTRICT'"},
    {"RESTRICT", R, "CREATE TABLE X1 (ID int REFERENCES T (ID) ON DELETE RESTRICT)",
     "personality: RESTRICT"},
    {"RETURNING", B, "DELETE FROM T RETURNING ID", "personality: RETURNING"},
    {"ROW", B, "SELECT ID FROM T WHERE ID = 1 EACH ROW", "personality: EACH"},
    {"ROWS", B, "SELECT ID FROM T WHERE ID = 1 ROWS", "personality: ROWS"},
    {"SAVEPOINT", M, "SELECT 1; SAVEPOINT A", "personality: SAVEPOINT"},
    {"SAVEPOINT", R, "SAVEPOINT A", "personality: SAVEPOINT"},
    {"TEMP", M, "CREATE TEMP TABLE X1 (ID int)",
     "Unknown object type 'TEMP' used in a CREATE, DROP, or ALTER statement."},
    {"TEMP", R, "CREATE TEMP TABLE X1 (ID int)", "ORA-00901: invalid CREATE command"},
    {"TEMPORARY", M, "CREATE TEMPORARY VIEW X1 AS SELECT ID FROM T", "Unknown object type"},
    {"TEMPORARY", R, "CREATE TEMPORARY TABLE X1 (ID int)", "ORA-00901"},
    {"TIES", R, "SELECT ID FROM T WHERE ID = 1 WITH TIES", "personality: TIES"},
    {"TO", M, "SELECT ID FROM T WHERE ID = 1 TO", "the keyword 'TO'"},
    {"TRANSACTION", R, "SELECT ID FROM T WHERE ID = 1 TRANSACTION", "personality: TRANSACTION"},
    {"TRIGGER", M, "SELECT 1; CREATE TRIGGER TR AFTER DELETE ON T BEGIN SELECT 1; END",
     "the keyword 'TRIGGER'"},
    {"TRIGGER", R, "CREATE TRIGGER TR AFTER DELETE ON T BEGIN SELECT 1 FROM DUAL END",
     "personality: CREATE TRIGGER"},
    {"UNBOUNDED", B, "SELECT ID FROM T WHERE ID = 1 UNBOUNDED", "personality: UNBOUNDED"},
    {"USING", B, "SELECT COUNT(*) FROM T JOIN W USING (ID)", "personality: USING"},
    {"VACUUM", B, "VACUUM", "personality: VACUUM"},
    {"VIRTUAL", B, "CREATE VIRTUAL TABLE VT USING fts5(a)", "personality: CREATE VIRTUAL TABLE"},
    {"WINDOW", B, "SELECT ID FROM T GROUP BY ID WINDOW w AS (ORDER BY ID)", "personality: WINDOW"},
    {"WITHOUT", B, "CREATE TABLE X1 (ID int PRIMARY KEY) WITHOUT ROWID",
     "personality: WITHOUT ROWID"},
};

// Words a row serves, taken where none serves them.
const std::vector<WordRefusal> kPlaceRefusals = {
    {"VALUES", M, "VALUES (1, 'x')", "Incorrect syntax near the keyword 'VALUES'."},
    {"VALUES", M, "SELECT COUNT(*) FROM (VALUES (1)) v", "the keyword 'VALUES'"},
    {"VALUES", M, "INSERT INTO W (ID) SELECT ID FROM T UNION VALUES (3)", "the keyword 'VALUES'"},
    {"VALUES", R, "VALUES (1, 'x')", "personality: VALUES"},
    {"VALUES", R, "INSERT INTO W (ID) SELECT ID FROM T UNION VALUES (3)", "personality: VALUES"},
    {"WHERE", M, "CREATE INDEX IW ON W (V) WHERE V IS NOT NULL",
     "Incorrect syntax near the keyword 'WHERE'."},
    {"WHERE", R, "CREATE UNIQUE INDEX IW ON W (V) WHERE V IS NOT NULL",
     "personality: CREATE INDEX ... WHERE"},
    {"FROM", R, "UPDATE W SET V = T.V FROM T WHERE W.ID = T.ID",
     "ORA-00933: SQL command not properly ended"},
    {"main.", B, "DELETE FROM main.T", "personality: the engine's schema main."},
    {"temp.", B, "SELECT COUNT(*) FROM temp.T", "personality: the engine's schema temp."},
    {"main.", M, "UPDATE [main].W SET V = 'x' WHERE ID = 1", "the engine's schema main."},
    {"main.", M, "DELETE FROM \"Main\".W", "the engine's schema Main."},
    {"temp.", M, "SELECT COUNT(*) FROM T WHERE EXISTS (SELECT 1 FROM [temp].T)",
     "the engine's schema temp."},
};

class ClauseWordsTest : public ServerTest {
protected:
    // A connection of the dialect to its database, with T (two rows) and an empty W.
    std::unique_ptr<ServerConnection> Filled(NumberDialect dialect) const {
        const bool ms = dialect == NumberDialect::MSSql;
        auto made = std::make_unique<ServerConnection>(ms ? Request() : OracleRequest());
        const std::string type = ms ? "int" : "NUMBER(10)";
        const std::string text = ms ? "varchar(20)" : "VARCHAR2(20)";
        const std::string time = ms ? "datetime" : "DATE";
        Run(*made, "CREATE TABLE T (ID " + type + " PRIMARY KEY, V " + text + ", N " + type +
                       ", D " + time + ")");
        Run(*made, "CREATE TABLE W (ID " + type + ", V " + text + ")");
        Run(*made, "INSERT INTO T (ID, V) VALUES (1, 'a')");
        Run(*made, "INSERT INTO T (ID, V) VALUES (2, 'b')");
        return made;
    }

    // Each refusal of the dialect is refused as it says, and nothing was written.
    void Refuse(NumberDialect dialect, const std::vector<WordRefusal>& refusals,
                std::set<std::string>& refused) const {
        const std::unique_ptr<ServerConnection> connection = Filled(dialect);
        for (const WordRefusal& refusal : refusals) {
            if (!IsOfDialect(refusal.dialects, dialect))
                continue;
            SCOPED_TRACE(std::string(dialect == NumberDialect::MSSql ? "MS SQL: " : "Oracle: ") +
                         refusal.text);
            const ServerError error = FailureOf([&] { Run(*connection, refusal.text); });
            EXPECT_NE(std::string(error.what()).find(refusal.says), std::string::npos)
                << error.what();
            refused.insert(refusal.keyword);
        }
        EXPECT_EQ(Joined(*connection, "SELECT ID, V FROM T ORDER BY ID"), "1=a,2=b");
        EXPECT_EQ(Single(*connection, "SELECT COUNT(*) FROM W"), "0");
        const char* objects = dialect == NumberDialect::MSSql
                                  ? "SELECT COUNT(*) FROM sysobjects WHERE name = 'X1'"
                                  : "SELECT COUNT(*) FROM USER_OBJECTS WHERE OBJECT_NAME = 'X1'";
        EXPECT_EQ(Single(*connection, objects), "0");
    }
};

// Every keyword of the engine is decided under each personality: a row names it, or a refusal
// case refuses it.
TEST_F(ClauseWordsTest, EveryEngineKeywordIsServedByARowOrRefused) {
    for (const NumberDialect dialect : {NumberDialect::MSSql, NumberDialect::Oracle}) {
        std::set<std::string> refused;
        Refuse(dialect, kWordRefusals, refused);
        for (int k = 0; k < sqlite3_keyword_count(); ++k) {
            const char* name = nullptr;
            int size = 0;
            ASSERT_EQ(sqlite3_keyword_name(k, &name, &size), SQLITE_OK);
            const std::string keyword(name, static_cast<size_t>(size));
            EXPECT_TRUE(IsEngineKeyword(keyword));
            EXPECT_TRUE(IsServedWord(dialect, keyword) || refused.count(keyword))
                << keyword << " is served by no row of "
                << (dialect == NumberDialect::MSSql ? "MS SQL" : "Oracle")
                << " and refused by no case";
        }
    }
}

TEST_F(ClauseWordsTest, ServedWordsAreRefusedWhereNoRowServesThem) {
    for (const NumberDialect dialect : {NumberDialect::MSSql, NumberDialect::Oracle}) {
        std::set<std::string> refused;
        Refuse(dialect, kPlaceRefusals, refused);
    }
}

// The engine's keywords standing as names: columns the module's own tables have (ACTION), a
// dotted name's parts, aliases after AS, functions of the server's (REPLACE, LEFT), and the
// procedure an MS SQL text begins with.
TEST_F(ClauseWordsTest, KeywordsStandingAsNamesAreServed) {
    struct NameCase {
        unsigned dialects;
        const char* text;
        const char* answer;
    };
    const NameCase cases[] = {
        {B, "SELECT COUNT(ACTION) FROM A WHERE ACTION = 'x' AND A.ACTION IS NOT NULL", "1"},
        {B, "SELECT COUNT(*) FROM A a1 WHERE a1.temp = 2 AND a1.first = 3 AND a1.last = 4", "1"},
        {B, "SELECT COUNT(*) FROM (SELECT ACTION AS plan FROM A) q WHERE q.plan = 'x'", "1"},
        {B, "SELECT REPLACE(ACTION, 'x', 'yz') FROM A", "yz"},
        {M, "SELECT LEFT(ACTION, 1) + RIGHT('ab', 1) FROM A", "xb"},
        {B, "SELECT COUNT(*) FROM A WHERE NO = 1 AND ROW = 5", "1"},
        {B, "INSERT INTO A (ACTION, temp, first, last, NO, ROW) VALUES ('y', 1, 1, 1, 1, 1)", ""},
    };
    for (const NumberDialect dialect : {NumberDialect::MSSql, NumberDialect::Oracle}) {
        const bool ms = dialect == NumberDialect::MSSql;
        ServerConnection connection(ms ? Request() : OracleRequest());
        const std::string number = ms ? " int" : " NUMBER(10)";
        Run(connection, "CREATE TABLE A (ACTION " + std::string(ms ? "varchar(9)" : "VARCHAR2(9)") +
                            ", temp" + number + ", first" + number + ", last" + number + ", NO" +
                            number + ", ROW" + number + ")");
        Run(connection, "INSERT INTO A (ACTION, temp, first, last, NO, ROW) VALUES ('x', 2, 3, 4, "
                        "1, 5)");
        for (const NameCase& c : cases) {
            if (!IsOfDialect(c.dialects, dialect))
                continue;
            SCOPED_TRACE(std::string(ms ? "MS SQL: " : "Oracle: ") + c.text);
            if (*c.answer == '\0')
                EXPECT_NO_THROW(Run(connection, c.text));
            else
                EXPECT_EQ(Single(connection, c.text), c.answer);
        }
    }
}

} // namespace
