// The deep call of the session's normal list: a text substituted again while it holds calls, up
// to its repeat limit (16 when none or an invalid one is written), with its format.
#include "session/vantrel_user.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// A text whose resolution takes levels + 1 passes: each pass turns one "#(#)" into a "#".
std::string Nested(int levels) {
    std::string inner = "#";
    for (int i = 0; i < levels; ++i)
        inner += "(#)";
    return inner + "(VTLOS)";
}

TEST(SubstDeep, RepeatsUpToItsLimit) {
    const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    struct Case {
        std::string text;
        std::optional<std::string> want;
    };
    const Case kCases[] = {
        {"#((#(#)(VTLOS)))", "PLXWIN32"},
        {"#((#(#)(VTLOS))1)", "#(VTLOS)"},
        {"#((#(#)(VTLOS)) 2 :a)", "plxwin32"},
        {"#((" + Nested(15) + "))", "PLXWIN32"},
        {"#((" + Nested(16) + "))", "#(VTLOS)"},
        {"#((" + Nested(16) + ")0)|#((" + Nested(16) + ")17)|#((" + Nested(16) + ")99999999999)",
         "#(VTLOS)|#(VTLOS)|#(VTLOS)"},
        // Without a sign the text comes back as it is, formatted.
        {"#((plain text):A)", "PLAIN TEXT"},
        {"a#(())b", "ab"},
        // Not a deep call: unbalanced.
        {"#((x)", "#((x)"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(session->GetSubstFuncListNormal().Substitute(nullptr, c.text.c_str()), c.want)
            << c.text;
}

} // namespace
