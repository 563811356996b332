/*
 * Runs statement texts through server connections that keep prepared statements, and checks that a
 * kept one never changes what a text does. Where a test compares, the same text also goes to
 * SQLite as its own fresh translation, and rows, value types, change counts and errors of the two
 * sides are compared as strings. Other tests change a table, a procedure's declaration or a
 * password between two runs and expect the next run to follow. One test holds the statements'
 * memory to the cache's bounds. The order of texts matters throughout: earlier ones fill the cache
 * and leave the rows that later ones meet.
 */
#include "platform/dbserver/connection_pool.h"
#include "platform/dbserver/server_logins.h"
#include "platform/dbserver/statement_batch_cache.h"
#include "server_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

using namespace servertest;

// The helpers are static and work on the connection or handle passed in; the state between them is
// the database itself. Answer and LiteralAnswer build strings of one form, so a test can compare
// them directly.
class StatementBatchCacheTest : public ServerTest {
protected:
    // Two tables alike: L written through the server, R by the translations run as they are.
    static void MakeTables(sqlite3* db) {
        // The same declaration for both names keeps the tables' affinities and constraints equal,
        // so a difference between L and R can come just from how they were written. X has no
        // declared type and so keeps the storage class it is given, while U refuses a repeated
        // value but takes several NULLs.
        for (const char* table : {"L", "R"}) {
            const std::string create =
                std::string("CREATE TABLE ") + table +
                " (ID INT PRIMARY KEY, T VARCHAR(20), N INT, D DECIMAL(18,5), F FLOAT, "
                "DT DATETIME, X, U VARCHAR(10) UNIQUE)";
            // ASSERT_EQ needs a function that returns void. On failure it leaves this helper, not
            // the test that called it.
            ASSERT_EQ(sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        }
    }

    // Every row of a table, each value with its SQLite type.
    static std::string Rows(sqlite3* db, const char* table) {
        // typeof tells an integer from a real, and quote tells the text '12' from the number 12
        // and writes NULL as a word. A value stored with another type therefore shows even where
        // its plain text would be equal.
        const std::string sql =
            std::string("SELECT ID, typeof(T), quote(T), typeof(N), quote(N), typeof(D), "
                        "quote(D), typeof(F), quote(F), typeof(DT), quote(DT), typeof(X), "
                        "quote(X), quote(U) FROM ") +
            table + " ORDER BY ID";
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
        std::string rows;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                const unsigned char* text = sqlite3_column_text(stmt, i);
                rows += text ? reinterpret_cast<const char*>(text) : "-";
                // Columns are parted by "|" and a row ends with a line break, so a failed
                // comparison prints one row to a line.
                rows += i + 1 < sqlite3_column_count(stmt) ? "|" : "\n";
            }
        }
        sqlite3_finalize(stmt);
        return rows;
    }

    static std::string ForTable(const char* text, const char* table) {
        std::string out = text;
        // The search starts from the front after each replacement, so the loop ends only if the
        // table's name holds no '$'. With "L", "DELETE FROM $ WHERE ID = 9" becomes "DELETE FROM L
        // WHERE ID = 9".
        for (size_t at; (at = out.find('$')) != std::string::npos;)
            out.replace(at, 1, table);
        return out;
    }

    // What the server answers for a statement: the rows it affected, or its error.
    static std::string Answer(ServerConnection& connection, const std::string& text) {
        // Both the run and the reading of its count stand inside the try, so a refused text
        // becomes a string to compare instead of ending the test.
        try {
            StatementRun run(connection, text, {});
            return "affected " + std::to_string(run.records_affected());
        } catch (const ServerError& error) {
            return "error " + std::to_string(error.native()) + " " + error.what();
        }
    }

    // The same for its translation run as it is, literals in place, read as the server reads
    // SQLite's failures; the table's name in a message as L.
    static std::string LiteralAnswer(ServerConnection& connection, const std::string& text) {
        sqlite3* db = connection.handle();
        // sqlite3_total_changes counts from the opening of the connection, so the statement's own
        // share is the difference from this value.
        const int before = sqlite3_total_changes(db);
        std::string answer;
        try {
            // The translation stands inside the try because it may refuse a text itself; that
            // refusal is then compared like a failure of SQLite.
            const std::string sql = connection.personality().Translate(text).sql;
            if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK)
                answer = "affected " + std::to_string(sqlite3_total_changes(db) - before);
            else
                connection.ThrowSqliteError();
        } catch (const ServerError& error) {
            answer = "error " + std::to_string(error.native()) + " " + error.what();
        }
        // Only an R between '_' or '.' and a closing quote is taken for the table's name, so other
        // capital Rs in a message stay. The letter sits one place after the match: ".R'" becomes
        // ".L'", which no longer matches, and so the inner loop ends.
        for (const char* name : {"_R'", ".R'"}) {
            for (size_t at; (at = answer.find(name)) != std::string::npos;)
                answer[at + 1] = 'L';
        }
        return answer;
    }

    // SQLite reports here the memory of all prepared statements of the connection together, not of
    // one. Callers therefore take a base value first and compare differences.
    static sqlite3_int64 StatementMemory(ServerConnection& connection) {
        int current = 0;
        int highest = 0;
        sqlite3_db_status(connection.handle(), SQLITE_DBSTATUS_STMT_USED, &current, &highest, 0);
        return current;
    }
};

// Each text runs on L through the server and on R directly before the next one starts, so both
// tables hold the same rows at each step. Failures are part of the list: the fourth insert repeats
// 'u1' in the unique column and the fifth repeats ID 1. The 20- and 21-digit numbers set in X lie
// above the largest 64-bit integer, 9223372036854775807, while 12345678901234567 fits one but
// would lose its last digit as a double.
TEST_F(StatementBatchCacheTest, StatementsOfOneShapeWriteAndFailAsTheirOwnTextsDo) {
    auto connection = Open();
    MakeTables(connection->handle());
    // Several texts of each shape, so that the later ones run on the kept statement.
    const char* const kStatements[] = {
        "INSERT INTO $ (ID, T, N, D, F, X, U) VALUES (1, 'abc', 12, 1.00000, 2.5, 'free', 'u1')",
        "INSERT INTO $ (ID, T, N, D, F, X, U) VALUES (2, '12', '34', '1.5', 3, 7, 'u2')",
        "INSERT INTO $ (ID, T, N, D, F, X, U) VALUES (3, '', 0, 100.0, 1e3, 1.00000, 'u3')",
        "INSERT INTO $ (ID, T, N, D, F, X, U) VALUES (4, 'x', 1, 2, 3, 4, 'u1')",
        "INSERT INTO $ (ID, T, N, D, F, X, U) VALUES (1, 'dup', 1, 2, 3, 4, 'u9')",
        "INSERT INTO $ (ID, T, N, D, F, X, U) VALUES (5, NULL, NULL, NULL, NULL, NULL, NULL)",
        "INSERT INTO $ (ID, DT) VALUES (6, '2020-01-02 03:04:05')",
        "INSERT INTO $ (ID, DT) VALUES (7, '20090114')",
        "INSERT INTO $ (ID, DT) VALUES (8, 'no date')",
        "INSERT INTO $ (ID, T) VALUES (9, 'this text is far too long for the column')",
        "UPDATE $ SET T = 'x' + 'y', N = N + 1 WHERE ID = 1",
        "UPDATE $ SET T = 'p' + 'q', N = N + 2 WHERE ID = 2",
        "UPDATE $ SET X = 99999999999999999999 WHERE ID = 2",
        "UPDATE $ SET X = 100000000000000000000 WHERE ID = 2",
        "UPDATE $ SET X = 12345678901234567 WHERE ID = 3",
        "UPDATE $ SET T = 'zz' WHERE T = 'ABC '",
        "UPDATE $ SET T = 'yy' WHERE T = 'none'",
        "UPDATE $ SET N = 'abc' WHERE ID = 3",
        "UPDATE $ SET D = 1.00000 WHERE D = 100.00000",
        "DELETE FROM $ WHERE ID = 3 AND T = ''",
        "DELETE FROM $ WHERE ID = 4 AND T = ''",
    };
    for (const char* statement : kStatements) {
        SCOPED_TRACE(statement);
        // The two sides may be evaluated in either order; that does no harm, as each writes its
        // own table and takes its own change count.
        EXPECT_EQ(Answer(*connection, ForTable(statement, "L")),
                  LiteralAnswer(*connection, ForTable(statement, "R")));
    }
    // Equal answers such as "affected 1" say nothing about the value or type stored, so the
    // tables' contents are compared as well.
    const std::string written = Rows(connection->handle(), "L");
    EXPECT_EQ(written, Rows(connection->handle(), "R"));
    // Two empty dumps would also be equal. The year from the row with ID 6 proves that there was
    // something to compare.
    EXPECT_NE(written.find("2020"), std::string::npos) << written;
}

TEST_F(StatementBatchCacheTest, QueriesOfOneShapeReadAsTheirOwnTextsDo) {
    auto connection = Open();
    sqlite3* db = connection->handle();
    MakeTables(db);
    // The rows are written by SQLite directly, so the queries do not depend on the server's
    // inserts. X gets a text, an integer and a real, one of each storage class to compare with.
    // Both sides can read this one table since no query changes it.
    ASSERT_EQ(sqlite3_exec(db,
                           "INSERT INTO L (ID, T, N, D, X) VALUES (1, 'abc', 12, 1, 'free'), "
                           "(2, '12', 34, 1.5, 7), (3, 'ABC', NULL, 100, 1.0)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // The column names and every value with its type, of the server's run and of the
    // translation run as it is.
    const auto served = [&](const std::string& text) {
        std::string out;
        // There is no catch here: these queries are expected to succeed, and a ServerError fails
        // the test.
        StatementRun run(*connection, text, {});
        sqlite3_stmt* stmt = run.statement();
        // The names come before the rows, so a query without a row, such as the one for ID = 9,
        // still has something to compare.
        for (int i = 0; i < sqlite3_column_count(stmt); ++i)
            out += std::string(sqlite3_column_name(stmt, i)) + ",";
        // The run stands on its first row once constructed, so has_row is asked before the first
        // Next.
        for (; run.has_row(); run.Next()) {
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                const unsigned char* value = sqlite3_column_text(stmt, i);
                // The type's code goes before the value: the text 'abc' gives "|3abc" and NULL
                // gives "|5-".
                out += "|" + std::to_string(sqlite3_column_type(stmt, i)) +
                       (value ? reinterpret_cast<const char*>(value) : "-");
            }
        }
        return out;
    };
    const auto literal = [&](const std::string& text) {
        std::string out;
        sqlite3_stmt* stmt = nullptr;
        // The statement is prepared anew for each text and finalized below, so nothing carries
        // over from one text to the next. The translated string is a temporary that lives until
        // the end of this call, which is enough because SQLite keeps its own copy of the text.
        sqlite3_prepare_v2(db,
                           connection->personality().TranslateFor(*connection, text).sql.c_str(),
                           -1, &stmt, nullptr);
        for (int i = 0; i < sqlite3_column_count(stmt); ++i)
            out += std::string(sqlite3_column_name(stmt, i)) + ",";
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                const unsigned char* value = sqlite3_column_text(stmt, i);
                out += "|" + std::to_string(sqlite3_column_type(stmt, i)) +
                       (value ? reinterpret_cast<const char*>(value) : "-");
            }
        }
        sqlite3_finalize(stmt);
        return out;
    };
    // Several texts of each shape, so that the later ones run on the kept statement.
    const char* const kQueries[] = {
        "SELECT * FROM L WHERE ID = 1",         "SELECT * FROM L WHERE ID = 2",
        "SELECT * FROM L WHERE ID = '3'",       "SELECT * FROM L WHERE ID = 9",
        "SELECT * FROM L WHERE T = 'abc'",      "SELECT * FROM L WHERE ID = 2 AND T = 12",
        "SELECT * FROM L WHERE T = 'ABC '",     "SELECT * FROM L WHERE N = '12'",
        "SELECT * FROM L WHERE D = 1.00000",    "SELECT * FROM L WHERE D = 100",
        "SELECT * FROM L WHERE X = 1.00000",    "SELECT * FROM L WHERE X = 'free'",
        "SELECT 'k', 5, T FROM L WHERE ID = 1", "SELECT 'k', 5, T FROM L WHERE ID = 3",
    };
    for (const char* query : kQueries) {
        SCOPED_TRACE(query);
        EXPECT_EQ(served(query), literal(query));
    }
}

TEST_F(StatementBatchCacheTest, ASchemaChangeIsSeenAtTheNextStatementOfAKeptShape) {
    auto kept = Open();
    MakeTables(kept->handle());
    Run(*kept, "INSERT INTO L (ID, T) VALUES (1, 'a')");
    // This puts the shape of the later updates in use while column T still exists.
    Run(*kept, "UPDATE L SET T = 'b' WHERE ID = 1");

    // A column renamed by another connection: the next text of the shape fails as a text never
    // run before does on a connection of its own.
    ASSERT_EQ(sqlite3_exec(Open()->handle(), "ALTER TABLE L RENAME COLUMN T TO T2", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    // The connection that renamed the column was a temporary and is closed by now; the kept one
    // learns of the change from the database alone.
    const std::string text = "UPDATE L SET T = 'c' WHERE ID = 1";
    const std::string answer = Answer(*kept, text);
    // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
    // message free.
    EXPECT_EQ(answer.rfind("error 207 ", 0), 0u) << answer;
    // A new connection has no kept statement, so its answer, message included, is the measure for
    // the kept one.
    EXPECT_EQ(answer, Answer(*Open(), text));

    // The table made anew with its columns in another order: the shape writes where it names.
    ASSERT_EQ(sqlite3_exec(Open()->handle(),
                           "DROP TABLE L; CREATE TABLE L (T VARCHAR(20), N INT, ID INT PRIMARY "
                           "KEY); INSERT INTO L (ID, T, N) VALUES (1, 'a', 5)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(Answer(*kept, "UPDATE L SET T = 'd' WHERE ID = 1"), "affected 1");
    // T has moved from the second place to the first and N now stands second. A write by the old
    // position would have hit N; "d/5" shows T changed and N still 5.
    EXPECT_EQ(Single(*kept, "SELECT T + '/' + CAST(N AS VARCHAR(5)) FROM L WHERE ID = 1"), "d/5");
}

TEST_F(StatementBatchCacheTest, AColumnTypeChangedBehindAKeptStatementReadsTheTextAnew) {
    // A text meeting a datetime column by position is read as a time; once the table is made
    // anew with a text column there, the next insert keeps the text as a new connection does.
    auto kept = Open();
    ASSERT_EQ(sqlite3_exec(kept->handle(), "CREATE TABLE P (ID INT, DT DATETIME)", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    // The insert names no columns, so the text meets DT by its position. The next check makes sure
    // the time conversion really took place, without which the rest would prove nothing.
    Run(*kept, "INSERT INTO P VALUES (1, '20090114')");
    EXPECT_EQ(Single(*kept, "SELECT DT FROM P WHERE ID = 1"), "2009-01-14 00:00:00");
    ASSERT_EQ(sqlite3_exec(Open()->handle(),
                           "DROP TABLE P; CREATE TABLE P (ID INT, DT VARCHAR(20))", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    // The same shape as the first insert with other values. Were the old conversion still applied,
    // the row would hold "2009-01-15 00:00:00". Row 3, written by a new connection, is the
    // control.
    Run(*kept, "INSERT INTO P VALUES (2, '20090115')");
    Run(*Open(), "INSERT INTO P VALUES (3, '20090115')");
    EXPECT_EQ(Single(*kept, "SELECT DT FROM P WHERE ID = 2"), "20090115");
    EXPECT_EQ(Single(*kept, "SELECT DT FROM P WHERE ID = 3"), "20090115");
}

TEST_F(StatementBatchCacheTest, AComparisonIsTypedAnewOnceTheSchemaChanged) {
    // Kept comparisons of a number column with numbers, by text and by shape; the table made
    // anew by this connection with a character column there: the next runs convert the column
    // as a new connection does, and fail at the row that holds no number.
    auto kept = Open();
    Run(*kept, "CREATE TABLE P (ID INT, V INT)");
    Run(*kept, "INSERT INTO P VALUES (1, 7)");
    // The first two texts are equal and the others differ just in the number, so a repeated text
    // and a repeated shape are both used. With V = 7, "<> 7" deletes nothing, "<> 8" deletes the
    // row and "<> 9" finds the table empty. The answers do not matter here.
    for (const char* text : {"DELETE FROM P WHERE V <> 7", "DELETE FROM P WHERE V <> 7",
                             "DELETE FROM P WHERE V <> 8", "DELETE FROM P WHERE V <> 9"})
        Answer(*kept, text);
    EXPECT_EQ(Answer(*kept, "INSERT INTO P VALUES (2, 8)"), "affected 1");
    Run(*kept, "DROP TABLE P");
    Run(*kept, "CREATE TABLE P (ID INT, V VARCHAR(10))");
    Run(*kept, "INSERT INTO P VALUES (1, 'a')");
    // Compared without conversion, 'a' and 7 differ and the row would be deleted with "affected
    // 1". The error shows that the column was converted to a number.
    for (const char* text : {"DELETE FROM P WHERE V <> 7", "DELETE FROM P WHERE V <> 9"})
        EXPECT_EQ(Answer(*kept, text).rfind("error 245 ", 0), 0u) << text;

    // Made anew by another connection: the next run of a kept text already converts the column
    // (no run of the old translation first).
    ASSERT_EQ(sqlite3_exec(Open()->handle(),
                           "DROP TABLE P; CREATE TABLE P (ID INT, V INT); "
                           "INSERT INTO P VALUES (1, 7)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Uses both texts again on the number column, so that what is kept fits the table about to be
    // replaced.
    for (const char* text : {"DELETE FROM P WHERE V <> 7", "DELETE FROM P WHERE V <> 9"})
        Answer(*kept, text);
    ASSERT_EQ(sqlite3_exec(Open()->handle(),
                           "DROP TABLE P; CREATE TABLE P (ID INT, V VARCHAR(10)); "
                           "INSERT INTO P VALUES (1, 'a')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    for (const char* text : {"DELETE FROM P WHERE V <> 7", "DELETE FROM P WHERE V <> 9"})
        EXPECT_EQ(Answer(*kept, text).rfind("error 245 ", 0), 0u) << text;
    // The row 'a' is still there, so no run deleted it by the old comparison before the error was
    // raised.
    EXPECT_EQ(Single(*kept, "SELECT count(*) FROM P"), "1");
}

TEST_F(StatementBatchCacheTest, KeepsABoundedNumberOfShapesAndMemory) {
    auto connection = Open();
    MakeTables(connection->handle());
    Run(*connection, "INSERT INTO L (ID, N, F) VALUES (1, 0, 0)");
    // Taken after the tables and the first insert, so that statements already held by the
    // connection are not counted below.
    const sqlite3_int64 base = StatementMemory(*connection);
    // One shape: its texts cost the memory of one statement, however many values they carry.
    Run(*connection, "UPDATE L SET N = 0 WHERE ID = 1 AND F <> 1000.5");
    const sqlite3_int64 one = StatementMemory(*connection) - base;
    // If nothing were kept, the difference would be zero and the bounds below would be measured in
    // units of nothing.
    ASSERT_GT(one, 0);
    for (int i = 1; i <= 500; ++i)
        Run(*connection, "UPDATE L SET N = " + std::to_string(i) + " WHERE ID = 1 AND F <> 1000.5");
    EXPECT_LE(StatementMemory(*connection) - base, one);
    // The last of the 500 values arrived, so the shared statement ran with the new value and not
    // with an earlier one.
    EXPECT_EQ(Single(*connection, "SELECT N FROM L"), "500");

    // Shapes of their own (a real that is not whole stays a literal): no more are kept than the
    // bound allows.
    for (int i = 1000; i < 1500; ++i)
        Run(*connection, "UPDATE L SET N = 1 WHERE ID = 1 AND F <> " + std::to_string(i) + ".5");
    // The shapes differ just in one real, 1000.5 to 1499.5, so the memory of the first serves as
    // the unit. 500 of them, all kept, would pass the bound if it is well below that number.
    EXPECT_LE(StatementMemory(*connection) - base,
              static_cast<sqlite3_int64>(StatementBatchCache::kMaxBatches + 1) * one);

    // Large statements: the memory bound holds before the count does.
    std::string list;
    // Builds "0.5, 1.5, ..., 1499.5". The value added at the end of each statement, 0.25 to 59.25,
    // makes 60 shapes of it. F is 0 and in none of the lists, so each update matches the row.
    for (int i = 0; i < 1500; ++i)
        list += (i ? ", " : "") + std::to_string(i) + ".5";
    for (int i = 0; i < 60; ++i)
        Run(*connection, "UPDATE L SET N = 2 WHERE ID = 1 AND F NOT IN (" + list + ", " +
                             std::to_string(i) + ".25)");
    EXPECT_LE(StatementMemory(*connection) - base,
              static_cast<sqlite3_int64>(StatementBatchCache::kMaxBytes));
    // The bound on memory must not cost a result: the large updates did run and set N to 2.
    EXPECT_EQ(Single(*connection, "SELECT N FROM L"), "2");
}

TEST_F(StatementBatchCacheTest, ARedeclaredProcedureIsSeenAtTheNextCall) {
    auto connection = OpenServerConnection(Request());
    // The procedure is looked up again at each call, so the lookup is tested along with the call.
    // The values are taken by copy, which leaves the caller's list as it was for the next call.
    const auto call = [&](std::vector<SqlValue> values) {
        try {
            connection->CallProcedure(connection->FindProcedure("dbo.qel_dml_exec"), values);
            return std::string("called");
        } catch (const ServerError& error) {
            return std::to_string(error.native());
        }
    };
    const std::vector<SqlValue> four = {SqlValue::Int(51), SqlValue::Text("UPDATE"), SqlValue(),
                                        SqlValue()};
    EXPECT_EQ(call({SqlValue::Int(51), SqlValue::Text("UPDATE")}), "called");
    // Two values were accepted and four are refused. The same four must pass once the fourth
    // parameter is declared, so the difference comes from the declaration alone.
    EXPECT_EQ(call(four), "8144");
    // Redeclared with a fourth, optional parameter; then dropped.
    sqlite3* db = connection->handle();
    ASSERT_EQ(sqlite3_exec(db,
                           "INSERT INTO server_procedure_parameters (procedure_name, ordinal, "
                           "name, ado_type, optional) VALUES ('qel_dml_exec', 99, '@EXTRA', 3, 1)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(call(four), "called");
    // The deletion goes directly to the table through the same handle, so the lookup must notice
    // it without a server statement announcing it.
    ASSERT_EQ(sqlite3_exec(db, "DELETE FROM server_procedures WHERE name = 'qel_dml_exec'", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(call(four), "2812");
}

TEST_F(StatementBatchCacheTest, APasswordChangedThroughAPooledConnectionIsSeenAtTheNextOpen) {
    {
        // The inner block ends the use of this connection before the next opens, which ask for the
        // same login and database.
        auto connection = OpenServerConnection(Request());
        std::vector<SqlValue> values = {SqlValue::Text("Secret-1"), SqlValue::Text("Secret-2")};
        connection->CallProcedure(connection->FindProcedure("dbo.sp_password"), values);
    }
    // The old password must fail although a connection was opened with it a moment ago. Should the
    // open succeed, FailureOf records a failure and returns the number -1, which does not match
    // either.
    EXPECT_EQ(FailureOf([&] { OpenServerConnection(Request("owner", "Secret-1")); }).native(),
              18456);
    EXPECT_NO_THROW(OpenServerConnection(Request("owner", "Secret-2")));
}

TEST_F(StatementBatchCacheTest, TextsOfOneClientShapeRunAsTheirOwnTranslationsInBothDialects) {
    // Texts of one shape in the client's dialect follow each other, so that the later ones reach
    // the translated shape without a translation of their own; each must read, write and fail as
    // its own translation run as it is does, whatever kind of literal it carries.
    const char* const kTexts[] = {
        "SELECT * FROM $ WHERE ID = 1",
        "SELECT * FROM $ WHERE ID = 2",
        "SELECT * FROM $ WHERE ID = 3",
        "SELECT * FROM $ WHERE ID = '2'",
        "SELECT * FROM $ WHERE ID = 1.00000",
        "SELECT * FROM $ WHERE T = 'abc'",
        "SELECT * FROM $ WHERE T = 'ABC'",
        "SELECT * FROM $ WHERE T = ''",
        "SELECT * FROM $ WHERE T = 'abc'",
        "SELECT * FROM $ WHERE T <> 'abc'",
        "SELECT * FROM $ WHERE T <> 'x'",
        "SELECT * FROM $ WHERE T <> ''",
        "SELECT * FROM $ WHERE ID = 1 AND T = 'abc'",
        "SELECT * FROM $ WHERE ID = 3 AND T = ''",
        "SELECT * FROM $ WHERE ID IN (1, 2) OR T = 'x'",
        "SELECT * FROM $ WHERE ID IN (3, 9) OR T = 'abc'",
        "SELECT * FROM $ WHERE DT = '2020-01-02 03:04:05'",
        "SELECT * FROM $ WHERE DT = '2020-01-02 03:04:05'",
        "SELECT * FROM $ WHERE DT = '20200102 03:04:05'",
        "SELECT * FROM $ WHERE DT = 'no date'",
        "SELECT * FROM $ WHERE T = CHAR(97)",
        "SELECT * FROM $ WHERE T = CHAR(0)",
        "SELECT * FROM $ WHERE T = CHAR(98)",
        "SELECT * FROM $ WHERE N = 12",
        "SELECT * FROM $ WHERE N = 'x'",
        "SELECT * FROM $ WHERE N = 'y'",
        "UPDATE $ SET T = 'u' WHERE ID = 2",
        "UPDATE $ SET T = 'v' WHERE ID = 2",
        "UPDATE $ SET T = 'far too long for the column' WHERE ID = 2",
        "UPDATE $ SET T = '' WHERE ID = 2",
        "UPDATE $ SET N = 'abc' WHERE ID = 2",
        "UPDATE $ SET N = 'abd' WHERE ID = 2",
        "DELETE FROM $ WHERE ID = 9",
        "DELETE FROM $ WHERE ID = 3",
    };
    // Each turn has a connection of its own, and the same texts are compared under both dialects.
    for (const char* provider : {"SQLOLEDB", "OraOLEDB.Oracle"}) {
        SCOPED_TRACE(provider);
        ConnectRequest request = Request();
        request.provider = provider;
        // Both providers are given the path of the database file instead of the server's folder
        // that Request sets. They thus share one file, and the second turn finds the tables of the
        // first, which is why they are dropped and made anew.
        request.data_source = m_dir.file("srv/SALES.db");
        ServerConnection connection(request);
        sqlite3* db = connection.handle();
        ASSERT_EQ(sqlite3_exec(db, "DROP TABLE IF EXISTS L; DROP TABLE IF EXISTS R", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        MakeTables(db);
        for (const char* table : {"L", "R"}) {
            // 'abc' and 'ABC' stand in different rows, so a text like T = 'abc' shows whether case
            // counts in the dialect. The NULLs in N and DT test comparisons that meet no value.
            const std::string fill =
                ForTable("INSERT INTO $ (ID, T, N, DT) VALUES (1, 'abc', 12, '2020-01-02 "
                         "03:04:05'), (2, 'x', 34, NULL), (3, 'ABC', NULL, NULL)",
                         table);
            ASSERT_EQ(sqlite3_exec(db, fill.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        }
        // Every row of a statement with its values' types and the rows it changed, or its error;
        // the table's name in a message as L.
        const auto rows = [&](sqlite3_stmt* stmt, const std::function<bool()>& next) {
            std::string out;
            // next moves to a row and tells whether there is one, so the same formatting serves a
            // StatementRun and a bare SQLite statement.
            while (next()) {
                for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                    const unsigned char* value = sqlite3_column_text(stmt, i);
                    out += "|" + std::to_string(sqlite3_column_type(stmt, i)) +
                           (value ? reinterpret_cast<const char*>(value) : "-");
                }
            }
            return out;
        };
        const auto served = [&](const std::string& text) {
            const int before = sqlite3_total_changes(db);
            try {
                StatementRun run(connection, text, {});
                bool first = true;
                const std::string out = rows(run.statement(), [&] {
                    // The run already stands on its first row, so the first call must not advance;
                    // otherwise that row would be skipped.
                    if (!first)
                        run.Next();
                    first = false;
                    return run.has_row();
                });
                return out + " changed " + std::to_string(sqlite3_total_changes(db) - before);
            } catch (const ServerError& error) {
                return "error " + std::to_string(error.native()) + " " + error.what();
            }
        };
        const auto literal = [&](const std::string& text) {
            const int before = sqlite3_total_changes(db);
            std::string out;
            sqlite3_stmt* stmt = nullptr;
            try {
                const std::string sql = connection.personality().TranslateFor(connection, text).sql;
                if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
                    connection.ThrowSqliteError();
                // The loop stops at whatever is not a row, and rc outlives it to tell the normal
                // end, SQLITE_DONE, from a failure met while stepping.
                int rc = SQLITE_OK;
                out = rows(stmt, [&] { return (rc = sqlite3_step(stmt)) == SQLITE_ROW; });
                if (rc != SQLITE_DONE)
                    connection.ThrowSqliteError();
                out += " changed " + std::to_string(sqlite3_total_changes(db) - before);
            } catch (const ServerError& error) {
                // This replaces the rows read before the failure, as served also returns the error
                // alone.
                out = "error " + std::to_string(error.native()) + " " + error.what();
            }
            // It comes after the catch so that it runs on both paths and after the error has been
            // read. If the translation itself failed, stmt is still null and the call does
            // nothing.
            sqlite3_finalize(stmt);
            // Besides the quoted forms, a message may name the table bare between blanks, which "
            // R " covers.
            for (const char* name : {"_R'", ".R'", " R "}) {
                for (size_t at; (at = out.find(name)) != std::string::npos;)
                    out[at + 1] = 'L';
            }
            return out;
        };
        for (const char* text : kTexts) {
            SCOPED_TRACE(text);
            EXPECT_EQ(served(ForTable(text, "L")), literal(ForTable(text, "R")));
        }
        // Checks the tables after all texts, so a wrong write shows even where its answer agreed.
        EXPECT_EQ(Rows(db, "L"), Rows(db, "R"));
    }
}

} // namespace
