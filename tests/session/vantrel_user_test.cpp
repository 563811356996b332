/*
 * Checks the state a session keeps by itself, with no login and no database. Each test creates its
 * own sessions, and where two are used they show that one does not disturb the other. Much of that
 * state passes through the session's environment: the trace flags are read from _DB_TRACE_, and
 * SetUserID stores USERID there. The ini file and the connection list are shared with the database
 * access item, so their tests look from both sides.
 */
#include "session/vantrel_user.h"

#include "base/ini_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

namespace {

// The prefixes "#Tx" and "Tx" are ignored in the lookup, so "#TxMSG1600" finds the text of
// MSG1600. The fallback returns the id as given, prefix included: "#TxJOBS599" stays whole.
TEST(VantrelUser, UtexTextComesFromTheSessionDictionaryWithTheIdAsFallback) {
    const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    struct Case {
        const char* id;
        const char* want;
    };
    const Case kCases[] = {
        {"MSG1600", "Ein Datenbankfehler ist aufgetreten !"},
        {"#TxMSG1600", "Ein Datenbankfehler ist aufgetreten !"},
        {"TxMSG1600", "Ein Datenbankfehler ist aufgetreten !"},
        {"MSG1599", "MSG1599"},
        {"#TxJOBS599", "#TxJOBS599"},
        {"", "empty Utex-Id"},
        {"  \t", "empty Utex-Id"},
        {nullptr, "empty Utex-Id"},
    };
    for (const Case& c : kCases) {
        // Gives the null id a readable name in a failure message.
        SCOPED_TRACE(c.id ? c.id : "(null)");
        EXPECT_EQ(session->GetUtexText(c.id), c.want);
    }
}

TEST(VantrelUser, OwnsItsThreeSubstitutionLists) {
    const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    // The order matters below: index 0 is the normal list, which alone drops "#(x)".
    SubstFuncList* lists[] = {&session->GetSubstFuncListNormal(),
                              &session->GetSubstFuncListDBSpec(), &session->GetSubstFuncListUTex()};
    for (SubstFuncList* list : lists)
        EXPECT_EQ(list->getUser(), session.p);
    // Only the normal list removes a parenthesised call nobody else takes.
    EXPECT_EQ(lists[0]->contains("SubstDummy"), 1);
    EXPECT_EQ(lists[0]->Substitute(nullptr, "a#(x)"), "a");
    EXPECT_EQ(lists[1]->Substitute(nullptr, "a#(x)"), "a#(x)");
    EXPECT_EQ(lists[2]->Substitute(nullptr, "a#(x)"), "a#(x)");
}

// The value is read as a decimal number, so "32" gives 0x20. An unset variable and text that is no
// number both give 0.
TEST(VantrelUser, TraceFlagsFollowTheEnvironment) {
    const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    EXPECT_EQ(session->GetDBTraceFlags(), 0);
    session->GetEnvironment().put("_DB_TRACE_=32");
    EXPECT_EQ(session->GetDBTraceFlags(), 0x20);
    session->GetEnvironment().put("_DB_TRACE_=abc");
    EXPECT_EQ(session->GetDBTraceFlags(), 0);
}

// The flags are read again after every change, whichever session or thread asks or changes
// them: two sessions read in turn on one thread, and a change made on another thread.
TEST(VantrelUser, TraceFlagsStayEachSessionsOwnAcrossSessionsAndThreads) {
    const CComPtr<CVANTRELUser> first = CVANTRELUser::Create();
    const CComPtr<CVANTRELUser> second = CVANTRELUser::Create();
    first->GetEnvironment().put("_DB_TRACE_=1");
    second->GetEnvironment().put("_DB_TRACE_=2");
    // Reading in turn matters: a value remembered from the other session would show up as 2 where
    // 1 is expected.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(first->GetDBTraceFlags(), 1);
        EXPECT_EQ(second->GetDBTraceFlags(), 2);
    }
    // The join comes at once, so the two threads never touch the session at the same time. This
    // thread last read 1 and must see 4 afterwards.
    std::thread([&] {
        EXPECT_EQ(first->GetDBTraceFlags(), 1);
        first->GetEnvironment().put("_DB_TRACE_=4");
        EXPECT_EQ(first->GetDBTraceFlags(), 4);
    }).join();
    EXPECT_EQ(first->GetDBTraceFlags(), 4);
    // A store of another variable keeps the value the flags come from.
    first->GetEnvironment().put("OTHER=1");
    EXPECT_EQ(first->GetDBTraceFlags(), 4);
    // An empty value turns the flags off for this session, while the second keeps its 2.
    first->GetEnvironment().put("_DB_TRACE_=");
    EXPECT_EQ(first->GetDBTraceFlags(), 0);
    EXPECT_EQ(second->GetDBTraceFlags(), 2);
}

TEST(VantrelUser, OwnsItsIniFileWhichTheAccessItemOnlyPointsTo) {
    // The two files differ in CONNECTSTRING, so the last check can tell which one is in use.
    testsupport::WriteFile("one.ini", "[CONNECT]\nCONNECTSTRING=one\n");
    testsupport::WriteFile("two.ini", "[CONNECT]\nCONNECTSTRING=two\n");
    const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    EXPECT_EQ(session->GetIniFile(), nullptr);
    EXPECT_EQ(session->GetDatabaseAccessItem().GetIniFile(), nullptr);

    session->SetIniFile(std::make_unique<IniFile>("one.ini", 1));
    EXPECT_EQ(session->GetDatabaseAccessItem().GetIniFile(), nullptr)
        << "the login hands the ini file over";
    // Done here by hand in place of the login. From now on the access item holds a plain pointer
    // to an object the session owns.
    session->GetDatabaseAccessItem().SetIniFile(session->GetIniFile());

    // Replacing the file destroys the first IniFile, so the access item's pointer has to move to
    // the new one.
    session->SetIniFile(std::make_unique<IniFile>("two.ini", 1));
    ASSERT_NE(session->GetIniFile(), nullptr);
    EXPECT_EQ(session->GetDatabaseAccessItem().GetIniFile(), session->GetIniFile())
        << "never left pointing to the ini file replaced";
    EXPECT_STREQ(session->GetIniFile()->Get("CONNECT", "CONNECTSTRING"), "two");
}

TEST(VantrelUser, SetUserIDKeepsTheIdAndAReadOnlyVariable) {
    const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    EXPECT_EQ(session->GetUserIDRef(), "");
    EXPECT_EQ(session->GetFullUserNameRef(), "");
    // The process environment's USERID is read-only for scripts, not for the session.
    session->GetEnvironment().putReadonly("USERID=from-process");
    session->SetUserID(u"M\u00fcller Anna");
    // The UTF-16 text is kept in the ANSI code page, where the umlaut is the single byte 0xFC. The
    // escape ends by itself because "l" is not a hex digit.
    EXPECT_EQ(session->GetUserIDRef(), "M\xfcller Anna");
    EXPECT_EQ(session->GetEnvironment().get("USERID").value_or("(unset)"), "M\xfcller Anna");
    EXPECT_EQ(session->GetEnvironment().isReadonly("USERID"), 1);
    // An ordinary put is refused with -1, yet SetUserID can still change the value, as the next
    // call shows.
    EXPECT_EQ(session->GetEnvironment().put("USERID=someone else"), -1);
    session->SetUserID(nullptr);
    EXPECT_EQ(session->GetUserIDRef(), "");
    // The variable remains with an empty value; had it been removed, "(unset)" would appear.
    EXPECT_EQ(session->GetEnvironment().get("USERID").value_or("(unset)"), "");
}

// GetConnectionHandles is more than a getter: it also records the calling session as the list's
// owner. The list is first fetched on behalf of the second session, so the change back to the
// first is visible.
TEST(VantrelUser, ConnectionHandlesRecordTheSessionAsOwner) {
    const CComPtr<CVANTRELUser> first = CVANTRELUser::Create();
    const CComPtr<CVANTRELUser> second = CVANTRELUser::Create();
    CConnectionList& list = first->GetConnectionHandles();
    EXPECT_EQ(&list, &first->GetDatabaseAccessItem().GetConnectionList(second.p));
    EXPECT_EQ(list.GetOwner(), second.p);
    // Called for its effect on the owner; the reference taken above still names the same list.
    first->GetConnectionHandles();
    EXPECT_EQ(list.GetOwner(), first.p);
}

} // namespace
