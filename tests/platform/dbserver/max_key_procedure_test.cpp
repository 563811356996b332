// The stored function tlvr_get_maxkey on both personalities: the highest value among the rows
// that share the start value's first characters, compared by the part after them; an empty text
// (Oracle: NULL) without a matching row; the server's errors for names the catalogue does not
// know and for calls with more values than it takes.
#include "platform/dbserver/server_connection.h"
#include "platform/dbserver/server_error.h"
#include "platform/dbserver/statement_run.h"
#include "support/temp_dir.h"
#include "tools/database_setup.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace platform::dbserver;
using namespace tools;

class MaxKeyProcedureTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        DatabaseSetup setup;
        setup.folder = m_dir.file("inst");
        setup.oracle = GetParam();
        m_setup = CreateDatabase(setup);
        ConnectRequest request;
        request.provider = GetParam() ? "OraOLEDB.Oracle" : "SQLOLEDB";
        request.data_source = m_setup.database_file;
        request.login = m_setup.login;
        request.password = m_setup.password;
        m_connection = std::make_unique<ServerConnection>(request);
        const char* text = GetParam() ? "VARCHAR2" : "varchar";
        Run(std::string("CREATE TABLE MK_DOC (IDENT ") + text + "(10), NAME " + text + "(10))");
        Run("CREATE VIEW V_MK AS SELECT IDENT, NAME FROM MK_DOC");
        for (const char* ident : {"AB001", "AB010", "AB002", "AC009", "ab999", "X'1"})
            Run(std::string("INSERT INTO MK_DOC (IDENT) VALUES ('") +
                (std::string(ident) == "X'1" ? "X''1" : ident) + "')");
    }
    void Run(const std::string& text) { StatementRun(*m_connection, text, {}); }

    // The function's answer ("(null)" for NULL), or the server's native error number.
    std::string Call(const std::vector<SqlValue>& given) {
        std::vector<SqlValue> values = given;
        SqlValue result;
        try {
            m_connection->CallProcedure(m_connection->FindProcedure("tlvr_get_maxkey"), values,
                                        &result);
        } catch (const ServerError& error) {
            return "error " + std::to_string(error.native());
        }
        return result.IsNull() ? "(null)" : result.AsText();
    }
    std::string Call(const char* start, const char* view, const char* field, std::int64_t offset,
                     std::int64_t length) {
        return Call({SqlValue::Text(start), SqlValue::Text(view), SqlValue::Text(field),
                     SqlValue::Int(offset), SqlValue::Int(length)});
    }

    testsupport::TempDir m_dir;
    DatabaseSetupResult m_setup;
    std::unique_ptr<ServerConnection> m_connection;
};

INSTANTIATE_TEST_SUITE_P(Personalities, MaxKeyProcedureTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Oracle" : "MSSql";
                         });

TEST_P(MaxKeyProcedureTest, TheHighestValueOfTheRowsThatShareTheStart) {
    const bool oracle = GetParam();
    struct Case {
        const char* start;
        const char* view;
        const char* field;
        std::int64_t offset;
        std::int64_t length;
        const char* want;
    };
    const Case kCases[] = {
        // Offset 0: every row, by the whole value (characters by their codes).
        {"", "V_MK", "IDENT", 0, 10, "ab999"},
        {"AB        ", "v_mk", "ident", 0, 10, "ab999"},
        // The rows of the same first characters, by the part after them.
        {"AB        ", "V_MK", "IDENT", 2, 8, "AB010"},
        {"AB        ", "MK_DOC", "IDENT", 2, 1, "AB010"},
        {"AB0", "V_MK", "IDENT", 2, 0, "AB010"},
        {"A?", "V_MK", "IDENT", 1, 9, "AC009"},
        {"X'", "V_MK", "IDENT", 2, 8, "X'1"},
        // No row of that start: an empty text, NULL on Oracle.
        {"ZZ", "V_MK", "IDENT", 2, 8, oracle ? "(null)" : ""},
        {"AB", "V_MK", "NAME", 0, 10, oracle ? "(null)" : ""},
        // Names the catalogue does not know.
        {"AB", "NO_SUCH_VIEW", "IDENT", 0, 10, oracle ? "error 942" : "error 208"},
        {"AB", "V_MK", "NO_SUCH_FIELD", 0, 10, oracle ? "error 904" : "error 207"},
        {"AB", "V_MK", "IDENT\" FROM MK_DOC --", 0, 10, oracle ? "error 904" : "error 207"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(Call(c.start, c.view, c.field, c.offset, c.length), c.want)
            << c.start << " " << c.view << "." << c.field << " " << c.offset << " " << c.length;
    // A start value split at its comma gives one value too many: the call is refused.
    const std::string refused =
        Call({SqlValue::Text("A"), SqlValue::Text("B"), SqlValue::Text("V_MK"),
              SqlValue::Text("IDENT"), SqlValue::Int(0), SqlValue::Int(10)});
    EXPECT_EQ(refused.rfind("error ", 0), 0u) << refused;
}

} // namespace

namespace {

// Keys of several ranges: a number field's values are compared as numbers, so the key of the
// highest range is the highest whatever its digits begin with; a text field keeps its order by
// characters.
TEST_P(MaxKeyProcedureTest, ANumberFieldIsComparedAsANumber) {
    const char* number = GetParam() ? "NUMBER(18,5)" : "numeric(18,5)";
    Run(std::string("CREATE TABLE MK_KEYS (QELKEY ") + number + ", CODE " +
        (GetParam() ? "VARCHAR2" : "varchar") + "(12))");
    Run("CREATE VIEW V_MK_KEYS AS SELECT QELKEY, CODE FROM MK_KEYS");
    for (const char* key : {"257", "10000001", "2150000001", "99"})
        Run(std::string("INSERT INTO MK_KEYS (QELKEY, CODE) VALUES (") + key + ", '" + key + "')");
    for (const char* view : {"MK_KEYS", "V_MK_KEYS"}) {
        EXPECT_EQ(Call("", view, "QELKEY", 0, 0), "2150000001") << view;
        EXPECT_EQ(Call("", view, "CODE", 0, 0), "99") << view;
    }
}

} // namespace
