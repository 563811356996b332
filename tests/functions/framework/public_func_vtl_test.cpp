// A public function's registration data and its default slots.
#include "framework_support.h"

#include "functions/framework/pubfunc_hash.h"
#include "session/vantrel_user.h"

#include <gtest/gtest.h>

#include <string>

using frameworktest::AddProbe;
using frameworktest::ProbeFunc;

namespace {

// These tests pin down what a single public function object holds and what it answers before a
// table or session stands behind it. A probe built with a null table shows the registration data,
// the text setters and the default answers. The last test then puts two probes in a table owned by
// a session, so that calls between functions and the session's objects become reachable through
// that table.
TEST(PublicFuncVTL, KeepsNameUpperCaseLengthAndHash) {
    ProbeFunc f(nullptr, "___ChangeField_x1", 0x2004);
    EXPECT_STREQ(f.GetName(), "___ChangeField_x1");
    EXPECT_STREQ(f.GetUpperName(), "___CHANGEFIELD_X1");
    EXPECT_EQ(f.GetNameLength(), 17);
    // The hash is taken over the upper-case name, so spellings that differ only in case give the
    // same hash.
    EXPECT_EQ(f.GetHash(), pubfunc_hash("___CHANGEFIELD_X1", 0));
    EXPECT_EQ(f.GetFlags(), 0x2004);
    // Only a to z change case.
    ProbeFunc latin(nullptr, "___m\xE4rz", 0);
    EXPECT_STREQ(latin.GetUpperName(), "___M\xE4RZ");
}

TEST(PublicFuncVTL, TextsIgnoreEmptyValuesAndConditionsWrapTheIndex) {
    ProbeFunc f(nullptr, "___F", 0);
    EXPECT_EQ(f.get_argDefault(), nullptr);
    EXPECT_EQ(f.get_txtDefault(), nullptr);
    EXPECT_EQ(f.get_description(), nullptr);
    for (int i = -1; i <= 3; ++i)
        EXPECT_EQ(f.get_condition(i), nullptr) << i;

    f.set_argDefault("arg");
    f.set_argDefault("");
    f.set_argDefault(nullptr);
    f.set_txtDefault("txt");
    f.set_description("help");
    f.set_description("");
    EXPECT_STREQ(f.get_argDefault(), "arg");
    EXPECT_STREQ(f.get_txtDefault(), "txt");
    EXPECT_STREQ(f.get_description(), "help");

    struct Case {
        int index;
        const char* text;
        int slot;
    };
    // Setting wraps the index modulo 3: 4 lands in slot 1 and 5 in slot 2. Index -1 counts back to
    // slot 2, where "d" replaces "c". Index 3 would be slot 0, but its empty text is ignored and
    // "a" stays.
    const Case kCases[] = {{0, "a", 0}, {4, "b", 1}, {5, "c", 2}, {-1, "d", 2}, {3, "", 0}};
    for (const Case& c : kCases) {
        f.set_condition(c.index, c.text);
        ASSERT_NE(f.get_condition(c.slot), nullptr) << c.index;
    }
    EXPECT_STREQ(f.get_condition(0), "a");
    EXPECT_STREQ(f.get_condition(1), "b");
    EXPECT_STREQ(f.get_condition(2), "d");
    // Reading does not wrap: index 3 gives null here although slot 0, where setting with 3 would
    // land, is filled.
    EXPECT_EQ(f.get_condition(3), nullptr);
}

TEST(PublicFuncVTL, DefaultSlotsWithoutATable) {
    ProbeFunc f(nullptr, "___F", 0);
    EXPECT_EQ(f.CallPublic(nullptr, "___F", "a", "t"), CPublicFuncList::kUnknownName);
    EXPECT_TRUE(f.seen.empty());
    // A nonzero start value shows that the call itself writes the 0.
    int consumed = 5;
    EXPECT_EQ(f.ExecuteStr(nullptr, "(x)", &consumed), nullptr);
    EXPECT_EQ(consumed, 0);
    EXPECT_EQ(f.GetUser(), nullptr);
    EXPECT_EQ(f.GetObjectModel(), nullptr);
    EXPECT_EQ(f.GetDty(), nullptr);
    EXPECT_EQ(f.GetNamedRecordBuffers(), nullptr);
    EXPECT_EQ(f.GetNamedSelections(), nullptr);
    EXPECT_EQ(f.GetApplicationRole(), nullptr);
    EXPECT_EQ(f.GetText("TX1"), "TX1");
    EXPECT_EQ(f.Substitute(nullptr, "abc").textOr("failed"), std::nullopt);

    std::vector<std::string> names;
    EXPECT_EQ(f.AddNameTo(names), 0);
    ProbeFunc unnamed(nullptr, "", 0);
    EXPECT_EQ(unnamed.AddNameTo(names), -1);
    // The refused unnamed function must leave the list as it was.
    EXPECT_EQ(names, std::vector<std::string>{"___F"});
    EXPECT_EQ(f.Print(nullptr), -1);
}

TEST(PublicFuncVTL, CallPublicReachesOnlyItsOwnTable) {
    const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    CPublicFuncList mine(session);
    ProbeFunc& caller = AddProbe(mine, "___Caller", 0);
    ProbeFunc& sibling = AddProbe(mine, "___Sibling", 0, 5);
    // The 5 is the result given to the sibling probe; the lower-case spelling finds it all the
    // same.
    EXPECT_EQ(caller.CallPublic(nullptr, "___sibling", "a", "t"), 5);
    ASSERT_EQ(sibling.seen.size(), 1u);
    // The session's built-in table is another table.
    EXPECT_EQ(caller.CallPublic(nullptr, "___Return_1", nullptr, nullptr), 99);
    EXPECT_EQ(caller.GetUser(), static_cast<CVANTRELUser*>(session));
    EXPECT_EQ(caller.GetApplicationRole(), session->GetApplicationRole());
    EXPECT_EQ(caller.GetNamedRecordBuffers(), session->GetNamedRecordBuffers());
    EXPECT_EQ(caller.GetNamedSelections(), session->GetNamedSelections());
}

} // namespace
