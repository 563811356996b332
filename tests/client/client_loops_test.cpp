// The console client's "call" with the loops and named selections, run as a program against a
// fresh demo database: a shell line that collects the event log's rows in a named selection and
// writes one line per row, the tokens of a text, and the break that the console does not offer.
#include "client_program.h"

#include "platform/ado/connection.h"
#include "platform/ado/recordset.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_variant.h"
#include "support/log_lines.h"
#include "support/temp_dir.h"
#include "tools/server_connection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using clienttest::ClientRun;
using clienttest::Describe;

class ClientLoopsTest : public clienttest::DemoDatabaseTest {
protected:
    // The messages of the error log's script lines (99999), in order.
    std::vector<std::string> ScriptLines() {
        const std::filesystem::path here = std::filesystem::current_path();
        std::filesystem::current_path(m_dir);
        std::vector<std::string> lines = testsupport::LogMessages(99999);
        std::filesystem::current_path(here);
        return lines;
    }
    long LogRows() {
        _ConnectionPtr connection = tools::OpenServerConnection(m_made);
        _RecordsetPtr rows =
            connection->Execute(CComBSTR(u"SELECT COUNT(*) FROM VTL_LOG"), nullptr, adCmdText);
        CComVariant count = rows->GetFields()->GetItem(CComVariant(0L))->GetValue();
        EXPECT_EQ(count.ChangeType(VT_I4), S_OK);
        return count.lVal;
    }
};

TEST_F(ClientLoopsTest, AShellLineEnumeratesTheLogRowsItCollected) {
    ASSERT_EQ(AsDemo({"login"}).status, 0);
    const ClientRun run = AsDemo({"call", "___ShellnoSubst",
                                  "___ForTable(db=VTL_LOG ___Selection Crea S); "
                                  "___ForAllRela(db=VTL_LOG \"1=1\" ___Selection Add S); "
                                  "___Selection(Enum S ___ErrLog enumerated)"});
    EXPECT_EQ(run.status, 0) << Describe(run);
    EXPECT_EQ(run.out, "___ShellnoSubst -> 0\nErrorlevel=0\n") << Describe(run);
    // One line per row the session saw: every row but its own logout's.
    const long rows = LogRows();
    ASSERT_GE(rows, 3);
    const std::vector<std::string> lines = ScriptLines();
    ASSERT_EQ(lines.size(), static_cast<size_t>(rows - 1));
    for (const std::string& line : lines)
        EXPECT_NE(line.find(":VTL_LOG) enumerated"), std::string::npos) << line;
}

TEST_F(ClientLoopsTest, EnumTokenWritesOneLinePerToken) {
    const ClientRun run = AsDemo({"call", "___EnumToken", "a,b ___ErrLog"});
    EXPECT_EQ(run.status, 0) << Describe(run);
    EXPECT_EQ(run.out, "___EnumToken -> 0\nErrorlevel=0\n") << Describe(run);
    const std::vector<std::string> lines = ScriptLines();
    ASSERT_EQ(lines.size(), 3u);
    const char* tokens[] = {"a", ",", "b"};
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].substr(lines[i].find(':')), std::string(":) ") + tokens[i]);
}

TEST_F(ClientLoopsTest, TheConsoleAnswersTheBreakWithNothing) {
    const ClientRun run = AsDemo({"call", "___Break_Enum"});
    EXPECT_EQ(run.status, 0) << Describe(run);
    EXPECT_EQ(run.out, "___Break_Enum -> 0\nErrorlevel=0\n") << Describe(run);
    EXPECT_NE(run.err.find("[client] command ShowBreakEnumDialog"), std::string::npos)
        << Describe(run);
}

} // namespace
