// The server's own reads inside statements (identity columns, sequences, the staged statements'
// procedure) with the database's reads failing: a run whose nth read fails, for n from 1 until a
// run meets no failure, either fails with the database's reason or answers as a clean run. A read
// that fails is never taken for "no such row".

#include "platform/dbserver/server_connection.h"
#include "platform/dbserver/server_database.h"
#include "platform/dbserver/server_error.h"
#include "platform/dbserver/statement_run.h"
#include "support/fault_vfs.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

using namespace platform::dbserver;
namespace fs = std::filesystem;

bool IsDiskFailure(const ServerError& error) {
    return std::string(error.what()).find("disk I/O error") != std::string::npos;
}

// The first column of the first row as text: "(no row)" and "(null)" for none.
std::string Single(ServerConnection& connection, const std::string& text) {
    StatementRun run(connection, text, {});
    if (!run.has_row())
        return "(no row)";
    const unsigned char* value = sqlite3_column_text(run.statement(), 0);
    return value ? reinterpret_cast<const char*>(value) : "(null)";
}

void Execute(ServerConnection& connection, const std::string& text) {
    StatementRun(connection, text, {});
}

// The native number of the error that the statement is refused with, "none" when it runs; a
// failure with the database's reason goes on to the caller.
std::string Refusal(ServerConnection& connection, const std::string& text) {
    try {
        Execute(connection, text);
        return "none";
    } catch (const ServerError& error) {
        if (IsDiskFailure(error))
            throw;
        return std::to_string(error.native());
    }
}

struct Case {
    const char* name;
    bool oracle;
    std::vector<const char*> setup;
    std::function<std::string(ServerConnection&)> answer;
};

class ServerReadFaultsTest : public ::testing::Test {
protected:
    // The database of the case in the folder tpl, made and set up without a fault.
    void MakeTemplate(const Case& c) {
        m_disk.Arm(testsupport::FaultVfs::Operation::Read, 0);
        fs::remove_all(m_dir.path() / "tpl");
        fs::create_directories(m_dir.path() / "tpl/db");
        CreateServerDatabase(m_dir.file("tpl/db/SALES.db"), Login(c), "Secret-1",
                             c.oracle ? "oracle" : "");
        ServerConnection connection(Request(c, "tpl"));
        for (const char* statement : c.setup)
            Execute(connection, statement);
    }

    ConnectRequest Request(const Case& c, const std::string& folder) const {
        ConnectRequest request;
        request.login = Login(c);
        request.password = "Secret-1";
        if (c.oracle) {
            request.provider = "OraOLEDB.Oracle";
            request.data_source = m_dir.file(folder + "/db/SALES.db");
        } else {
            request.provider = "SQLOLEDB";
            request.data_source = m_dir.file(folder + "/db");
            request.catalog = "SALES";
        }
        return request;
    }

    static std::string Login(const Case& c) { return c.oracle ? "sales" : "owner"; }

    // Runs the case on a fresh copy of the template: its answer, or the error it fails with.
    std::string RunOnCopy(const Case& c, int failingRead, std::optional<ServerError>& error) {
        fs::remove_all(m_dir.path() / "run");
        fs::copy(m_dir.path() / "tpl", m_dir.path() / "run", fs::copy_options::recursive);
        m_disk.Arm(testsupport::FaultVfs::Operation::Read, failingRead);
        try {
            ServerConnection connection(Request(c, "run"));
            return c.answer(connection);
        } catch (const ServerError& failure) {
            error = failure;
            return std::string();
        }
    }

    testsupport::FaultVfs m_disk; // first: the connections of the test read through it
    testsupport::TempDir m_dir;
};

TEST_F(ServerReadFaultsTest, AFailedReadFailsTheStatementOrChangesNothing) {
    const std::vector<const char*> identity = {
        "CREATE TABLE I (ID int IDENTITY(1,1) NOT NULL PRIMARY KEY, N varchar(5))",
        "INSERT INTO I (N) VALUES ('a')", "INSERT INTO I (N) VALUES ('b')",
        "CREATE TABLE J (ID int, N varchar(5))"};
    std::vector<const char*> staged = identity;
    staged.push_back("insert into DML_TEMP values ('UPDATE I SET N=''z'' WHERE ID=1;',53,"
                     "'UPDATE','I','ID=1')");
    const std::vector<const char*> sequence = {"CREATE SEQUENCE S START WITH 10 INCREMENT BY 5",
                                               "CREATE TABLE T (A NUMBER(5))"};
    const std::vector<const char*> columns = {
        "CREATE TABLE A (ID int NOT NULL, N varchar(5), D datetime)", "CREATE INDEX AX ON A (ID)",
        "INSERT INTO A (ID, N, D) VALUES (1, 'a', '20230101')"};
    const std::vector<const char*> oracleColumns = {
        "CREATE TABLE A (ID NUMBER(5) NOT NULL, N VARCHAR2(5), D DATE)",
        "CREATE INDEX AX ON A (ID)", "INSERT INTO A (ID, N) VALUES (1, 'a')"};
    // A table rebuilt for a column's new type keeps every index and trigger it had: the
    // rebuild's reads of the table's definition fail the statement rather than leave some out.
    const auto changed = [](const char* change) {
        return [change](ServerConnection& c) {
            Execute(c, change);
            Execute(c, "INSERT INTO A (ID, N) VALUES (2, 'abcdefghijklmno')");
            return Single(c, "SELECT COUNT(*) FROM sqlite_master WHERE tbl_name = 'A'") + " " +
                   Single(c, "SELECT COUNT(*) FROM A");
        };
    };
    const Case kCases[] = {
        {"ALTER COLUMN", false, columns, changed("ALTER TABLE A ALTER COLUMN N varchar(20)")},
        {"MODIFY", true, oracleColumns, changed("ALTER TABLE A MODIFY N VARCHAR2(20)")},
        {"IDENT_CURRENT", false, identity,
         [](ServerConnection& c) { return Single(c, "SELECT IDENT_CURRENT('I')"); }},
        {"identity of a new row", false, identity,
         [](ServerConnection& c) {
             Execute(c, "INSERT INTO I (N) VALUES ('c')");
             const std::string id = Single(c, "SELECT ID FROM I WHERE N = 'c'");
             return id + " " + Single(c, "SELECT @@IDENTITY");
         }},
        {"IDENTITY_INSERT", false, identity,
         [](ServerConnection& c) {
             const std::string refused = Refusal(c, "SET IDENTITY_INSERT J ON");
             Execute(c, "SET IDENTITY_INSERT I ON");
             Execute(c, "INSERT INTO I (ID, N) VALUES (10, 'x')");
             Execute(c, "SET IDENTITY_INSERT I OFF");
             Execute(c, "INSERT INTO I (N) VALUES ('y')");
             return refused + " " + Single(c, "SELECT ID FROM I WHERE N = 'y'");
         }},
        {"staged statements", false, staged,
         [](ServerConnection& c) {
             std::vector<SqlValue> values{SqlValue::Int(53), SqlValue::Text("UPDATE")};
             // The procedure answers a failure with its number, its reason as a message.
             if (c.CallProcedure(c.FindProcedure("qel_dml_exec"), values) != 0) {
                 const std::vector<ServerError> messages = c.TakeProcedureMessages();
                 throw messages.empty() ? ServerError(ErrorKind::Other, "no message")
                                        : messages.back();
             }
             const std::string name = Single(c, "SELECT N FROM I WHERE ID = 1");
             return name + " " +
                    Single(c, "SELECT COUNT(*) FROM DML_LOG");
         }},
        {"NEXTVAL and CURRVAL", true, sequence,
         [](ServerConnection& c) {
             const std::string before = Refusal(c, "SELECT S.CURRVAL FROM DUAL");
             const std::string next = Single(c, "SELECT S.NEXTVAL FROM DUAL");
             return before + " " + next + " " + Single(c, "SELECT S.CURRVAL FROM DUAL");
         }},
        {"CREATE and DROP SEQUENCE", true, sequence,
         [](ServerConnection& c) {
             const std::string taken = Refusal(c, "CREATE SEQUENCE T");
             Execute(c, "DROP SEQUENCE S");
             const std::string dropped = Refusal(c, "SELECT S.NEXTVAL FROM DUAL");
             Execute(c, "CREATE SEQUENCE S START WITH 1");
             return taken + " " + dropped + " " + Single(c, "SELECT S.NEXTVAL FROM DUAL");
         }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        MakeTemplate(c);
        std::optional<ServerError> error;
        const std::string clean = RunOnCopy(c, 0, error);
        ASSERT_FALSE(error) << error->what();
        bool ranClean = false;
        for (int n = 1; n <= 2000 && !ranClean; ++n) {
            error.reset();
            const std::string answer = RunOnCopy(c, n, error);
            ranClean = !m_disk.Fired();
            if (error ? !IsDiskFailure(*error) : answer != clean) {
                ADD_FAILURE() << "read " << n << " failing: "
                              << (error ? std::string(error->what()) : answer)
                              << "; a clean run: " << clean;
                break;
            }
            if (ranClean)
                SUCCEED() << n - 1 << " reads";
        }
        EXPECT_TRUE(ranClean || HasFailure());
    }
}

} // namespace
