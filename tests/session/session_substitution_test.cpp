#include "session/vantrel_user.h"

#include "base/heap_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// The heap text as an optional (none for null), freed.
std::optional<std::string> Taken(char* text) {
    std::optional<std::string> result;
    if (text != nullptr)
        result = text;
    str_free(&text);
    return result;
}

TEST(SessionSubstitution, EachFormGivesWhatItsListGivesAsAHeapText) {
    const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    session->GetEnvironment().put("V=value");
    using Form = char* (CVANTRELUser::*)(VTL_DB_WD*, const char*);
    struct List {
        const char* name;
        Form form;
        SubstFuncList& list;
    };
    const List kLists[] = {
        {"database", &CVANTRELUser::SubstituteDBSpec, session->GetSubstFuncListDBSpec()},
        {"texts", &CVANTRELUser::SubstituteUtex, session->GetSubstFuncListUTex()},
    };
    const char* kTexts[] = {"plain", "a $V b", "a#(x)", "#(x)", "", nullptr};
    for (const List& l : kLists) {
        for (const char* text : kTexts) {
            SCOPED_TRACE(std::string(l.name) + ": " + (text ? text : "(null)"));
            EXPECT_EQ(Taken((session.p->*l.form)(nullptr, text)), l.list.Substitute(nullptr, text));
        }
    }
    for (const char* text : kTexts) {
        SCOPED_TRACE(std::string("functions: ") + (text ? text : "(null)"));
        const SubstitutionResult result = session->SubstituteFunctions(nullptr, text);
        EXPECT_FALSE(result.failed());
        EXPECT_EQ(result.textOr(std::nullopt),
                  session->GetSubstFuncListNormal().Substitute(nullptr, text));
    }
}

TEST(SessionSubstitution, EnvironmentFormExpandsDollarReferences) {
    const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    session->GetEnvironment().put("V=value");
    EXPECT_EQ(Taken(session->SubstituteEnv("a $V $(V) $$")), "a value value $");
    EXPECT_EQ(Taken(session->SubstituteEnv("")), "");
    EXPECT_EQ(Taken(session->SubstituteEnv(nullptr)), "");
}

} // namespace
