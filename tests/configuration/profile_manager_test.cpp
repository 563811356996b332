/*
 * Checks how profiles are read from their table, linked into chains of inheritance and created
 * with new numbers. Tier rows set the order of inheritance, registration rows give names their
 * numbers, and the users' active groups link a user to a group. A manager reads all this at Init
 * and answers from it, so tests that add rows afterwards play the part of another session.
 * Creating a profile has to look at the table again, because a number or name may have been taken
 * since. The last test lets two managers create profiles from two threads.
 */
#include "configuration/profile_manager.h"

#include "platform/com/hresult.h"
#include "profile_table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using cfgtest::LogLinesWithCode;

// The profile manager on a database of each personality (true: Oracle).
class ProfileManagerTest : public testing::TestWithParam<bool> {
protected:
    // GetParam() selects the database personality, and as the table is a member, each test starts
    // with its own.
    ProfileManagerTest() : m_table(GetParam()) {}

    // Tiers GLOBAL, GROUP: and USER: (optional) and the users BOB (group ADMIN), ANN (group STAFF,
    // which has no profile) and NEW (group STAFF); profiles GLOBAL = 2, GROUP:ADMIN = 3,
    // USER:BOB = 4, USER:ANN = 5 and USER:OLD = 7.
    void Standard(bool groupTier = true) {
        // "group:" and "user:bob" are in lower case on purpose: lookups must find them under any
        // spelling.
        m_table.Tier("GLOBAL", "1");
        if (groupTier)
            m_table.Tier("group:", "2");
        m_table.Tier("USER:", "3");
        m_table.Registration("GLOBAL", "2");
        m_table.Registration("GROUP:ADMIN", "3");
        m_table.Registration("user:bob", "4");
        m_table.Registration("USER:ANN", "5");
        // OLD has a profile but no user row, so no group can be found for it. Number 6 stays free,
        // and 7 is the highest number.
        m_table.Registration("USER:OLD", "7");
        m_table.User("bob", "admin");
        m_table.User("ann", "staff");
        m_table.User("new", "staff");
        // This user exists but has an empty group, unlike NOBODY, who has no row at all.
        m_table.User("lone", "");
    }
    void Init(CProfileManager& manager) {
        manager.Init(m_table.ConnectBstr(), cfgtest::ProfileTable::Table());
    }
    static std::vector<int> Layers(const CProfileManager& manager, const std::string& name) {
        // The -1 stands for leftovers of an earlier call: the manager must replace the contents of
        // the vector, not append to them. The same holds for the descendants below.
        std::vector<int> layers = {-1};
        manager.GetLayerList(name, layers);
        return layers;
    }
    static std::vector<int> Descendants(const CProfileManager& manager, const std::string& name) {
        std::vector<int> numbers = {-1};
        manager.CollectDescendants(name, numbers);
        return numbers;
    }

    cfgtest::ProfileTable m_table;
};

using Numbers = std::vector<int>;

TEST_P(ProfileManagerTest, LayerListsFollowTheTiersAndTheActiveGroup) {
    Standard();
    CProfileManager manager;
    EXPECT_FALSE(manager.IsInitialised());
    Init(manager);
    EXPECT_TRUE(manager.IsInitialised());
    EXPECT_EQ(manager.GetTierCount(), 3);

    struct Case {
        const char* name;
        Numbers layers;
        const char* parent;
    };
    // BOB's chain runs through ADMIN to GLOBAL: 4, 3, 2. ANN's chain ends at once, since STAFF has
    // no profile and the search does not fall back to GLOBAL. An empty parent name means that
    // there is none.
    const Case kCases[] = {
        {"user:bob", {4, 3, 2}, "GROUP:ADMIN"},
        {"USER:BOB", {4, 3, 2}, "GROUP:ADMIN"},
        {"User:Ann", {5}, ""}, // the active group has no profile
        {"group:Admin", {3, 2}, "GLOBAL"},
        {"Global", {2}, ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(manager.ProfileExists(c.name));
        EXPECT_EQ(Layers(manager, c.name), c.layers);
        EXPECT_EQ(manager.GetParentName(c.name), c.parent);
        // The first layer is the profile's own number.
        EXPECT_EQ(manager.GetProfileNumber(c.name), c.layers.front());
    }
    EXPECT_EQ(manager.GetProfileName(4), "USER:BOB");
    // Not the users without a parent: ANN (no group profile) and OLD (no user row).
    EXPECT_EQ(Descendants(manager, "global"), (Numbers{3, 4}));
    EXPECT_EQ(Descendants(manager, "GROUP:ADMIN"), Numbers{4});
    EXPECT_EQ(Descendants(manager, "USER:ANN"), Numbers{});
    // An unknown name has no descendants and gives an empty list, whereas the calls below throw
    // for it.
    EXPECT_EQ(Descendants(manager, "USER:NOBODY"), Numbers{});

    EXPECT_FALSE(manager.ProfileExists("USER:NOBODY"));
    // These lookups have no value to return for an unknown profile. They throw a long holding
    // E_FAIL; number 6 is the gap between ANN and OLD.
    for (const auto& unknown : std::vector<std::function<void()>>{
             [&] { Layers(manager, "USER:NOBODY"); },
             [&] { manager.GetProfileNumber("USER:NOBODY"); },
             [&] { manager.GetParentName("USER:NOBODY"); }, [&] { manager.GetProfileName(6); }}) {
        try {
            unknown();
            ADD_FAILURE() << "an unknown profile was answered";
        } catch (long hr) {
            EXPECT_EQ(hr, E_FAIL);
        }
    }
}

TEST_P(ProfileManagerTest, WithoutGroupTiersUsersInheritFromTheTierBefore) {
    Standard(false);
    CProfileManager manager;
    Init(manager);
    EXPECT_EQ(Layers(manager, "USER:BOB"), (Numbers{4, 2}));
    // Without a group tier the active group plays no part, so ANN inherits from GLOBAL although
    // STAFF has no profile.
    EXPECT_EQ(Layers(manager, "USER:ANN"), (Numbers{5, 2}));
    EXPECT_FALSE(manager.ProfileExists("GROUP:ADMIN")) << "no tier takes it";
    // OLD (7) is included here: with no group to look up, the missing user row does not matter.
    EXPECT_EQ(Descendants(manager, "GLOBAL"), (Numbers{4, 5, 7}));
}

TEST_P(ProfileManagerTest, TiersAreOrderedByTheirValueText) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> tiers; // name, VALUE, as inserted
        // Expected layers of USER:BOB, his own number first.
        Numbers bob;
        Numbers admin; // empty: not registered (no tier takes it)
        Numbers belowGlobal;
    };
    // The order comes from comparing VALUE as text. "10" sorts before "9", so GLOBAL still
    // precedes USER: in the second case. With the group tier last, BOB (4) inherits from GLOBAL
    // (2) and ADMIN (3) from BOB, which gives 3, 4, 2 and the descendants 4, 3.
    const Case kCases[] = {
        {"inserted backwards",
         {{"USER:", "c"}, {"GROUP:", "b"}, {"GLOBAL", "a"}},
         {4, 3, 2},
         {3, 2},
         {3, 4}},
        {"text order, not numbers", {{"USER:", "9"}, {"GLOBAL", "10"}}, {4, 2}, {}, {4}},
        // A group tier after the user tier: users inherit as without group tiers, and the group
        // below the user tier takes the first user profile, without a cycle.
        {"group tier last",
         {{"GLOBAL", "1"}, {"USER:", "2"}, {"GROUP:", "3"}},
         {4, 2},
         {3, 4, 2},
         {4, 3}},
        // The tier before the user tier is empty: the nearest earlier tier with a profile.
        {"empty tier between", {{"GLOBAL", "1"}, {"SITE", "2"}, {"USER:", "3"}}, {4, 2}, {}, {4}},
    };
    // Stored once before the loop, because each case clears only CONFIGURATION2 and the user's
    // group stays the same.
    m_table.User("bob", "admin");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Tiers and registrations share this table, so both are removed and written anew before a
        // fresh manager reads them.
        m_table.Run("DELETE FROM CONFIGURATION2");
        for (const auto& [name, order] : c.tiers)
            m_table.Tier(name, order);
        m_table.Registration("GLOBAL", "2");
        m_table.Registration("GROUP:ADMIN", "3");
        m_table.Registration("USER:BOB", "4");
        CProfileManager manager;
        Init(manager);
        EXPECT_EQ(Layers(manager, "USER:BOB"), c.bob);
        // A registration whose name fits no tier is not taken in, which is why an empty list
        // stands for a missing profile.
        EXPECT_EQ(manager.ProfileExists("GROUP:ADMIN"), !c.admin.empty());
        if (!c.admin.empty()) {
            EXPECT_EQ(Layers(manager, "GROUP:ADMIN"), c.admin);
        }
        EXPECT_EQ(Descendants(manager, "GLOBAL"), c.belowGlobal);
    }
}

TEST_P(ProfileManagerTest, LongUserAndGroupIdsAreReadWhole) {
    const std::string user(64, 'u');
    // The group id is 64 characters long and differs from the other registered group, number 3, in
    // the last one only.
    const std::string group = std::string(63, 'g') + "x";
    m_table.Tier("GLOBAL", "1");
    m_table.Tier("GROUP:", "2");
    m_table.Tier("USER:", "3");
    m_table.Registration("GLOBAL", "2");
    m_table.Registration("GROUP:" + std::string(63, 'g') + "y", "3"); // differs in the end only
    m_table.Registration("GROUP:" + group, "4");
    m_table.Registration("USER:" + user, "5");
    m_table.User(user, group);
    CProfileManager manager;
    Init(manager);
    // The 4 shows that the whole id was compared. An id cut short would match neither group row,
    // and the chain would lose its group.
    EXPECT_EQ(Layers(manager, "USER:" + user), (Numbers{5, 4, 2}));
}

TEST_P(ProfileManagerTest, EnsureProfileCreatesTheGroupThenTheUser) {
    Standard();
    CProfileManager manager;
    Init(manager);
    // The next number is the highest registered plus one: 7 + 1. The gap at 6 is not filled.
    EXPECT_EQ(manager.NextProfileNumber(), 8);
    // NEW belongs to STAFF, which has no profile yet. The group is created first and gets 8, then
    // the user gets 9, so the new user has a parent from the start.
    EXPECT_TRUE(manager.EnsureProfile("user:new"));
    EXPECT_EQ(manager.GetProfileNumber("GROUP:STAFF"), 8);
    EXPECT_EQ(manager.GetProfileNumber("USER:NEW"), 9);
    EXPECT_EQ(Layers(manager, "USER:NEW"), (Numbers{9, 8, 2}));
    EXPECT_EQ(manager.GetParentName("USER:NEW"), "GROUP:STAFF");
    EXPECT_TRUE(manager.EnsureProfile("USER:BOB")) << "registered already";

    // A user without an active group gets no profile, and nothing is written.
    EXPECT_FALSE(manager.EnsureProfile("USER:LONE"));
    EXPECT_FALSE(manager.EnsureProfile("USER:NOBODY"));
    EXPECT_FALSE(manager.ProfileExists("USER:LONE"));
    // New rows are written in upper case, while "user:bob" keeps the spelling it was stored with.
    // LONE and NOBODY left no row.
    const std::vector<std::string> kWritten = {"GLOBAL=2",   "GROUP:ADMIN=3", "GROUP:STAFF=8",
                                               "USER:ANN=5", "user:bob=4",    "USER:NEW=9",
                                               "USER:OLD=7"};
    EXPECT_EQ(m_table.Registrations(), kWritten);

    // Another session reads what was written.
    CProfileManager later;
    Init(later);
    // The new rows alone are enough to rebuild the chain. The descendants below come group by
    // group: 3 with its user 4, then 8 with 5 and 9.
    EXPECT_EQ(Layers(later, "USER:NEW"), (Numbers{9, 8, 2}));
    // ANN's active group STAFF now has a profile, which ANN inherits from.
    EXPECT_EQ(Descendants(later, "GLOBAL"), (Numbers{3, 4, 8, 5, 9}));
}

TEST_P(ProfileManagerTest, CreateProfileNeverTakesARegisteredNumber) {
    m_table.Tier("GLOBAL", "1");
    m_table.Tier("USER:", "2");
    m_table.Registration("GLOBAL", "2");
    m_table.Registration("USER:A", "5");
    // At this point the manager knows 5 as the highest number, so 6 looks free to it.
    CProfileManager manager;
    Init(manager);
    // Another session registers B as 6 after this one has read the table.
    m_table.Registration("USER:B", "6");

    struct Case {
        const char* name;
        int number;
        int want;
    };
    // The cases build on one another and must keep their order. C asks for 6, which B holds in the
    // table, and gets 6 + 1 = 7. D and E ask for unusable numbers and get the next ones, 8 and 9.
    // B asks for 11 but its stored row wins with 6, and F gets its 12 because that number is free.
    const Case kCases[] = {
        {"user:c", 6, 7},  // 6 is B's: the table's highest plus one
        {"USER:D", 1, 8},  // 0 and 1 number the meta rows
        {"USER:E", -4, 9}, // so does no negative number
        {"USER:B", 11, 6}, // B's row stands as it is
        {"USER:F", 12, 12},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(manager.CreateProfile(c.name, c.number));
        EXPECT_EQ(manager.GetProfileNumber(c.name), c.want);
        // A created profile can be used at once, without another Init, and inherits from GLOBAL
        // (2).
        EXPECT_EQ(Layers(manager, c.name), (Numbers{c.want, 2}));
    }
    // B appears once and with its old number: creating a name that is stored already adds no
    // second row.
    EXPECT_EQ(m_table.Registrations(),
              (std::vector<std::string>{"GLOBAL=2", "USER:A=5", "USER:B=6", "USER:C=7", "USER:D=8",
                                        "USER:E=9", "USER:F=12"}));
    // F's 12 is now the highest number, although 10 and 11 were never given out.
    EXPECT_EQ(manager.NextProfileNumber(), 13);
}

TEST_P(ProfileManagerTest, UnusableRegistrationRowsAreLoggedAndSkipped) {
    m_table.Tier("GLOBAL", "1");
    m_table.Tier("USER:", "2");
    m_table.Registration("GLOBAL", "2");
    struct Case {
        const char* name;
        const char* value;
        const char* fault; // empty: registered
    };
    // The eleven digits of HUGE do not fit a 32-bit number and count as unreadable, like text.
    // "04" is read as 4, so BOB takes that number and TWIN, inserted after him with "4", is
    // refused as a duplicate.
    const Case kCases[] = {
        {"USER:TEXT", "abc", "not a decimal number"},
        {"USER:FRACTION", "4.5", "not a decimal number"},
        {"USER:HUGE", "99999999999", "not a decimal number"},
        {"USER:ZERO", "0", "0, 1 or negative"},
        {"USER:ONE", "1", "0, 1 or negative"},
        {"USER:NEGATIVE", "-3", "0, 1 or negative"},
        {"USER:BOB", "04", ""},
        {"USER:TWIN", "4", "registered already under NAME=USER:BOB"},
    };
    // Insertion order matters for the duplicate: the row read first keeps the number.
    for (const Case& c : kCases)
        m_table.Registration(c.name, c.value);
    CProfileManager manager;
    Init(manager);

    const std::vector<std::string> logged = LogLinesWithCode(11014);
    size_t faults = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(manager.ProfileExists(c.name), !*c.fault);
        if (!*c.fault)
            continue;
        ++faults;
        // The blank at the end closes the value, so VALUE=4 cannot match a longer number that
        // begins with 4.
        const std::string row = std::string("NAME=") + c.name + " VALUE=" + c.value + " ";
        bool found = false;
        for (const std::string& line : logged)
            found = found || (line.find(row) != std::string::npos &&
                              line.find(c.fault) != std::string::npos);
        EXPECT_TRUE(found) << "no 11014 line names the row and its fault";
    }
    // Seven of the eight rows are faulty, with one line each. The count is absolute, so the log
    // must hold no 11014 lines from before this test.
    EXPECT_EQ(logged.size(), faults);
    EXPECT_EQ(manager.GetProfileNumber("USER:BOB"), 4);

    // Creating a profile of such a name writes nothing and logs the row again.
    const std::vector<std::string> before = m_table.Registrations();
    // The name has a row already, if a faulty one. A second row is not added and the faulty one is
    // not overwritten, so the call fails even though 12 is free.
    EXPECT_FALSE(manager.CreateProfile("user:text", 12));
    EXPECT_FALSE(manager.EnsureProfile("USER:ONE"));
    EXPECT_FALSE(manager.ProfileExists("USER:TEXT"));
    EXPECT_EQ(m_table.Registrations(), before);
    // The two refused calls add one line each: 7 + 2 = 9.
    EXPECT_EQ(LogLinesWithCode(11014).size(), faults + 2);
}

TEST_P(ProfileManagerTest, AnEmptyTableRegistersNothing) {
    CProfileManager manager;
    Init(manager);
    EXPECT_EQ(manager.GetTierCount(), 0);
    // Numbers 0 and 1 belong to the meta rows, so the first profile number is 2 even in an empty
    // table.
    EXPECT_EQ(manager.NextProfileNumber(), 2);
    // No tier takes the name: the row is written, the profile not registered.
    EXPECT_TRUE(manager.CreateProfile("GLOBAL", 2));
    EXPECT_FALSE(manager.ProfileExists("GLOBAL"));
    // The row is there for a later session to use once a tier takes its name.
    EXPECT_EQ(m_table.Registrations(), std::vector<std::string>{"GLOBAL=2"});
}

TEST_P(ProfileManagerTest, AFailedCreationWritesNothingAndKeepsThePasswordOutOfTheOutput) {
    Standard();
    CProfileManager manager;
    Init(manager);
    m_table.Run("DELETE FROM QELKEY"); // no key can be drawn
    // The variable makes the failure message appear on stderr, which is captured from the next
    // line on.
    setenv("VANTREL_DEBUG_OUTPUT", "1", 1);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(manager.CreateProfile("USER:NEW", 12));
    const std::string output = testing::internal::GetCapturedStderr();
    // The environment belongs to the whole process, so it is reset before later tests run.
    unsetenv("VANTREL_DEBUG_OUTPUT");
    EXPECT_NE(output.find("CreateProfile(USER:NEW) failed"), std::string::npos) << output;
    EXPECT_FALSE(manager.ProfileExists("USER:NEW"));
    // Only the five registrations from Standard() remain, so the failed creation left no partial
    // row.
    EXPECT_EQ(m_table.Registrations().size(), 5u);

    // The 9 is the length of "Password=". The rest of the string is taken, which relies on the
    // password being its last entry.
    const std::string password =
        m_table.ConnectString().substr(m_table.ConnectString().find("Password=") + 9);
    // An empty text is found at position 0 of any string, so the two searches below would then
    // fail without a leak.
    ASSERT_FALSE(password.empty());
    EXPECT_EQ(output.find(password), std::string::npos);
    EXPECT_EQ(testsupport::ReadFile("errlog.err").find(password), std::string::npos);

    // A database that cannot be read fails the initialisation with its HRESULT.
    CProfileManager broken;
    EXPECT_THROW(broken.Init(m_table.ConnectBstr(), CComBSTR(u"NO_SUCH_TABLE")), long);
    // The exception must leave the manager uninitialised, not half filled.
    EXPECT_FALSE(broken.IsInitialised());
}

// Two sessions, both initialised before either writes, create profiles at the same time.
TEST_P(ProfileManagerTest, ConcurrentCreatorsNeverShareANumber) {
    Standard();
    // ANN2 joins ADMIN, which has a profile, so only her own row is new. NEW also needs one for
    // STAFF.
    m_table.User("ann2", "admin");
    struct Case {
        const char* first;
        const char* second;
    };
    // The first pair competes for numbers only, the second for the same two names as well.
    for (const Case& c : {Case{"USER:NEW", "USER:ANN2"}, Case{"USER:NEW", "USER:NEW"}}) {
        SCOPED_TRACE(std::string(c.first) + " and " + c.second);
        // Removes what the previous pair created, so each pair starts from the five rows of
        // Standard() with 8 as the next number.
        m_table.Run("DELETE FROM CONFIGURATION2 WHERE NAME IN ('GROUP:STAFF', 'USER:NEW', "
                    "'USER:ANN2')");
        CProfileManager one;
        CProfileManager two;
        // Both managers read the table before the threads start, so both believe that 8 is free.
        Init(one);
        Init(two);
        // Each thread writes an element of its own, and both are read only after the joins.
        bool created[2] = {false, false};
        std::thread a([&] { created[0] = one.EnsureProfile(c.first); });
        std::thread b([&] { created[1] = two.EnsureProfile(c.second); });
        a.join();
        b.join();
        ASSERT_TRUE(created[0] && created[1]);
        const int first = one.GetProfileNumber(c.first);
        const int second = two.GetProfileNumber(c.second);
        const std::vector<std::string> rows = m_table.Registrations();
        // The conversion to std::string makes this a comparison of text instead of pointers.
        if (std::string(c.first) == c.second) {
            // Whoever comes second must take over the number the other has stored, for the user
            // and for the group: 5 + 2 = 7 rows.
            EXPECT_EQ(first, second);
            EXPECT_EQ(one.GetProfileNumber("GROUP:STAFF"), two.GetProfileNumber("GROUP:STAFF"));
            EXPECT_EQ(rows.size(), 7u) << "one row each for GROUP:STAFF and USER:NEW";
        } else {
            EXPECT_NE(first, second);
            // STAFF's number is drawn in the same race as ANN2's, so those two must differ as
            // well.
            EXPECT_NE(one.GetProfileNumber("GROUP:STAFF"), second);
            // Five rows from before plus GROUP:STAFF, USER:NEW and USER:ANN2.
            EXPECT_EQ(rows.size(), 8u);
        }
    }
}

// Each test runs on both personalities, and the generator puts the name in place of a bare index
// in the test's name.
INSTANTIATE_TEST_SUITE_P(Personalities, ProfileManagerTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Oracle" : "MSSql";
                         });

} // namespace
