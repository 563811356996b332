// The session's normal substitution list with the text results of public functions: the function
// is in the list under its name text and answers the return string's forms, without a login too.
#include "session/vantrel_user.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(SubstCallStringFunc, TheSessionsListAnswersTheReturnString) {
    const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    SubstFuncList& list = session->GetSubstFuncListNormal();
    EXPECT_EQ(list.contains("Call \"FuncName\" \"Arg1\" \"Arg2\"\n___ReturnString"), 1);
    EXPECT_EQ(list.contains("call \"funcname\" \"arg1\" \"arg2\"\n___returnstring"), 1);

    ASSERT_EQ(session->CallInternalFunction(nullptr, "___ReturnString", "text  ", nullptr), 0);
    struct Case {
        const char* text;
        std::optional<std::string> want;
    };
    const Case kCases[] = {
        {"[#(___ReturnString)]", "[text]"},
        {"[@(___ReturnString)]", "[text  ]"},
        {"[#(___Returnstring:B)]", "[TEXT]"},
        // Without a login nothing can be called: the call gives no text.
        {"[#(Call ___ReturnString other x)]", "[]"},
        {"[#(___ReturnString)]", "[]"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(list.Substitute(nullptr, c.text), c.want) << c.text;
}

} // namespace
