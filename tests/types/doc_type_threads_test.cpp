// The guards of the "#(DTY...)" forms belong to the thread: two sessions evaluating the same
// nested forms on two threads at once never take each other's evaluation for a recursion.
#include "support/log_lines.h"
#include "types/module_config_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

using modconfig::kDocumentTypes;
using modconfig::kDocumentTypesStructure;

class DocTypeFormsThreads : public modconfig::ModuleConfigTest {
protected:
    // The type DT_NEST, whose symbol Outer holds the DTY form of Inner, and DTYID forms of it.
    static void AddNestingType(CVANTRELUser& session) {
        ASSERT_TRUE(modconfig::SetAttributes(session, std::string(kDocumentTypes) + "/DT_NEST",
                                             {{"Outer", "<#(DTY:Inner)>"},
                                              {"Inner", "#(DTY:Leaf)#(DTYID DT_NEST:Leaf)"},
                                              {"Leaf", "x"}}));
        ASSERT_TRUE(modconfig::SetAttributes(
            session, std::string(kDocumentTypesStructure) + "/Nest", {{"1", "DT_NEST"}}));
        delete session.GetObjectModel();
        new CObjectModel(&session); // the session owns it
    }
};

TEST_F(DocTypeFormsThreads, TwoSessionsEvaluateTheSameFormsAtOnce) {
    CComPtr<CVANTRELUser> other = LoggedIn();
    ASSERT_NE(other.p, nullptr);
    AddNestingType(*m_session);
    AddNestingType(*other);

    constexpr int kRounds = 300;
    std::atomic<int> wrong{0};
    const auto evaluate = [&wrong](CVANTRELUser* session) {
        Context on(session, "DOCS", "QEL.DOC", "DT_NEST");
        CDTY_VTL* dty = session->GetObjectModel()->GetDty();
        for (int i = 0; i < kRounds; ++i) {
            int consumed = 0;
            if (dty->Substitute(&on.context, "(DTY:Outer)", &consumed).value_or("") != "<xx>")
                ++wrong;
        }
    };
    std::thread first(evaluate, m_session.p);
    std::thread second(evaluate, other.p);
    first.join();
    second.join();

    EXPECT_EQ(wrong.load(), 0);
    EXPECT_TRUE(testsupport::LogMessages(4717).empty()) << testsupport::LogMessages(4717).front();
}

} // namespace
