// "___OpenGUIViewWindow" with the scripted client: the view name and the modal word, and when the
// client is not asked.
#include "functions/framework/framework_support.h"
#include "script/vtl_db_wd.h"
#include "session/vantrel_user.h"
#include "support/folder_double.h"
#include "support/record_double.h"
#include "support/scripted_client.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using frameworktest::LogMessages;
using testsupport::ScriptedClient;

// The context is declared last and so destroyed first, before the record, folder and session whose
// pointers it was given.
class OpenGuiViewTest : public testing::Test {
protected:
    void SetUp() override {
        m_session = testsupport::WithClient(m_client);
        // "$(VIEW)" expands to this value; its blank lets the quoted cases show that a view name
        // of two words stays whole.
        m_session->GetEnvironment().put("VIEW=Drawing view");
        m_context.setCU(m_session.p);
        m_context.setIRecordBuffer(&m_record);
    }
    // Drops the error log and the recorded calls first, so what a test reads afterwards belongs to
    // this one call.
    int Call(VTL_DB_WD* context, const char* argument) {
        std::remove("errlog.err");
        m_client->ClearCalls();
        return m_session->CallInternalFunction(context, "___OpenGUIViewWindow", argument, nullptr);
    }

    CComPtr<ScriptedClient> m_client;
    CComPtr<CVANTRELUser> m_session;
    testsupport::FolderDouble m_folder{"DOCS", "QEL.DOC"};
    testsupport::RecordDouble m_record{m_folder, "DWG", "QEL.DOC"};
    VTL_DB_WD m_context;
};

TEST_F(OpenGuiViewTest, TheClientEditsTheRecordInTheView) {
    struct Case {
        const char* argument;
        const char* view;
        const char* modal; // as the scripted client records the flag
    };
    // The modal word counts in any case but only as a whole word: "-modalx PartView" takes
    // "-modalx" as the view and ignores the rest, just as "more" is ignored after "-Modal
    // PartView".
    const Case kCases[] = {
        {"PartView", "PartView", "0"},
        {"-modal PartView", "PartView", "-1"},
        {"-Modal PartView more", "PartView", "-1"},
        {"-modalx PartView", "-modalx", "0"},
        {"\"$(VIEW)\"", "Drawing view", "0"},
        {"-MODAL \"$(VIEW)\"", "Drawing view", "-1"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(Call(&m_context, c.argument), S_OK) << c.argument;
        const std::vector<ScriptedClient::Call> calls = m_client->CallsOf("EditRecord");
        ASSERT_EQ(calls.size(), 1u) << c.argument;
        EXPECT_EQ(calls[0].args,
                  (std::vector<std::string>{m_session->GetProductInfo(0), c.view, c.modal}))
            << c.argument;
        // Compared by address: the client has to get the context's own record, not a copy of it.
        EXPECT_EQ(calls[0].objects[0], static_cast<const void*>(&m_record));
    }
    m_client->Script("EditRecord", testsupport::Reply(E_FAIL));
    EXPECT_EQ(Call(&m_context, "PartView"), static_cast<int>(E_FAIL)) << "the client's answer";
}

TEST_F(OpenGuiViewTest, NoViewNoRecordNoClient) {
    VTL_DB_WD withoutRecord;
    // Stands for a context pointer that is not null but points at memory which is no VTL_DB_WD;
    // the call has to notice that and answer -1.
    char untagged[] = "no context";
    struct Case {
        VTL_DB_WD* context;
        const char* argument;
        bool logged; // the 3890 line
    };
    // Only a modal word with no view after it is logged; a blank argument, one that expands to
    // nothing and a context without a record end the call silently.
    const Case kCases[] = {
        {&m_context, "-modal", true},
        {&m_context, "-modal \"\"", true},
        {&m_context, "   ", false},
        {&m_context, "$(UNSET_VIEW)", false},
        {&withoutRecord, "PartView", false},
        {nullptr, "PartView", false},
        {reinterpret_cast<VTL_DB_WD*>(untagged), "PartView", false},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(Call(c.context, c.argument), -1) << c.argument;
        // Looks at the calls of every method, not just "EditRecord".
        EXPECT_TRUE(m_client->Calls().empty()) << c.argument;
        const std::vector<std::string> lines = LogMessages(3890);
        if (c.logged)
            EXPECT_EQ(lines,
                      std::vector<std::string>{"Error: ___OpenGUIViewWindow(" +
                                               std::string(c.argument) + "): GUIViewName empty!"});
        else
            EXPECT_TRUE(lines.empty()) << c.argument;
    }
    // This session is created without a scripted client, though record and view name are both
    // given.
    const CComPtr<CVANTRELUser> alone = CVANTRELUser::Create();
    VTL_DB_WD context;
    context.setIRecordBuffer(&m_record);
    EXPECT_EQ(alone->CallInternalFunction(&context, "___OpenGUIViewWindow", "PartView", nullptr),
              -1);
}

} // namespace
