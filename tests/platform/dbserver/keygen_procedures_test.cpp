// The key-generation procedures tlvr_keygen_vinc and qel_create_key on both personalities: what
// they hand out, the statuses of requests they cannot serve, and no key twice when two processes
// draw at once.
#include "platform/dbserver/server_connection.h"
#include "platform/dbserver/statement_run.h"
#include "support/temp_dir.h"
#include "tools/database_setup.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace platform::dbserver;
using namespace tools;

class KeygenProcedureTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        DatabaseSetup setup;
        setup.folder = m_dir.file("inst");
        setup.oracle = GetParam();
        m_setup = CreateDatabase(setup);
        m_connection = Open();
        const char* text = GetParam() ? "VARCHAR2" : "varchar";
        Run(std::string("CREATE TABLE KG_DOC (IDENT ") + text + "(10), REV " + text + "(2), NAME " +
            text + "(8))");
        Run("CREATE VIEW V_KG AS SELECT IDENT, REV, NAME FROM KG_DOC");
    }

    std::unique_ptr<ServerConnection> Open() const {
        ConnectRequest request;
        request.provider = GetParam() ? "OraOLEDB.Oracle" : "SQLOLEDB";
        request.data_source = m_setup.database_file;
        request.login = m_setup.login;
        request.password = m_setup.password;
        return std::make_unique<ServerConnection>(request);
    }

    void Run(const std::string& text) { StatementRun(*m_connection, text, {}); }

    // One call; the status and the key in "status key" form.
    static std::string Call(ServerConnection& connection, const std::string& procedure,
                            const std::string& start, const std::string& view,
                            const std::string& spec, const std::string& fields,
                            const std::string& lengths) {
        std::vector<SqlValue> values = {SqlValue::Text(start), SqlValue::Text(view),
                                        SqlValue::Text(spec), SqlValue::Text(fields),
                                        SqlValue::Text(lengths)};
        SqlValue function_result;
        const int status =
            connection.CallProcedure(connection.FindProcedure(procedure), values, &function_result);
        if (!function_result.IsNull() && function_result.AsInt64() != status)
            ADD_FAILURE() << "the return value differs from the status";
        return std::to_string(status) + " " + values[0].AsText();
    }

    testsupport::TempDir m_dir;
    DatabaseSetupResult m_setup;
    std::unique_ptr<ServerConnection> m_connection;
};

constexpr const char* kCounter = "tlvr_keygen_vinc";
constexpr const char* kUnique = "qel_create_key";

TEST_P(KeygenProcedureTest, HandsOutKeysAndRefusesWhatItCannotServe) {
    Run("INSERT INTO KG_DOC (IDENT, REV, NAME) VALUES ('DOC-0003', 'A', 'ABC.DWG2')");
    Run("INSERT INTO KG_DOC (IDENT, REV, NAME) VALUES ('DOC-0001', 'B', 'LONGNAME')");
    struct Case {
        const char* procedure;
        const char* start;
        const char* spec;
        const char* fields;
        const char* lengths;
        const char* want; // status and key
    };
    const Case kCases[] = {
        // A counter counts up, passes over DOC-0001 and DOC-0003 of the view, and goes on from
        // the larger of the start value's counter and the last one handed out.
        {kCounter, "DOC-0000", "0:4:4:1", "IDENT", "10", "0 DOC-0002"},
        {kCounter, "DOC-0000", "0:4:4:1", "IDENT", "10", "0 DOC-0004"},
        {kCounter, "DOC-0000", "0:4:4:1", "IDENT", "10", "0 DOC-0005"},
        {kCounter, "DOC-0050", "0:4:4:10", "IDENT", "10", "0 DOC-0060"},
        {kCounter, "DOC-0000", "0:4:4:1", "ident", "10", "0 DOC-0061"},
        // Without zero fill leading blanks; other text around the counter counts apart.
        {kCounter, "DOC-    X", ":4:4:1", "IDENT", "10", "0 DOC-   1X"},
        {kCounter, "PL", "0:4:4:1", "IDENT", "10", "0 PL  0001"},
        // The counter no longer fits its length: 1 and the start value.
        {kCounter, "AB98", "0:2:2:1", "IDENT", "10", "0 AB99"},
        {kCounter, "AB98", "0:2:2:1", "IDENT", "10", "1 AB98"},
        // A second field narrows which rows count and keeps a counter of its own.
        {kCounter, "DOC-0000,A", "0:4:4:1", "IDENT,REV", "10,2", "0 DOC-0001"},
        {kCounter, "DOC-0000,B", "0:4:4:1", "IDENT,REV", "10,2", "0 DOC-0002"},
        {kCounter, "DOC-0000,B", "0:4:4:1", "IDENT,REV", "10,2", "0 DOC-0003"},
        // Names made unique: free as it is, then by the smallest free suffix, written over the
        // last characters when the field has no room; letters in either case.
        {kUnique, "ABC.DWG", "X", "NAME", "8", "0 ABC.DWG"},
        {kUnique, "ABC.DWG", "x", "NAME", "8", "0 ABC.DWG1"},
        {kUnique, "ABC.DWG", "X", "NAME", "8", "0 ABC.DWG3"},
        {kUnique, "LONGNAME", "X", "NAME", "8", "0 LONGNAM1"},
        {kUnique, "NEW,A", "X", "NAME,REV", "8,2", "0 NEW"},
        {kUnique, "NEW,B", "X", "NAME,REV", "8,2", "0 NEW"},
        {kUnique, "NEW,B", "X", "NAME,REV", "8,2", "0 NEW1"},
        // What cannot be served: the first start value as sent and a negative status.
        {kUnique, "ABC", "Q", "NAME", "8", "-1 ABC"},
        {kUnique, "ABC", "", "NAME", "8", "-1 ABC"},
        {kCounter, "DOC-0000", "X", "IDENT", "10", "-2 DOC-0000"},
        {kCounter, "DOC-0000", "0:4:4", "IDENT", "10", "-2 DOC-0000"},
        {kCounter, "DOC-0000", "0:4:x:1", "IDENT", "10", "-2 DOC-0000"},
        {kCounter, "DOC-0000", "0:4:0:1", "IDENT", "10", "-2 DOC-0000"},
        {kCounter, "DOC-0000", "0:4:99999999999999999999:1", "IDENT", "10", "-2 DOC-0000"},
        {kCounter, "DOC-00A0", "0:4:4:1", "IDENT", "10", "-2 DOC-00A0"},
        {kUnique, "ABC", "X", "NAME", "eight", "-2 ABC"},
        {kUnique, "ABC,A", "X", "NAME", "8", "-3 ABC"},
        {kUnique, "ABC", "X", "NAME,REV", "8,2", "-3 ABC"},
        {kUnique, "ABC", "X", "NAME", "8,2", "-3 ABC"},
        {kUnique, "ABC", "X", "NOSUCH", "8", "-5 ABC"},
        {kUnique, "ABC", "X", "NAME\" FROM KG_DOC --", "8", "-5 ABC"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.procedure) + "(" + c.start + ", " + c.spec + ", " + c.fields +
                     ")");
        EXPECT_EQ(Call(*m_connection, c.procedure, c.start, "V_KG", c.spec, c.fields, c.lengths),
                  c.want);
    }
    // The view as the folders name it, with its owner; an unknown view or owner is refused.
    const std::string owner = GetParam() ? m_setup.login : "dbo";
    EXPECT_EQ(Call(*m_connection, kUnique, "ABC.DWG", owner + ".V_KG", "X", "NAME", "8"),
              "0 ABC.DWG4");
    for (const std::string view : {"NOSUCH", "other.V_KG", ""}) {
        SCOPED_TRACE(view);
        EXPECT_EQ(Call(*m_connection, kUnique, "ABC", view, "X", "NAME", "8"), "-4 ABC");
    }
    // A key that was refused is not recorded: the next request still gets the first free one.
    EXPECT_EQ(Call(*m_connection, kUnique, "FRESH", "V_KG", "X", "NAME", "8"), "0 FRESH");
}

TEST_P(KeygenProcedureTest, NoSuffixFitsAFieldOfOneCharacter) {
    std::vector<std::string> keys;
    for (int i = 0; i < 11; ++i)
        keys.push_back(Call(*m_connection, kUnique, "A", "V_KG", "X", "REV", "1"));
    EXPECT_EQ(keys.front(), "0 A");
    EXPECT_EQ(keys[1], "0 1");
    EXPECT_EQ(keys[9], "0 9");
    EXPECT_EQ(keys.back(), "1 A");
}

TEST_P(KeygenProcedureTest, TwoProcessesDrawingAtOnceNeverGetTheSameKey) {
    constexpr int kProcesses = 2;
    constexpr int kKeys = 25;
    m_connection.reset(); // each process opens its own connection
    int pipes[kProcesses][2];
    pid_t children[kProcesses];
    for (int p = 0; p < kProcesses; ++p) {
        ASSERT_EQ(pipe(pipes[p]), 0);
        children[p] = fork();
        if (children[p] == 0) {
            int code = 0;
            try {
                const std::unique_ptr<ServerConnection> connection = Open();
                for (int k = 0; k < kKeys; ++k) {
                    for (const char* procedure : {kCounter, kUnique}) {
                        const std::string key =
                            Call(*connection, procedure, procedure == kCounter ? "K-0000" : "K",
                                 "V_KG", procedure == kCounter ? "0:2:4:1" : "X", "IDENT", "10") +
                            "\n";
                        if (write(pipes[p][1], key.data(), key.size()) !=
                            static_cast<ssize_t>(key.size()))
                            code = 2;
                    }
                }
            } catch (...) {
                code = 1;
            }
            _exit(code);
        }
        close(pipes[p][1]);
    }
    std::set<std::string> all;
    size_t count = 0;
    for (int p = 0; p < kProcesses; ++p) {
        std::string text;
        char buffer[512];
        ssize_t got;
        while ((got = read(pipes[p][0], buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<size_t>(got));
        close(pipes[p][0]);
        int status = 0;
        waitpid(children[p], &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "process " << p;
        for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
             start = end + 1) {
            const std::string key = text.substr(start, end - start);
            EXPECT_EQ(key.substr(0, 2), "0 ") << key;
            all.insert(key);
            ++count;
        }
    }
    EXPECT_EQ(count, static_cast<size_t>(2 * kProcesses * kKeys));
    EXPECT_EQ(all.size(), count) << "a key was handed out twice";
    EXPECT_EQ(all.count("0 K-0050"), 1u);
}

INSTANTIATE_TEST_SUITE_P(Personalities, KeygenProcedureTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Oracle" : "MSSql";
                         });

} // namespace
