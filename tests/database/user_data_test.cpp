/*
 * Checks how a user's row, the active group's row and the membership rows turn into read-only
 * session variables, and how the validity dates among them decide whether an account may still be
 * used. The tests write rows through UserRows, fill a new session from them with SetUserDataFromDB
 * and compare its environment. Two tests go around that path: one publishes single columns from a
 * recordset, the other sets the date variables by hand before calling CheckAccountValidity. A
 * group has to be added before the user that names it, because the user row stores the group's
 * key.
 */
#include "base/date_text.h"
#include "session_on_database.h"
#include "user_rows.h"

#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using dbtest::B;
using dbtest::LinesWithCode;

class UserDataTest : public dbtest::ConnectedSession {
protected:
    void SetUp() override {
        ConnectedSession::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // UserRows has no default constructor and keeps the raw connection pointer, so it is
        // created only once the base SetUp has run.
        m_rows.emplace(Connection());
    }
    // The user's data read into a fresh session that the password check filled.
    HRESULT ReadInto(CVANTRELUser& session, const std::string& user) {
        // The password check comes first because it fills the session that SetUserDataFromDB then
        // reads for. The empty password suits users added with a NULL password, as the callers of
        // this helper do.
        EXPECT_EQ(m_entry->CheckPassword(&session, Connection(), B(user), B(""), true), 0);
        return m_entry->SetUserDataFromDB(&session, Connection());
    }
    static std::string Var(CVANTRELUser& session, const char* name) {
        return session.GetEnvironment().get(name).value_or("(unset)");
    }

    std::optional<dbtest::UserRows> m_rows;
};

TEST_F(UserDataTest, TheUsersAndTheActiveGroupsColumnsArePublished) {
    // Both extra texts start with a comma, as they are appended to the fixed columns and values of
    // the INSERT. The same holds for AddUser.
    const int group = m_rows->AddGroup(
        "ENG", ", VALID_UNTIL, DENY_LOGIN, FORCE_OFFICE, ROOTVIEW_WEB, ENVIRONMENT",
        ", '2031-01-31', '2', 'office', 'webroot', 'G=1'");
    m_rows->AddUser("o'neil", std::nullopt, group,
                    ", NAME, CHANGE_PWD, VALID_UNTIL, DENY_LOGIN, ENVIRONMENT",
                    ", 'Anna O''Neil', '1', '2030-06-15', '1', 'A=1'");
    const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    // The user is stored as o'neil and looked up as O'NEIL, which tests both the upper and lower
    // case match and the quote inside the name.
    ASSERT_EQ(ReadInto(*session, "O'NEIL"), S_OK);
    EXPECT_EQ(session->GetFullUserNameRef(), "Anna O'Neil");
    EXPECT_EQ(session->GetActiveGroupRef(), "ENG");
    // A column left NULL is published as an empty text, as FORCE_OFFICE_USER shows, but the two
    // group lists stay unset when the user has no membership rows. Dates lose their separators:
    // 2030-06-15 becomes 20300615.
    const std::vector<std::pair<const char*, const char*>> kWant = {
        {"FULL_USERNAME", "Anna O'Neil"},
        {"ACTIVE_GROUP", "ENG"},
        {"CHANGE_PWD", "1"},
        {"VALID_UNTIL_USER", "20300615"},
        {"DENY_LOGIN_USER", "1"},
        {"FORCE_OFFICE_USER", ""},
        {"ROOTVIEW_WEB_USER", ""},
        {"ENVIRONMENT_USER", "A=1"},
        {"VALID_UNTIL_GROUP", "20310131"},
        {"DENY_LOGIN_GROUP", "2"},
        {"FORCE_OFFICE_GROUP", "office"},
        {"ROOTVIEW_WEB_GROUP", "webroot"},
        {"ENVIRONMENT_GROUP", "G=1"},
        {"ADDITIONAL_GROUPS", "(unset)"},
        {"ALL_GROUPS", "(unset)"},
    };
    for (const auto& [name, value] : kWant) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Var(*session, name), value);
        // The flags are asked only for variables that exist.
        if (std::string(value) != "(unset)") {
            EXPECT_EQ(session->GetEnvironment().isReadonly(name), 1);
            EXPECT_EQ(session->GetEnvironment().isExport(name), 1);
        }
    }
}

TEST_F(UserDataTest, GroupListsFollowTheMembershipRows) {
    struct Case {
        std::vector<std::string> groups; // memberships in row order
        const char* active;
        const char* additional;
        const char* all;
    };
    // The lists keep the order of the rows and are not sorted: B, A with active group X gives B.A
    // and B.A.X. An active group that is also a member is not repeated. An empty group id still
    // takes its place, hence the leading dot in .A.C. Without memberships even ALL_GROUPS stays
    // unset, although there is an active group.
    const Case kCases[] = {
        {{"A", "B"}, "C", "A.B", "A.B.C"},   {{"A", "B"}, "A", "A.B", "A.B"},
        {{"ADMIN"}, "AD", "ADMIN", "ADMIN"}, {{"B", "A"}, "X", "B.A", "B.A.X"},
        {{"", "A"}, "C", ".A", ".A.C"},      {{}, "C", "(unset)", "(unset)"},
    };
    int n = 0;
    for (const Case& c : kCases) {
        const std::string user = "user" + std::to_string(++n);
        SCOPED_TRACE(user + " active " + c.active);
        // Group ids carry the user's name in front, so that each case has groups of its own.
        std::map<std::string, int> keys;
        // Returns one key for each name within a case, so an active group that is also a member
        // refers to the same row. The empty name gets no prefix, as its id must stay empty.
        const auto groupKey = [&](const std::string& name) {
            const std::string id = name.empty() ? std::string() : user + "_" + name;
            if (!keys.count(id))
                keys[id] = m_rows->AddGroup(id);
            return keys[id];
        };
        const int active = groupKey(c.active);
        const int key = m_rows->AddUser(user, std::nullopt, active);
        for (const std::string& group : c.groups)
            m_rows->AddMembership(key, groupKey(group));
        const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
        ASSERT_EQ(ReadInto(*session, user), S_OK);
        // Takes the user's prefix out of every entry, with one character more for the underscore:
        // user1_A.user1_B becomes A.B.
        const auto strip = [&](std::string text) {
            for (size_t at; (at = text.find(user + "_")) != std::string::npos;)
                text.erase(at, user.size() + 1);
            return text;
        };
        EXPECT_EQ(strip(Var(*session, "ADDITIONAL_GROUPS")), c.additional);
        EXPECT_EQ(strip(Var(*session, "ALL_GROUPS")), c.all);
    }
}

TEST_F(UserDataTest, AUserWithoutRowsGetsNoVariablesAndNoFailure) {
    const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    // Sets the id directly, since a password check has no row to work on for this user.
    session->SetUserID(u"ghost");
    EXPECT_EQ(m_entry->SetUserDataFromDB(session.p, Connection()), S_OK);
    for (const char* name :
         {"FULL_USERNAME", "ACTIVE_GROUP", "CHANGE_PWD", "VALID_UNTIL_GROUP", "ADDITIONAL_GROUPS"})
        EXPECT_EQ(Var(*session, name), "(unset)") << name;
}

TEST_F(UserDataTest, ColumnValuesBecomeTextsByTheirType) {
    // The first SELECT gives no row and serves to bring in the VALID_UNTIL column; the single row
    // comes from the second.
    _RecordsetPtr rows = Connection()->Execute(
        B("SELECT 7 AS NUMBER_COLUMN, 'text' AS TEXT_COLUMN, NULL AS NULL_COLUMN, "
          "VALID_UNTIL FROM VTL_USER WHERE 1 = 0 UNION ALL SELECT 7, 'text', NULL, NULL"),
        nullptr, adCmdText);
    ASSERT_FALSE(rows->GetEOF());
    // The time of day is there to show that only the date is published.
    m_rows->AddUser("dated", std::nullopt, 0, ", VALID_UNTIL", ", '2009-01-14 10:20:00'");
    _RecordsetPtr dates = Connection()->Execute(
        B("SELECT VALID_UNTIL AS D FROM VTL_USER WHERE USERID = 'dated'"), nullptr, adCmdText);
    struct Case {
        _Recordset* rows;
        const char16_t* column;
        const char* defaultText;
        const char* want;
    };
    // A number that is neither text nor date becomes an empty text. The default is used when the
    // column is missing, and a default of blanks ends up empty.
    const Case kCases[] = {
        {rows, u"NUMBER_COLUMN", nullptr, ""},      {rows, u"TEXT_COLUMN", nullptr, "text"},
        {rows, u"NULL_COLUMN", nullptr, ""},        {rows, u"MISSING", nullptr, ""},
        {rows, u"MISSING", "fallback", "fallback"}, {rows, u"MISSING", "  ", ""},
        {dates, u"D", nullptr, "20090114"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(platform::com::WideToAnsi(c.column));
        // A new session for each case, because VAR is read-only once it has been published.
        const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
        m_entry->PublishUserColumn(session.p, c.rows, "VAR", CComBSTR(c.column), c.defaultText);
        EXPECT_EQ(Var(*session, "VAR"), c.want);
        EXPECT_EQ(session->GetEnvironment().isReadonly("VAR"), 1);
    }
}

TEST_F(UserDataTest, AnAccountIsValidThroughTheDayOfItsLimit) {
    // Read once, so that the three days are counted from the same moment.
    const std::time_t now = std::time(nullptr);
    char today[16];
    char yesterday[16];
    char tomorrow[16];
    timestamp_fmt(today, now);
    timestamp_fmt(yesterday, now - 24 * 3600);
    timestamp_fmt(tomorrow, now + 24 * 3600);
    // Cuts each text after its eight date digits, the form in which the variables hold a day.
    for (char* day : {today, yesterday, tomorrow})
        day[8] = '\0';
    struct Case {
        std::optional<std::string> user;
        std::optional<std::string> group;
        HRESULT want;
    };
    // The user's own limit decides when there is one: tomorrow for the user outweighs yesterday
    // for the group, and the reverse fails. An unset or empty user limit leaves the decision to
    // the group's, and 0 does not count as a past day. Today still passes, and with no limit at
    // all the account is valid.
    const Case kCases[] = {
        {today, std::nullopt, S_OK},
        {yesterday, std::nullopt, E_FAIL},
        {std::nullopt, yesterday, E_FAIL},
        {"", yesterday, E_FAIL},
        {"0", tomorrow, S_OK},
        {tomorrow, yesterday, S_OK},
        {yesterday, tomorrow, E_FAIL},
        {std::nullopt, std::nullopt, S_OK},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.user.value_or("(unset)") + " / " + c.group.value_or("(unset)"));
        const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
        session->SetUserID(u"anna");
        if (c.user)
            session->GetEnvironment().putReadonly(("VALID_UNTIL_USER=" + *c.user).c_str());
        if (c.group)
            session->GetEnvironment().putReadonly(("VALID_UNTIL_GROUP=" + *c.group).c_str());
        // Taken before the call, as the log keeps earlier lines; a refusal must add exactly one
        // and a valid account none.
        const int logged = LinesWithCode("errlog.err", 2047);
        EXPECT_EQ(m_entry->CheckAccountValidity(session.p), c.want);
        EXPECT_EQ(LinesWithCode("errlog.err", 2047), logged + (c.want == S_OK ? 0 : 1));
    }
    EXPECT_NE(testsupport::ReadFile("errlog.err")
                  .find("error: Account is not valid any more (anna -> valid until: " +
                        std::string(yesterday) + ")"),
              std::string::npos);
}

} // namespace
