// The automatic-login id: a session without a user id builds no token, so a well-formed call
// vanishes; the forms without parentheses or with more inside are reported and left to the rest
// of the list.
#include "script/subst_autologin.h"

#include "session/vantrel_user.h"
#include "support/log_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(AutologinIdCall, VanishesWhileNoTokenCanBeBuilt) {
    const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    std::string token = "unchanged";
    EXPECT_EQ(session->GetAutologinID(token), -1);
    EXPECT_EQ(token, "unchanged");
    struct Case {
        const char* text;
        const char* want;
    };
    const Case kCases[] = {
        {"a#(AutologinId)b|#( autologinID )c", "ab|c"},
        // Reported, then taken by no function (without parentheses) or by the last one.
        {"a#AutologinId b", "a#AutologinId b"},
        {"a#(AutologinId x)b|#(AutologinIdX)c", "ab|c"},
        // Another name is not this function's call.
        {"a#(Autologin)b", "ab"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(session->GetSubstFuncListNormal().Substitute(nullptr, c.text), c.want) << c.text;
    EXPECT_EQ(testsupport::LogMessages(4713),
              (std::vector<std::string>{"#(AutologinId) always with ()",
                                        "#(AutologinId) always directly surrounded by ()",
                                        "#(AutologinId) always directly surrounded by ()"}));
}

} // namespace
