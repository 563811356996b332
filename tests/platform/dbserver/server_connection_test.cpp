/*
 * Opens connections to the database files in the fixture's folder and checks what a client sees:
 * logins, errors, batches, catalogue functions, session ids, procedures, transactions, decimals
 * and keys. A test gets its connection from Open() or from a ConnectRequest it has altered, runs
 * SQL through StatementRun or Run, and reads values back through Single or the connection's own
 * methods. Where a refusal is due, FailureOf returns the ServerError, whose native number or kind
 * is compared. Tables and transactions carry over between the statements of a test, so their order
 * matters.
 */
#include "server_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <sqlite3.h>

namespace {

using namespace servertest;

using ServerConnectionTest = ServerTest;

TEST_F(ServerConnectionTest, OpensWithTheLoginAndRefusesOthersAsTheServerWould) {
    auto connection = Open();
    EXPECT_EQ(connection->catalog(), "SALES");
    EXPECT_EQ(connection->login(), "owner");
    // SQL Server traditionally keeps session ids up to 50 for itself, so a client's id begins at
    // 51.
    EXPECT_GE(connection->spid(), 51);

    struct Case {
        const char* login;
        const char* password;
    };
    // A wrong password, an unknown login and an empty password must give the same number and kind,
    // so that the error does not tell which part was wrong.
    for (const Case& c : {Case{"owner", "wrong"}, Case{"nobody", "Secret-1"}, Case{"owner", ""}}) {
        SCOPED_TRACE(c.login);
        const ServerError error =
            FailureOf([&] { ServerConnection(Request(c.login, c.password)); });
        EXPECT_EQ(error.native(), 18456);
        EXPECT_EQ(error.kind(), ErrorKind::Login);
        // Searches for a part of the password, so that a message quoting it in full is caught too.
        EXPECT_EQ(std::string(error.what()).find("Secret"), std::string::npos);
    }
    // Login names ignore case, passwords do not.
    EXPECT_NO_THROW(ServerConnection(Request("OWNER", "Secret-1")));
}

// The request is built anew before most cases, so that one changed field does not carry over into
// the next and cause the wrong failure.
TEST_F(ServerConnectionTest, MissingServersDatabasesAndProvidersFailClearly) {
    ConnectRequest request = Request();
    request.catalog = "NOPE";
    EXPECT_EQ(FailureOf([&] { ServerConnection{request}; }).native(), 4060);

    request = Request();
    // Here the server's folder itself is missing, which gives 17; a folder that lacks the database
    // gives 4060, as above.
    request.data_source = m_dir.file("nosrv");
    EXPECT_EQ(FailureOf([&] { ServerConnection{request}; }).native(), 17);

    request = Request();
    // A catalog is a name and not a path: one that steps out of the server's folder is answered as
    // a database that does not exist.
    request.catalog = "../SALES";
    EXPECT_EQ(FailureOf([&] { ServerConnection{request}; }).kind(), ErrorKind::NoDatabase);

    // An Oracle provider reads the Data Source as a service: this folder is none.
    request = Request();
    request.provider = "OraOLEDB.Oracle";
    const ServerError oracle = FailureOf([&] { ServerConnection{request}; });
    EXPECT_EQ(oracle.kind(), ErrorKind::NoDatabase);
    EXPECT_EQ(oracle.native(), 12514);

    // Keeps the other fields of the Oracle request, since the provider alone has to decide this
    // refusal.
    request.provider = "MSDASQL";
    EXPECT_EQ(FailureOf([&] { ServerConnection{request}; }).kind(), ErrorKind::NotSupported);

    // A file that is no database of this server.
    testsupport::WriteFile(m_dir.file("srv/PLAIN.db"), "");
    // SQLite itself opens an empty file as an empty database, so this refusal has to come from the
    // server's own check of the contents.
    request = Request();
    request.catalog = "plain";
    EXPECT_EQ(FailureOf([&] { ServerConnection{request}; }).native(), 4060);
}

TEST_F(ServerConnectionTest, ADataSourceThatNamesAFileIsThatDatabase) {
    ConnectRequest request = Request();
    request.data_source = m_dir.file("srv/SALES.db");
    // Without a catalog in the request, the name expected below can only come from the file that
    // was opened.
    request.catalog.clear();
    ServerConnection connection(request);
    EXPECT_EQ(connection.catalog(), "SALES");

    // Catalog names ignore case.
    request = Request();
    request.catalog = "sales";
    EXPECT_NO_THROW(ServerConnection{request});
}

TEST_F(ServerConnectionTest, SqliteErrorsCarryTheServersNativeNumbers) {
    auto connection = Open();
    // One parent row and one child row are enough for each constraint to be broken by a single
    // insert. The parent key is 1, CODE 'a' is taken and N has to be above 0.
    StatementRun(*connection,
                 "CREATE TABLE P (ID INT PRIMARY KEY); "
                 "CREATE TABLE T (ID INT PRIMARY KEY, CODE VARCHAR(10) NOT NULL, "
                 "P INT REFERENCES P (ID), N INT CHECK (N > 0)); "
                 "CREATE UNIQUE INDEX T_CODE ON T (CODE); INSERT INTO P VALUES (1); "
                 "INSERT INTO T VALUES (1, 'a', 1, 1)",
                 {});
    struct Case {
        const char* statement;
        int native;
        ErrorKind kind;
    };
    // Each insert breaks one rule only, so its number shows which rule was met. ID 1 again is 2627
    // from the primary key, CODE 'a' again is 2601 from the unique index, and a NULL CODE is 515.
    // A parent 7 that does not exist and an N of 0 both give 547, the number shared by foreign
    // keys and checks.
    const Case kCases[] = {
        {"INSERT INTO T VALUES (1, 'b', 1, 1)", 2627, ErrorKind::Integrity},
        {"INSERT INTO T VALUES (2, 'a', 1, 1)", 2601, ErrorKind::Integrity},
        {"INSERT INTO T VALUES (2, NULL, 1, 1)", 515, ErrorKind::Integrity},
        {"INSERT INTO T VALUES (2, 'b', 7, 1)", 547, ErrorKind::Integrity},
        {"INSERT INTO T VALUES (2, 'b', 1, 0)", 547, ErrorKind::Integrity},
        {"SELECT * FROM NOSUCH", 208, ErrorKind::NoObject},
        {"SELECT NOSUCH FROM T", 207, ErrorKind::Syntax},
        {"SELEKT 1", 2812, ErrorKind::NoObject}, // a batch that begins with a name calls it
        {"CREATE TABLE T (A INT)", 2714, ErrorKind::Syntax},
        {"SELECT DISTINCT TOP 1 WITH TIES * FROM T ORDER BY ID", 50000, ErrorKind::NotSupported},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.statement);
        // The cases share one connection, so each also shows that the failure before it left the
        // connection usable.
        const ServerError error = FailureOf([&] { StatementRun(*connection, c.statement, {}); });
        EXPECT_EQ(error.native(), c.native) << error.what();
        EXPECT_EQ(error.kind(), c.kind);
    }
    // A literal near a syntax error is not repeated: it may be a password.
    const ServerError error =
        FailureOf([&] { StatementRun(*connection, "UPDATE T SET CODE 'Secret-2'", {}); });
    EXPECT_EQ(std::string(error.what()).find("Secret-2"), std::string::npos) << error.what();
    // The failed statements left the first row alone.
    EXPECT_EQ(Single(*connection, "SELECT COUNT(*) FROM T"), "1");
}

TEST_F(ServerConnectionTest, ABatchThatFailsLeavesNothingBehind) {
    auto connection = Open();
    StatementRun(*connection, "CREATE TABLE T (ID INT PRIMARY KEY)", {});
    // The third insert repeats key 1 after two inserts have succeeded, so a count of 0 proves that
    // the whole batch was undone and not just its last statement.
    EXPECT_THROW(StatementRun(*connection,
                              "INSERT INTO T VALUES (1); INSERT INTO T VALUES (2); "
                              "INSERT INTO T VALUES (1)",
                              {}),
                 ServerError);
    EXPECT_EQ(Single(*connection, "SELECT COUNT(*) FROM T"), "0");

    // Markers are filled in order across the whole batch: the first statement takes 5, the second
    // takes 6. The affected rows add up to 2, and the sum of 11 holds only because the failed
    // batch above left no rows.
    StatementRun batch(*connection, "INSERT INTO T VALUES (?); INSERT INTO T VALUES (?)",
                       {SqlValue::Int(5), SqlValue::Int(6)});
    EXPECT_EQ(batch.records_affected(), 2);
    EXPECT_EQ(Single(*connection, "SELECT SUM(ID) FROM T"), "11");
    // A marker without a value is refused before anything runs.
    const ServerError missing = FailureOf(
        [&] { StatementRun(*connection, "INSERT INTO T VALUES (?)", std::vector<SqlValue>{}); });
    EXPECT_EQ(missing.native(), 8178);
}

TEST_F(ServerConnectionTest, CatalogueFunctionsAnswerAsTheServerDoes) {
    auto connection = Open();
    StatementRun(*connection, "CREATE VIEW V AS SELECT * FROM QELKEY", {});
    // Serves as the format of snprintf below, so it must keep exactly two %s, the name first and
    // the property second. The brackets are part of the SQL name.
    const std::string probe = "select id from sysobjects where id = object_id(N'[%s]') and "
                              "OBJECTPROPERTY(id, N'%s') = 1";
    auto exists = [&](const char* name, const char* property) {
        char text[512];
        std::snprintf(text, sizeof text, probe.c_str(), name, property);
        StatementRun run(*connection, text, {});
        // Only the presence of a row matters: an unknown object and a property that does not hold
        // both leave the result empty.
        return run.has_row();
    };
    EXPECT_TRUE(exists("QELKEY", "IsUserTable"));
    EXPECT_TRUE(exists("qelkey", "IsUserTable"));
    EXPECT_FALSE(exists("QELKEY", "IsView"));
    EXPECT_TRUE(exists("V", "IsView"));
    // The test creates none of these procedures; they have to come with the database itself.
    EXPECT_TRUE(exists("sp_password", "isProcedure"));
    EXPECT_TRUE(exists("qel_generate_qelkey", "isProcedure"));
    EXPECT_TRUE(exists("qel_dml_exec", "isProcedure"));
    EXPECT_TRUE(exists("qel_create_key", "isProcedure"));
    EXPECT_TRUE(exists("tlvr_keygen_vinc", "isProcedure"));
    EXPECT_TRUE(exists("DML_LOG", "IsUserTable"));
    // Must not show up as a user table, unlike DML_LOG just above.
    EXPECT_FALSE(exists("server_logins", "IsUserTable"));
    EXPECT_FALSE(exists("NOSUCH", "IsUserTable"));

    EXPECT_NE(Single(*connection, "SELECT object_id('dbo.QELKEY')"), "(null)");
    EXPECT_NE(Single(*connection, "SELECT object_id('SALES.dbo.QELKEY')"), "(null)");
    // A three-part name starts with the catalog, and one that is not the connected database finds
    // nothing.
    EXPECT_EQ(Single(*connection, "SELECT object_id('OTHER.dbo.QELKEY')"), "(null)");
    // In a two-part name the first part is the owner and not the catalog, so sales is not taken
    // for the database here.
    EXPECT_EQ(Single(*connection, "SELECT object_id('sales.QELKEY')"), "(null)");
    // The second argument limits the search to user tables, and V is a view.
    EXPECT_EQ(Single(*connection, "SELECT object_id('V', 'U')"), "(null)");
    // A property the server does not know gives NULL, which differs from the 0 of a known property
    // that does not hold.
    EXPECT_EQ(Single(*connection, "SELECT OBJECTPROPERTY(object_id('V'), 'NoSuchProperty')"),
              "(null)");
    EXPECT_EQ(Single(*connection, "select @@SPID"), std::to_string(connection->spid()));
}

TEST_F(ServerConnectionTest, SessionIdsAreUniqueAmongLiveConnectionsAndFreedOnClose) {
    auto first = Open();
    auto second = Open();
    EXPECT_NE(first->spid(), second->spid());
    // Has to be read before the reset, which destroys the connection.
    const int freed = first->spid();
    first.reset();
    auto third = Open();
    // The second connection still holds its id, so the third must be given the one that was freed
    // and not a fresh one.
    EXPECT_EQ(third->spid(), freed);
}

TEST_F(ServerConnectionTest, ProcedureDeclarationsAreReadAsTheyAreAtEachCall) {
    auto connection = Open();
    auto other = Open();
    const std::string name = "qel_generate_qelkey";
    // Asserted because the counts in the steps below start from this single parameter.
    ASSERT_EQ(connection->FindProcedure(name).parameters.size(), 1u);
    struct Case {
        const char* change;
        // Borrowed from the two connections above, which outlive the array. Changes made through
        // the other connection show that this one does not answer from an old copy.
        ServerConnection* by;
        int parameters; // -1: not declared
    };
    // The steps build on each other and cannot be reordered: the count goes from 1 to 2, back to
    // 1, then the procedure is gone. It stays gone while the parameter table changes shape, and
    // once declared again it has 0 parameters, so the old one does not return with it.
    const Case kCases[] = {
        {"INSERT INTO server_procedure_parameters (procedure_name, ordinal, name, ado_type) "
         "VALUES ('qel_generate_qelkey', 2, '@EXTRA', 3)",
         connection.get(), 2},
        {"DELETE FROM server_procedure_parameters WHERE ordinal = 2", other.get(), 1},
        {"DELETE FROM server_procedures WHERE name = 'qel_generate_qelkey'", other.get(), -1},
        // A changed catalogue table is read in its new form.
        {"ALTER TABLE server_procedure_parameters ADD COLUMN note TEXT", other.get(), -1},
        {"INSERT INTO server_procedures (name) VALUES ('qel_generate_qelkey')", other.get(), 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.change);
        Run(*c.by, c.change);
        // Has to be tested before the comparison, since -1 cast to size_t would turn into a huge
        // count.
        if (c.parameters < 0)
            EXPECT_EQ(FailureOf([&] { connection->FindProcedure(name); }).native(), 2812);
        else
            EXPECT_EQ(connection->FindProcedure(name).parameters.size(),
                      static_cast<size_t>(c.parameters));
    }
}

TEST_F(ServerConnectionTest, TransactionsNestAndRollBackCompletely) {
    auto connection = Open();
    StatementRun(*connection, "CREATE TABLE T (ID INT)", {});
    EXPECT_EQ(connection->BeginTransaction(), 1);
    StatementRun(*connection, "INSERT INTO T VALUES (1)", {});
    EXPECT_EQ(connection->BeginTransaction(), 2);
    StatementRun(*connection, "INSERT INTO T VALUES (2)", {});
    // With two levels open this undoes the inner one only: the 2 is gone, the 1 stays, and the
    // outer transaction is still there to be committed.
    connection->RollbackTransaction();
    EXPECT_EQ(Single(*connection, "SELECT SUM(ID) FROM T"), "1");
    connection->CommitTransaction();
    EXPECT_EQ(connection->transaction_level(), 0);
    // With no transaction open, commit and rollback each fail with a number of their own.
    EXPECT_EQ(FailureOf([&] { connection->CommitTransaction(); }).native(), 3902);
    EXPECT_EQ(FailureOf([&] { connection->RollbackTransaction(); }).native(), 3903);

    // The same rollback at the outermost level ends the transaction, so the 3 is gone and the sum
    // is again the committed 1.
    connection->BeginTransaction();
    StatementRun(*connection, "INSERT INTO T VALUES (3)", {});
    connection->RollbackTransaction();
    EXPECT_EQ(Single(*connection, "SELECT SUM(ID) FROM T"), "1");
}

TEST_F(ServerConnectionTest, DecimalColumnsKeepTheirFiveDecimalTexts) {
    auto connection = Open();
    StatementRun(*connection, "CREATE TABLE K (QELKEY DECIMAL(18,5) PRIMARY KEY)", {});
    // The longest key has 15 significant digits, ten before the point and five after, which is as
    // many as a double is sure to keep.
    const char* kKeys[] = {"0.00001", "1.00000", "12345678.12345", "9999999999.99999", "-42.50000"};
    for (const char* key : kKeys) {
        SCOPED_TRACE(key);
        StatementRun(*connection, std::string("INSERT INTO K VALUES (") + key + ")", {});
        // The key is also looked up by equality with the same literal, so the stored value and the
        // one read from the statement must agree exactly.
        StatementRun run(*connection, std::string("SELECT QELKEY FROM K WHERE QELKEY = ") + key,
                         {});
        ASSERT_TRUE(run.has_row());
        char text[64];
        std::snprintf(text, sizeof text, "%.5f", sqlite3_column_double(run.statement(), 0));
        EXPECT_STREQ(text, key);
    }
}

TEST_F(ServerConnectionTest, PrimaryKeysComeInKeyOrder) {
    auto connection = Open();
    // The key is declared as (A, B) while the columns stand as B, A, C, so an answer in column
    // order would fail.
    StatementRun(*connection,
                 "CREATE TABLE T (B INT, A INT, C INT, PRIMARY KEY (A, B)); CREATE TABLE N (X INT)",
                 {});
    const std::string table = "t", catalog = "SALES", schema = "dbo", other = "OTHER";
    // The filters are passed by pointer, and a null one does not restrict the answer. The table is
    // asked for as "t" and still reported as "T", the name it was created with.
    const auto keys = connection->PrimaryKeys(&catalog, &schema, &table);
    // Asserted, because the lines below index into the result.
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].column, "A");
    EXPECT_EQ(keys[1].column, "B");
    EXPECT_EQ(keys[1].ordinal, 2);
    EXPECT_EQ(keys[0].table, "T");
    EXPECT_TRUE(connection->PrimaryKeys(&other, nullptr, &table).empty());
    const std::string none = "N";
    // A table without a primary key gives an empty list and not an error.
    EXPECT_TRUE(connection->PrimaryKeys(nullptr, nullptr, &none).empty());
}

TEST_F(ServerConnectionTest, ANewDatabaseIsNeverWrittenOverAnExistingFile) {
    // The login given here differs from the one Open() uses, so a file written over would also
    // turn away the connection below.
    EXPECT_THROW(CreateServerDatabase(m_dir.file("srv/SALES.db"), "x", "y"), ServerError);
    EXPECT_NO_THROW(Open()); // still the first database
}

} // namespace
