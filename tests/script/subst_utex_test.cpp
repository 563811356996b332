// The text ids in the normal and the text-dictionary list: known ids replaced by the texts of a
// dictionary in the working directory, unknown ids and other forms left as written, and the
// text-dictionary list leaving every other call alone without a warning.
#include "script/subst_utex.h"

#include "session/vantrel_user.h"
#include "support/log_lines.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class TextIdCalls : public testing::Test {
protected:
    void SetUp() override {
        // The dictionary of the group JOBS lies in the working directory; PATH leads nowhere.
        setenv("PATH", "", 1);
        testsupport::WriteFile("jobs.tex", "500 Job started\n5 five\n");
        m_session = CVANTRELUser::Create();
    }

    CComPtr<CVANTRELUser> m_session;
};

TEST_F(TextIdCalls, KnownIdsAreReplacedInTheNormalList) {
    struct Case {
        const char* text;
        const char* want;
    };
    const Case kCases[] = {
        {"#TxJOBS500", "Job started"},
        {"a#TxJOBS500b|@TxJOBS5.", "aJob startedb|five."},
        // At most three digits belong to the id.
        {"#TxJOBS5001", "Job started1"},
        {"#TxJOBS999|#TxJOBSx", "#TxJOBS999|#TxJOBSx"},
        // An unknown id keeps its sign and the blanks of its group.
        {"@TxJOBS999 x", "@TxJOBS999 x"},
        {"#TxJb) FILE/", "#TxJb) FILE/"},
        // "Tx" in this case and five characters after it.
        {"#txJOBS500|#TxJOBS", "#txJOBS500|#TxJOBS"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(m_session->GetSubstFuncListNormal().Substitute(nullptr, c.text), c.want)
            << c.text;
}

TEST_F(TextIdCalls, TheTextDictionaryListChangesTheIdsAlone) {
    m_session->GetEnvironment().exec("_QEL_TEST_=1");
    EXPECT_EQ(m_session->GetSubstFuncListUTex().Substitute(
                  nullptr, "#TxJOBS500 #(VTLOS) #TxJOBS #unknown @TxJOBS5 $(NONE)"),
              "Job started #(VTLOS) #TxJOBS #unknown five ");
    EXPECT_TRUE(testsupport::LogMessages(4712).empty());
}

} // namespace
