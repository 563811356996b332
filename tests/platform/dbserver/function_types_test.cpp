// Every function a personality registers for its statements has its result type in the table
// of function types, so that the comparisons and arithmetic over its result take the server's
// type.
#include "server_test_support.h"

#include "platform/dbserver/expression_types.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using namespace servertest;

class FunctionTypesTest : public ServerTest {
protected:
    // The names of the functions of the connection.
    static std::set<std::string> Functions(sqlite3* db) {
        std::set<std::string> names;
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(
            sqlite3_prepare_v2(db, "SELECT name FROM pragma_function_list", -1, &stmt, nullptr),
            SQLITE_OK);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            names.insert(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        return names;
    }

    // The names of the functions the connection's personality registered beside the engine's
    // own, but for its internal ones (vtl_...) and the function behind @@SPID.
    static std::set<std::string> Registered(ServerConnection& connection) {
        sqlite3* plain = nullptr;
        EXPECT_EQ(sqlite3_open(":memory:", &plain), SQLITE_OK);
        const std::set<std::string> engine = Functions(plain);
        sqlite3_close(plain);
        std::set<std::string> names;
        for (const std::string& name : Functions(connection.handle())) {
            if (!engine.count(name) && !name.starts_with("vtl_") && name != "spid")
                names.insert(name);
        }
        return names;
    }
};

TEST_F(FunctionTypesTest, EveryRegisteredFunctionHasItsResultType) {
    for (const bool is_oracle : {false, true}) {
        ServerConnection connection(is_oracle ? OracleRequest() : Request());
        const std::set<std::string> names = Registered(connection);
        EXPECT_GT(names.size(), 5u); // the listing sees them
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            EXPECT_NE(
                FunctionResultOf(is_oracle ? NumberDialect::Oracle : NumberDialect::MSSql, name),
                nullptr);
        }
    }
}

} // namespace
