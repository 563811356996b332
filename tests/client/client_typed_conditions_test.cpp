// Conditions that compare a text with a number, run as the client program runs them on a demo
// database of each personality: where the server cannot convert a value the loop that deletes
// fails and deletes nothing, and a listing fails with the server's reason. Texts beyond ASCII in
// the order of MS SQL's default collation.
#include "demo_loop.h"
#include "platform/dbserver/case_functions.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using clienttest::Describe;
using clienttest::kDemoPassword;
using clienttest::RunAsDemo;

TEST(ClientTypedConditionsTest, AComparisonTheServerCannotConvertFailsAndChangesNothing) {
    for (const bool oracle : {false, true}) {
        const std::string personality = oracle ? "Oracle" : "MS SQL";
        std::filesystem::remove_all(clienttest::DemoDatabaseFolder());
        clienttest::MakeDemoDatabase(kDemoPassword, oracle);
        // A number column against a text that is no number, a text column against a number
        // (the record's own name is none).
        for (const char* condition :
             {"NAME = 'Delete demo' AND RIGHTS <> 'abc'", "NAME = 'Delete demo' AND NAME <> 5"}) {
            SCOPED_TRACE(personality + ": " + condition);
            const clienttest::ClientRun run = clienttest::DeleteLoop(condition);
            EXPECT_FALSE(clienttest::AnsweredZero(run)) << Describe(run);
            const clienttest::ClientRun kept = clienttest::ListNamed("Delete demo");
            EXPECT_TRUE(clienttest::ListsOne(kept)) << Describe(kept);
        }
        const clienttest::ClientRun listing =
            RunAsDemo({"select", "ELEMENT", "NAME <> 5"}, kDemoPassword);
        EXPECT_NE(listing.status, 0) << personality << "\n" << Describe(listing);
        const std::string reason = oracle ? "ORA-01722" : "to data type int";
        EXPECT_NE((listing.out + listing.err).find(reason), std::string::npos)
            << personality << "\n"
            << Describe(listing);
    }
}

} // namespace

namespace {

TEST(ClientTypedConditionsTest, ALoopDeletesOnlyWhatTheServerDeletes) {
    for (const bool oracle : {false, true}) {
        const std::string personality = oracle ? "Oracle" : "MS SQL";
        std::filesystem::remove_all(clienttest::DemoDatabaseFolder());
        clienttest::MakeDemoDatabase(kDemoPassword, oracle);
        struct Case {
            std::string condition;
            const char* kept; // the record the server keeps
            bool fails;       // the server fails the statement
        };
        const std::vector<Case> kCases = {
            // A function's result against a text: its RIGHTS are 1048583.
            {std::string("NAME = 'Link demo 2' AND ") + (oracle ? "NVL" : "ISNULL") +
                 "(RIGHTS, 0) <> '1048583'",
             "Link demo 2", false},
            // Its key is 151, of a decimal type: 151 / 2 is 75.5.
            {"QELKEY / 2 = 75 AND NAME = 'Delete demo'", "Delete demo", false},
            // A name is no number.
            {"NAME IN (5, 'Delete demo')", "Delete demo", true},
            // Every key is a whole number: its remainder of 0.1 is 0, reckoned in decimal.
            {std::string(oracle ? "MOD(QELKEY, 0.1)" : "QELKEY % 0.1") +
                 " <> 0 AND NAME = 'Delete demo'",
             "Delete demo", false},
            // A position before the first character gives no characters (Oracle: NULL).
            {std::string("NAME = 'Delete demo' AND ") +
                 (oracle ? "SUBSTR(NAME, -100) IS NOT NULL" : "SUBSTRING(NAME, -100, 2) <> ''"),
             "Delete demo", false},
            // A subquery of two rows as the first value of a list.
            {"QELKEY = 151 AND 149 IN ((SELECT QELKEY FROM ELEMENT WHERE QELKEY IN (149, 150)), 5)",
             "Delete demo", true},
            // Beyond the result type's range, even of literals alone: MS SQL's int arithmetic,
            // Oracle's NUMBER (magnitudes below 1e126).
            {std::string("NAME = 'Delete demo' AND ") +
                 (oracle ? "1e125 * 1e10 > 0" : "2147483647 + 1 > 0"),
             "Delete demo", true},
            // ... also of a text read as the number it is compared with.
            {"NAME = 'Delete demo' AND QELKEY < '1e200'", "Delete demo", true},
            // A binary value as a text is its bytes, not the number the engine reads (Oracle has
            // no 0x...); a text cast to an Oracle DATE is a date, not the number the engine reads
            // (MS SQL has no DATE '...').
            {"NAME = 'Delete demo' AND CAST(0x41 AS varchar(2)) = '65'", "Delete demo", oracle},
            {"NAME = 'Delete demo' AND CAST('2023-01-01' AS DATE) < DATE '2000-01-01'",
             "Delete demo", !oracle},
        };
        for (const Case& c : kCases) {
            SCOPED_TRACE(personality + ": " + c.condition);
            const clienttest::ClientRun run = clienttest::DeleteLoop(c.condition);
            EXPECT_EQ(!clienttest::AnsweredZero(run), c.fails) << Describe(run);
            const clienttest::ClientRun kept = clienttest::ListNamed(c.kept);
            EXPECT_TRUE(clienttest::ListsOne(kept)) << Describe(kept);
        }
    }
}

} // namespace

namespace {

// MS SQL's default collation sorts a letter beyond ASCII beside its base letter: a loop over the
// names after 'Y' leaves 'Äpfel' alone, and a listing from A to C lists it.
TEST(ClientTypedConditionsTest, ALetterBeyondAsciiSortsBesideItsBaseLetter) {
    std::filesystem::remove_all(clienttest::DemoDatabaseFolder());
    const tools::DatabaseSetupResult made = clienttest::MakeDemoDatabase(kDemoPassword);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(made.database_file.c_str(), &db), SQLITE_OK);
    platform::dbserver::AttachCaseFunctions(db);
    EXPECT_EQ(sqlite3_exec(db, "UPDATE ELEMENT SET NAME = 'Äpfel' WHERE NAME = 'Text demo'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(sqlite3_changes(db), 1);
    sqlite3_close(db);

    const clienttest::ClientRun run = clienttest::DeleteLoop("NAME > 'Y'");
    EXPECT_TRUE(clienttest::AnsweredZero(run)) << Describe(run);
    const clienttest::ClientRun kept = clienttest::ListNamed("äpfel");
    EXPECT_TRUE(clienttest::ListsOne(kept)) << Describe(kept);
    const clienttest::ClientRun listed = RunAsDemo(
        {"select", "ELEMENT", "NAME BETWEEN 'A' AND 'C' AND NAME LIKE 'Ä%'"}, kDemoPassword);
    EXPECT_TRUE(clienttest::ListsOne(listed)) << Describe(listed);
}

} // namespace

namespace {

// MS SQL compares texts without their trailing blanks, also those of two tables in a join: a
// loop over the records whose name no other table holds leaves the record whose name it holds
// with a blank behind.
TEST(ClientTypedConditionsTest, AJoinComparesTextsWithoutTrailingBlanks) {
    std::filesystem::remove_all(clienttest::DemoDatabaseFolder());
    const tools::DatabaseSetupResult made = clienttest::MakeDemoDatabase(kDemoPassword);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(made.database_file.c_str(), &db), SQLITE_OK);
    platform::dbserver::AttachCaseFunctions(db);
    EXPECT_EQ(sqlite3_exec(db,
                           "CREATE TABLE HN (V varchar(20) COLLATE NOCASE); "
                           "INSERT INTO HN VALUES ('link demo 2 ')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    const clienttest::ClientRun run =
        clienttest::DeleteLoop("NAME = 'Link demo 2' AND QELKEY NOT IN (SELECT e.QELKEY FROM "
                               "ELEMENT e JOIN HN h ON h.V = e.NAME)");
    EXPECT_TRUE(clienttest::AnsweredZero(run)) << Describe(run);
    const clienttest::ClientRun kept = clienttest::ListNamed("Link demo 2");
    EXPECT_TRUE(clienttest::ListsOne(kept)) << Describe(kept);
}

} // namespace

namespace {

// A name inside a subquery is the column of the subquery's own table, as on the server: a list
// of numbers beside the record's name converts the name, which holds none, and the loop that
// deletes fails and deletes nothing.
TEST(ClientTypedConditionsTest, ASubqueryNameIsItsOwnTablesColumn) {
    std::filesystem::remove_all(clienttest::DemoDatabaseFolder());
    const tools::DatabaseSetupResult made = clienttest::MakeDemoDatabase(kDemoPassword);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(made.database_file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "CREATE TABLE HK (NAME int); INSERT INTO HK VALUES (5)", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    const clienttest::ClientRun run =
        clienttest::DeleteLoop("NAME = 'Delete demo' AND NAME NOT IN (SELECT NAME FROM HK)");
    EXPECT_FALSE(clienttest::AnsweredZero(run)) << Describe(run);
    const clienttest::ClientRun kept = clienttest::ListNamed("Delete demo");
    EXPECT_TRUE(clienttest::ListsOne(kept)) << Describe(kept);
}

} // namespace
