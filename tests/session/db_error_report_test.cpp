/*
 * Drives the session's error reports for failed database work and checks the three places they can
 * reach: entries in dw_error.err, a message box at the scripted client, and text for a debugger. A
 * test chooses the places with a bit mask in the session's environment, raises an error, reports
 * it, then counts log entries by error code and reads the recorded boxes. The errors come from a
 * statement that really fails at the provider, or from error information built by hand. The log
 * file is shared by the reports of a test, so a code used twice adds up unless the file is removed
 * between.
 */
#include "session/vantrel_user.h"

#include "platform/ado/connection.h"
#include "platform/ado/recordset.h"
#include "platform/com/error_info.h"
#include "platform/com/error_records.h"
#include "support/database_fixture.h"
#include "support/scripted_client.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using testsupport::ReadFile;
using testsupport::ScriptedClient;

constexpr int kCode = 2400;
constexpr const char* kHead = "Ein Datenbankfehler ist aufgetreten !";

// The tag holds the code between a leading zero and a closing parenthesis, so 2400 is sought as
// "(02400)" and a longer code that begins with the same digits does not count.
int Entries(int code) {
    const std::string log = ReadFile("dw_error.err");
    const std::string tag = "(0" + std::to_string(code) + ")";
    int count = 0;
    for (size_t at = log.find(tag); at != std::string::npos; at = log.find(tag, at + 1))
        ++count;
    return count;
}

// A session with a scripted client; _DB_ERR_OUTPUT_ as given (null: unset).
class DBErrorReportTest : public testing::Test {
protected:
    void SetUp() override { m_session->SetUserInteraction(m_client); }
    // Null leaves the environment as it is and cannot undo an earlier value, so a case for the
    // unset variable has to run before the others.
    void SetOutput(const char* value) {
        if (value)
            m_session->GetEnvironment().put((std::string("_DB_ERR_OUTPUT_=") + value).c_str());
    }

    // Declared before the session, so that the session's pointer is released first and the client
    // outlives it.
    CComPtr<ScriptedClient> m_client = ScriptedClient::Create();
    CComPtr<CVANTRELUser> m_session = CVANTRELUser::Create();
};

// A real provider error: a statement on a table that does not exist.
class ProviderErrorTest : public DBErrorReportTest {
protected:
    void SetUp() override {
        DBErrorReportTest::SetUp();
        ASSERT_TRUE(SUCCEEDED(m_connection.CreateInstance("ADODB.Connection")));
        m_connection->Open(CComBSTR(m_database.ConnectString()), nullptr, nullptr, -1);
    }
    // Runs the failing statement and reports its error; the report's result.
    HRESULT FailAndReport() {
        try {
            m_connection->Execute(CComBSTR(std::string_view("SELECT * FROM NO_SUCH_TABLE")),
                                  nullptr, adCmdText);
        } catch (const _com_error& e) {
            // Kept because the tests build the expected "Error:" line from the provider's own
            // result.
            m_error = e.Error();
            return m_session->ReportComError(e, kCode);
        }
        // A fatal assertion cannot stand in a function that returns a value, so the missing error
        // is recorded and the function goes on.
        ADD_FAILURE() << "the statement did not fail";
        return S_OK;
    }

    // Declared before the connection, which is therefore released before the database goes.
    testsupport::TestDatabase m_database;
    _ConnectionPtr m_connection;
    HRESULT m_error = S_OK;
};

TEST_F(ProviderErrorTest, EachBitOfTheOutputMask) {
    struct Case {
        const char* output;
        int entries;
        bool shown;
        bool debugger;
    };
    // Bit 1 writes a log entry, bit 2 shows the box and logs its text too, bit 4 goes to the
    // debugger. So "2" gives one entry, "3" gives two and "4" none; unset acts like "1".
    const Case kCases[] = {
        {nullptr, 1, false, false}, {"0", 0, false, false}, {"1", 1, false, false},
        {"2", 1, true, false},      {"3", 2, true, false},  {"4", 0, false, true},
        {"7", 2, true, true},
    };
    setenv("VANTREL_DEBUG_OUTPUT", "1", 1);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.output ? c.output : "(unset)");
        // All cases report under the same code, so entries left by the case before would spoil the
        // count.
        std::filesystem::remove("dw_error.err");
        m_client->ClearCalls();
        SetOutput(c.output);
        testing::internal::CaptureStderr();
        FailAndReport();
        const std::string debugger = testing::internal::GetCapturedStderr();

        EXPECT_EQ(Entries(kCode), c.entries);
        char code[32];
        // The inner cast keeps the value at 32 bits. A negative result widened directly to a
        // 64-bit unsigned long would print sixteen digits instead of eight.
        std::snprintf(code, sizeof code, "Error:%08lx.\n",
                      static_cast<unsigned long>(static_cast<ULONG>(m_error)));
        const std::string log = ReadFile("dw_error.err");
        if (c.entries > 0) {
            EXPECT_NE(log.find(code), std::string::npos) << log;
            EXPECT_NE(log.find("NO_SUCH_TABLE"), std::string::npos) << log;
        }
        const auto boxes = m_client->CallsOf("MessageBox");
        ASSERT_EQ(boxes.size(), c.shown ? 1u : 0u);
        if (c.shown) {
            const std::string& message = boxes[0].args[0];
            EXPECT_EQ(message.rfind(std::string(kHead) + "\n\n" + code, 0), 0u) << message;
            EXPECT_NE(message.find("\nDescription:"), std::string::npos);
            EXPECT_EQ(boxes[0].args[1], m_session->GetProductInfo(0));
            // The client records its arguments as text, so the flags are compared as the decimal
            // "8208".
            EXPECT_EQ(boxes[0].args[2], std::to_string(0x2010));
            EXPECT_NE(log.find(message), std::string::npos) << "the same text in the log";
        }
        EXPECT_EQ(debugger.find(code) != std::string::npos, c.debugger) << debugger;
    }
    unsetenv("VANTREL_DEBUG_OUTPUT");
}

TEST_F(ProviderErrorTest, FailingResultReportedFromTheThreadsErrorInfo) {
    _Recordset* records = nullptr;
    // The raw call returns the failure instead of throwing, so the error information stays with
    // the thread for ReportErrorInfo to fetch.
    const HRESULT hr = m_connection->raw_Execute(
        CComBSTR(std::string_view("SELECT * FROM NO_SUCH_TABLE")), nullptr, adCmdText, &records);
    ASSERT_TRUE(FAILED(hr));
    SetOutput("3");
    m_session->ReportErrorInfo(2001);
    EXPECT_EQ(Entries(2001), 3) << "the message, the description and the source";
    const auto boxes = m_client->CallsOf("MessageBox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].args[0].rfind(std::string(kHead) + "\n\nErrorMessage: ", 0), 0u);
    EXPECT_NE(boxes[0].args[0].find("NO_SUCH_TABLE"), std::string::npos);

    // The error information was taken: a second report finds none.
    m_session->ReportErrorInfo(2002);
    EXPECT_EQ(Entries(2002), 0);
}

// Sets the thread's error information to records with the descriptions.
void SetRecords(const std::vector<std::u16string>& descriptions) {
    CComPtr<IErrorRecords> records;
    ASSERT_EQ(platform::com::CreateErrorRecords(&records), S_OK);
    for (const std::u16string& description : descriptions) {
        // Every record carries E_FAIL, whatever error the caller later hands to ReportComError.
        ERRORINFO basic{E_FAIL, 0, CLSID_NULL, IID_NULL, 0};
        records->AddErrorRecord(&basic, description.c_str(), u"Provider", nullptr, 0);
    }
    CComPtr<IErrorInfo> info;
    ASSERT_EQ(records.QueryInterface(&info), S_OK);
    SetErrorInfo(0, info);
}

TEST_F(DBErrorReportTest, OneReportPerRecordAndTheUnknownErrorRule) {
    SetRecords({u"first", u"second 100% %s %n", u"third"});
    EXPECT_EQ(m_session->ReportComError(_com_error(E_FAIL), kCode), E_FAIL);
    EXPECT_EQ(Entries(kCode), 3);
    EXPECT_NE(ReadFile("dw_error.err").find("Description:second 100% %s %n.\n"), std::string::npos)
        << "texts from the database are data, not formats";

    struct Case {
        std::u16string description;
        HRESULT error;
        HRESULT want;
    };
    // E_FAIL comes back only for a description that says something. An empty one, or one with both
    // "unknown" and "error" in any order and letter case, gives S_OK, and so does an error other
    // than E_FAIL.
    const Case kCases[] = {
        {u"Unknown ERROR occurred", E_FAIL, S_OK},  {u"an error of unknown cause", E_FAIL, S_OK},
        {u"constraint failed", E_FAIL, E_FAIL},     {u"", E_FAIL, S_OK},
        {u"constraint failed", E_INVALIDARG, S_OK},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.description.begin(), c.description.end()));
        SetRecords({c.description});
        EXPECT_EQ(m_session->ReportComError(_com_error(c.error), kCode), c.want);
    }

    SetRecords({});
    std::filesystem::remove("dw_error.err");
    EXPECT_EQ(m_session->ReportComError(_com_error(E_FAIL), kCode), S_OK);
    EXPECT_EQ(Entries(kCode), 0) << "no records, nothing reported";
}

TEST_F(DBErrorReportTest, WithoutRecordsTheErrorItselfIsReported) {
    const CComPtr<IErrorInfo> info =
        platform::com::ErrorInfoOf(u"lost connection", u"ADODB.Connection");
    ASSERT_NE(info, nullptr);
    SetOutput("2");
    // The true makes the error take its own reference; otherwise it would release the one that the
    // smart pointer holds.
    EXPECT_EQ(m_session->ReportComError(_com_error(E_FAIL, info, true), kCode), S_OK);
    const auto boxes = m_client->CallsOf("MessageBox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].args[0], std::string(kHead) +
                                    "\n\nError:80004005.\nErrorMessage:Unspecified error.\n"
                                    "Source:ADODB.Connection.\nDescription:lost connection.\n");
}

} // namespace
