// "___OpenArchiv" and "___CloseArchiv" with the scripted client and no database: what each sends
// (the configuration name as given and the context's record, the context's view), the client's
// result passed back, and -1 without a client.
#include "script/vtl_db_wd.h"
#include "session/vantrel_user.h"
#include "support/record_double.h"
#include "support/scripted_client.h"
#include "support/temp_dir.h"
#include "support/view_double.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::Reply;
using testsupport::ScriptedClient;

// Calls the open and close built-ins by name on a session whose client is scripted, and compares
// the one recorded client call with a table row. The fixture makes session and client together,
// ties m_context to that session and sets the variable WHO, so an argument holding $(WHO) shows
// whether the name is substituted on its way. The table test runs its rows over one shared client
// and therefore clears the recorded calls at the start of each turn. The second test leaves the
// fixture's session aside and makes one that has no client.
class ArchiveFuncsTest : public testing::Test {
protected:
    void SetUp() override {
        m_session = testsupport::WithClient(m_client);
        m_context.setCU(m_session.p);
        m_session->GetEnvironment().put("WHO=Maier");
    }
    int Call(const char* name, const char* argument, VTL_DB_WD* context) {
        return m_session->CallInternalFunction(context, name, argument, nullptr);
    }

    CComPtr<ScriptedClient> m_client;
    CComPtr<CVANTRELUser> m_session;
    VTL_DB_WD m_context;
};

TEST_F(ArchiveFuncsTest, TheClientOpensAndClosesArchiveViews) {
    testsupport::RecordDouble record;
    testsupport::ViewDouble view;
    VTL_DB_WD withRecord(&m_context);
    withRecord.recordBuffer = &record;
    withRecord.view = &view;
    struct Case {
        const char* name;
        const char* argument;
        VTL_DB_WD* context;
        std::optional<HRESULT> answer; // the client's, none: S_OK
        int want;
        std::vector<std::string> sent;
        const void* object; // the record or view handed on
    };
    // A client result comes back as the plain int of its HRESULT: E_FAIL stays negative, and 5,
    // which is a success code, stays 5 instead of becoming 0.
    const Case kCases[] = {
        {"___OpenArchiv",
         "Archive $(WHO)",
         &withRecord,
         std::nullopt,
         0,
         {"Archive $(WHO)"},
         &record},
        {"___OpenArchiv", "A", &m_context, E_FAIL, static_cast<int>(E_FAIL), {"A"}, nullptr},
        {"___OpenArchiv", "A", nullptr, std::nullopt, 0, {"A"}, nullptr},
        {"___CloseArchiv", nullptr, &withRecord, std::nullopt, 0, {}, &view},
        {"___CloseArchiv", "ignored", &m_context, 5, 5, {}, nullptr},
        {"___CloseArchiv", nullptr, nullptr, std::nullopt, 0, {}, nullptr},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.name) + " " + (c.argument ? c.argument : "(null)"));
        m_client->ClearCalls();
        // c.name is a bare pointer, so one side is made a std::string; comparing two pointers
        // would compare addresses, not texts.
        const std::string method =
            c.name == std::string("___OpenArchiv") ? "OpenArchive" : "CloseArchive";
        // The row after the E_FAIL one scripts nothing for the same method and wants 0, so a
        // scripted reply must not outlast its turn.
        if (c.answer)
            m_client->Script(method, Reply(*c.answer));
        EXPECT_EQ(Call(c.name, c.argument, c.context), c.want);
        const auto calls = m_client->CallsOf(method);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].args, c.sent);
        // back() needs a list that is not empty, so a call without a record or view must still
        // have recorded a null object.
        EXPECT_EQ(calls[0].objects.back(), c.object);
    }
    // Both doubles live on this function's stack; they are taken out of the context before its
    // destructor runs.
    withRecord.recordBuffer = nullptr;
    withRecord.view = nullptr;
}

TEST_F(ArchiveFuncsTest, WithoutAClientBothAnswerMinusOne) {
    CComPtr<CVANTRELUser> alone = CVANTRELUser::Create();
    VTL_DB_WD context;
    context.setCU(alone.p);
    EXPECT_EQ(alone->CallInternalFunction(&context, "___OpenArchiv", "A", nullptr), -1);
    EXPECT_EQ(alone->CallInternalFunction(&context, "___CloseArchiv", nullptr, nullptr), -1);
    EXPECT_EQ(alone->CallInternalFunction(&context, "___OpenArchiv", nullptr, nullptr), -1)
        << "the argument is required";
}

} // namespace
