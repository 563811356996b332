/*
 * Feeds ALL_GROUPS into the environment of sessions that never log in and checks how the group
 * questions read it. IsInGroup works on a set that LoadGroups builds from the variable, so a later
 * change of the variable counts only after another load. The administrator question, the list and
 * the texts are checked on the same variable, with rules of their own for case, blanks and
 * separators.
 */
#include "session/vantrel_user.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The variable has to be in place before LoadGroups, which fills the set from it. Null leaves
// ALL_GROUPS unset, which is a different case from an empty text.
CComPtr<CVANTRELUser> SessionWithGroups(const char* allGroups) {
    CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    if (allGroups != nullptr)
        session->GetEnvironment().put((std::string("ALL_GROUPS=") + allGroups).c_str());
    session->LoadGroups();
    return session;
}

// One name of the asked list that is in the set is enough: "Sales, Design" is answered with true
// although only SALES was loaded.
TEST(SessionGroups, LoadedGroupsAnswerIsInGroupByEachNameOfTheList) {
    struct Case {
        const char* allGroups;
        const char* names;
        bool want;
    };
    // Case does not matter on either side. "x;y.z  SALES" is split into x, y, z and SALES, and the
    // last one is found. The pair \xe4 and \xc4 is a small and a capital umlaut in the Windows
    // code page, so upper-casing has to reach beyond ASCII.
    const Case kCases[] = {
        {"SALES", "Sales, Design", true},
        {"Design Team.Sales", "sales", true},
        // The set holds DESIGN TEAM; the asked list is split at its blank as well.
        {"Design Team.Sales", "Design Team", false},
        {"Design Team.Sales", "Design", false},
        {"Sales", "x;y.z  SALES", true},
        // Empty parts and blanks around names fall away.
        {" ,. ;  Eng ;;", "ENG", true},
        // A quoted piece holds its separators together and loses its quotes.
        {"A, \"Big, Team\".'Q.A'", "Big", false},
        {"A, \"Big, Team\".'Q.A'", "Q", false},
        {"A, \"Big, Team\".'Q.A'", "a", true},
        {"\xe4rzte", "\xc4RZTE", true},
        {"Sales", "", false},
        {"Sales", " , ", false},
        {"Sales", nullptr, false},
        {nullptr, "Sales", false},
        {"", "", false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.allGroups ? c.allGroups : "(unset)") + " / " +
                     (c.names ? c.names : "(null)"));
        EXPECT_EQ(SessionWithGroups(c.allGroups)->IsInGroup(c.names), c.want);
    }
}

TEST(SessionGroups, LoadGroupsReplacesTheSetOfBefore) {
    const CComPtr<CVANTRELUser> session = SessionWithGroups("Sales");
    session->GetEnvironment().put("ALL_GROUPS=Design");
    EXPECT_TRUE(session->IsInGroup("Sales")) << "the set is filled only by LoadGroups";
    session->LoadGroups();
    EXPECT_FALSE(session->IsInGroup("Sales"));
    EXPECT_TRUE(session->IsInGroup("Design"));
}

// Unlike IsInGroup this question keeps the case: "administrators" and "Administrators.Sales" are
// both answered with false.
TEST(SessionGroups, AdministratorIsFoundAnywhereInAllGroupsWithItsCase) {
    struct Case {
        const char* allGroups;
        bool want;
    };
    const Case kCases[] = {
        {"ADMINISTRATORS", true},  {"Sales.ADMINISTRATORS", true},  {"XADMINISTRATORSX", true},
        {"administrators", false}, {"Administrators.Sales", false}, {nullptr, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.allGroups ? c.allGroups : "(unset)");
        EXPECT_EQ(SessionWithGroups(c.allGroups)->IsAdministrator(), c.want);
    }
}

TEST(SessionGroups, AllGroupsListHasEveryPartBetweenDotsAppended) {
    struct Case {
        const char* allGroups;
        std::vector<std::string> want;
    };
    // The point is the one separator here, and neither blanks nor empty parts are dropped: " a
    // ..b." gives " a ", an empty part, "b" and another empty part after the last point.
    const Case kCases[] = {
        {"Sales.Design Team", {"before", "Sales", "Design Team"}},
        {" a ..b.", {"before", " a ", "", "b", ""}},
        {"Sales, Design", {"before", "Sales, Design"}},
        {nullptr, {"before"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.allGroups ? c.allGroups : "(unset)");
        std::vector<std::string> groups = {"before"};
        // The answer is the size of the whole list, with the entry it held before: 5 for the four
        // parts of " a ..b.", and 1 when the variable is unset.
        EXPECT_EQ(SessionWithGroups(c.allGroups)->GetAllGroupsList(groups),
                  static_cast<int>(c.want.size()));
        EXPECT_EQ(groups, c.want);
    }
}

TEST(SessionGroups, GroupTextsAreTheVariablesOrEmpty) {
    const CComPtr<CVANTRELUser> session = SessionWithGroups("A.B");
    session->GetEnvironment().put("ACTIVE_GROUP=A");
    EXPECT_EQ(session->GetActiveGroupText(), "A");
    EXPECT_EQ(session->GetAllGroupsText(), "A.B");
    // ADDITIONAL groups were never set, and an unset variable reads as an empty text.
    EXPECT_EQ(session->GetAdditionalGroupsText(), "");
    EXPECT_EQ(session->GetEnvString("ALL_GROUPS"), "A.B");
}

} // namespace
