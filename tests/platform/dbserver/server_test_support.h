#pragma once
// The fixture of the database server's tests: a new database "SALES" in the folder of server
// "srv" below a temporary directory, connections to it as its login "owner", an Oracle database
// beside it on request, and helpers that run a statement text for its first value or for the
// server's error.

#include "platform/dbserver/server_connection.h"
#include "platform/dbserver/server_database.h"
#include "platform/dbserver/server_error.h"
#include "platform/dbserver/statement_run.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <sqlite3.h>
#include <string>

namespace servertest {

using namespace platform::dbserver;

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(m_dir.path() / "srv");
        CreateServerDatabase(m_dir.file("srv/SALES.db"), "owner", "Secret-1");
    }

    ConnectRequest Request(const std::string& login = "owner",
                           const std::string& password = "Secret-1") const {
        ConnectRequest request;
        request.provider = "SQLOLEDB";
        request.data_source = m_dir.file("srv");
        request.catalog = "SALES";
        request.login = login;
        request.password = password;
        return request;
    }

    std::unique_ptr<ServerConnection> Open() const {
        return std::make_unique<ServerConnection>(Request());
    }

    // The request that connects to the Oracle database "ORA.db" of the temporary directory as
    // its login "sales"; the database is made at the first call.
    ConnectRequest OracleRequest() const {
        ConnectRequest oracle;
        oracle.provider = "OraOLEDB.Oracle";
        oracle.data_source = m_dir.file("ORA.db");
        oracle.login = "sales";
        oracle.password = "Secret-1";
        if (!std::filesystem::exists(oracle.data_source))
            CreateServerDatabase(oracle.data_source, oracle.login, oracle.password, "oracle");
        return oracle;
    }

    static ServerError FailureOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const ServerError& error) {
            return error;
        }
        ADD_FAILURE() << "no error";
        return ServerError(ErrorKind::Other, "none", -1);
    }

    // A column of the statement's row as text, "(null)" for NULL.
    static std::string ColumnText(sqlite3_stmt* statement, int column) {
        const unsigned char* value = sqlite3_column_text(statement, column);
        return value ? std::string(reinterpret_cast<const char*>(value),
                                   static_cast<size_t>(sqlite3_column_bytes(statement, column)))
                     : "(null)";
    }

    // The first column of the first row as text: "(no row)" and "(null)" for none.
    static std::string Single(ServerConnection& connection, const std::string& text) {
        StatementRun run(connection, text, {});
        return run.has_row() ? ColumnText(run.statement(), 0) : "(no row)";
    }

    // Every row of the query, its columns joined by between, the rows by separator; "(null)" for
    // a NULL.
    static std::string Joined(ServerConnection& connection, const std::string& text,
                              const std::string& separator = ",",
                              const std::string& between = "=") {
        std::string rows;
        bool first = true;
        for (StatementRun run(connection, text, {}); run.has_row(); run.Next()) {
            rows += first ? "" : separator;
            first = false;
            for (int i = 0; i < sqlite3_column_count(run.statement()); ++i)
                rows += (i ? between : "") + ColumnText(run.statement(), i);
        }
        return rows;
    }

    static void Run(ServerConnection& connection, const std::string& text) {
        StatementRun(connection, text, {});
    }

    testsupport::TempDir m_dir;
};

} // namespace servertest
