/*
 * Tests how CRemoteDBUtils splits a dotted SQL name into server, database, owner and object, from
 * plain text and from a token stream that the caller goes on parsing. Further tests cover names
 * with parts left out, bracket removal, filling in parts from another name and telling remote
 * names from local ones. The last suite needs a database: it feeds names ending in a dot to three
 * callers of the reader and expects each to refuse them, once per server personality.
 */
#include "database/remote_db_utils.h"

#include "database/view_test_support.h"
#include "script/qel_token.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using dbtest::LinesWithCode;

TEST(RemoteDBUtils, ReadsOneToFourPartsKeepingBrackets) {
    struct Case {
        const char* text;
        const char* server;
        const char* database;
        const char* owner;
        const char* object;
        const char* rest;
    };
    // Parts are assigned from the right, so a single part is the object and two are owner and
    // object. Reading stops after four parts, which is why A.B.C.D.E loses its E, and at a word
    // not joined by a dot, such as "where". Leading blanks are dropped, and null reads like an
    // empty text.
    const Case kCases[] = {
        {"ELEMENT", "", "", "", "ELEMENT", "ELEMENT"},
        {"dbo.ELEMENT", "", "", "dbo", "ELEMENT", "dbo.ELEMENT"},
        {"Plant.dbo.ELEMENT", "", "Plant", "dbo", "ELEMENT", "Plant.dbo.ELEMENT"},
        {"SRV.Plant.dbo.ELEMENT", "SRV", "Plant", "dbo", "ELEMENT", "SRV.Plant.dbo.ELEMENT"},
        {"A.B.C.D.E", "A", "B", "C", "D", "A.B.C.D"},
        {"[Main Server].Plant.dbo.[Document List]", "[Main Server]", "Plant", "dbo",
         "[Document List]", "[Main Server].Plant.dbo.[Document List]"},
        {"  dbo.T where x", "", "", "dbo", "T", "dbo.T"},
        {"", "", "", "", "", ""},
        {nullptr, "", "", "", "", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        // The defaults are only carried along: GetServer and GetDatabase stay empty for a name
        // that lacks those parts.
        const CRemoteDBUtils name(c.text, "DefDb", "DefSrv");
        EXPECT_EQ(name.GetServer(), c.server);
        EXPECT_EQ(name.GetDatabase(), c.database);
        EXPECT_EQ(name.GetOwner(), c.owner);
        EXPECT_EQ(name.GetObjectName(), c.object);
        EXPECT_EQ(name.GetRest(), c.rest);
        EXPECT_EQ(name.GetDefaultDatabase(), "DefDb");
        EXPECT_EQ(name.GetDefaultServer(), "DefSrv");
    }
}

TEST(RemoteDBUtils, LeavesTheStreamOnTheFirstTokenAfterTheName) {
    struct Case {
        const char* text;
        const char* next;
    };
    // The stream is left at the rest of the text: a procedure's argument list, or the dot before a
    // fifth part.
    const Case kCases[] = {{"dbo.p(1,2)", "(1,2)"}, {"A.B.C.D.E", ".E"}, {"x", ""}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        QEL_TOKEN stream(c.text, static_cast<unsigned>(std::strlen(c.text)), 0);
        const CRemoteDBUtils name(&stream, "", "");
        EXPECT_STREQ(stream.current(), c.next);
    }
    // 10 is the length of the text without its terminating zero.
    QEL_TOKEN stream("dbo.p(1,2)", 10, 0);
    const CRemoteDBUtils name(&stream, "", "");
    EXPECT_EQ(name.GetOwner(), "dbo");
    EXPECT_EQ(name.GetObjectName(), "p");
    EXPECT_EQ(name.GetRest(), "dbo.p");
}

TEST(RemoteDBUtils, APartLeftOutBehindADotMakesTheNameIncomplete) {
    struct Case {
        const char* text;
        const char* database;
        const char* owner;
        const char* object;
        const char* rest;
        bool complete;
        const char* next; // the stream's token afterwards
    };
    // A trailing dot counts as an empty object and shifts the others left, so in
    // "dbo.some_procedure." dbo lands in the database and some_procedure in the owner. A leading
    // dot is skipped and missing from the rest: ".T" is a complete T. "A.B.C.D." is complete too,
    // because four parts end the name and the last dot stays in the stream. Complete does not mean
    // that an object is present, as the empty text shows.
    const Case kCases[] = {
        {"dbo.some_procedure.", "dbo", "some_procedure", "", "dbo.some_procedure.", false, ""},
        {"x. ", "", "x", "", "x.", false, ""},
        {".", "", "", "", "", false, ""},
        {"db..T(1)", "db", "", "T", "db..T", false, "(1)"},
        {"..", "", "", "", ".", false, ""},
        {"A.B.C.D.", "B", "C", "D", "A.B.C.D", true, "."},
        {".T", "", "", "T", "T", true, ""},
        {"", "", "", "", "", true, ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        const std::string text = c.text;
        QEL_TOKEN stream(text.c_str(), static_cast<unsigned>(text.size()), 0);
        const CRemoteDBUtils name(&stream, "", "");
        EXPECT_EQ(name.GetDatabase(), c.database);
        EXPECT_EQ(name.GetOwner(), c.owner);
        EXPECT_EQ(name.GetObjectName(), c.object);
        EXPECT_EQ(name.GetRest(), c.rest);
        EXPECT_EQ(name.IsComplete(), c.complete);
        EXPECT_EQ(CRemoteDBUtils(c.text, "", "").IsComplete(), c.complete);
        EXPECT_STREQ(stream.current(), c.next);
    }
}

TEST(RemoteDBUtils, StripBracketsRemovesOneEnclosingPair) {
    struct Case {
        const char* text;
        const char* want;
    };
    // A bracket without its partner stays, and nested pairs lose just the outer one, so "[[A]]"
    // becomes "[A]".
    const Case kCases[] = {{"[A]", "A"},     {"A]", "A]"}, {"[A", "[A"},
                           {"[[A]]", "[A]"}, {"[]", ""},   {"", ""}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        CRemoteDBUtils::StripBrackets(text);
        EXPECT_EQ(text, c.want);
    }
}

TEST(RemoteDBUtils, QualifiesFullyRemoteAndLike) {
    EXPECT_FALSE(CRemoteDBUtils("Plant.dbo.ELEMENT", "", "").IsFullyQualified());
    EXPECT_TRUE(CRemoteDBUtils("SRV.Plant.dbo.ELEMENT", "", "").IsFullyQualified());

    CRemoteDBUtils element("ELEMENT", "", "");
    // QualifyLike changes the name itself besides returning the text, so the getters below see the
    // parts taken over from the view.
    EXPECT_EQ(element.QualifyLike("Plant.dbo.VIEW1"), "Plant.dbo.ELEMENT");
    EXPECT_EQ(element.GetDatabase(), "Plant");
    EXPECT_EQ(element.GetOwner(), "dbo");
    CRemoteDBUtils owned("sales.ORD", "", "");
    // Only missing parts are taken over: server and database come from the view, while the name's
    // own owner, sales, wins over dbo.
    EXPECT_EQ(owned.QualifyLike("SRV.Plant.dbo.VIEW1"), "SRV.Plant.sales.ORD");

    struct Case {
        const char* other;
        bool remote;
    };
    // The argument is judged against the defaults db and S1, and a part it lacks counts as local.
    // The comparison is by exact case, so s1 and DB are remote.
    const Case kCases[] = {
        {"dbo.T", false},         {"s1.db.dbo.T", true}, {"S1.db.dbo.T", false},
        {"S1.other.dbo.T", true}, {"other.dbo.T", true}, {"DB.dbo.T", true},
        {"db.dbo.T", false},
    };
    const CRemoteDBUtils defaults("T", "db", "S1");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.other);
        EXPECT_EQ(defaults.IsRemote(c.other), c.remote);
    }
}

// A name whose last part is missing reaches the name reader from a script command, a folder name
// and a view text kept in the database; each caller fails in its ordinary way, on both server
// personalities.
class NamesEndingInADot : public viewtest::ViewOnDatabase,
                          public testing::WithParamInterface<bool> {
protected:
    NamesEndingInADot() : ViewOnDatabase(GetParam()) {}
};

TEST_P(NamesEndingInADot, AreRefusedByEachCaller) {
    CVantrelConnection handle(m_session.p, "QELDefaultConnection");
    ASSERT_TRUE(handle.Reconnect());
    for (const char* command : {"dbo.some_procedure.", "qel_purge_vuv.", "."}) {
        SCOPED_TRACE(command);
        // The log keeps growing from command to command, so the check is on the increase: exactly
        // one new entry with the code for each.
        const int before = LinesWithCode("errlog.err", 2065);
        EXPECT_EQ(handle.ExecuteSQLCommand(dbtest::B(command)), E_FAIL);
        EXPECT_EQ(LinesWithCode("errlog.err", 2065), before + 1);
    }

    EXPECT_EQ(Folder("dbo.DEMO_DOCUMENT."), nullptr);
    EXPECT_NE(testsupport::ReadFile("errlog.err").find("Folder DBO.DEMO_DOCUMENT. could not be"),
              std::string::npos);

    Run("CREATE TABLE T1 (X INT)");
    Run("CREATE VIEW V_DOT AS SELECT a.X FROM T1 a");
    // A CREATE VIEW with a table name ending in a dot is not valid SQL, so the view is made with a
    // good text and its stored copy is changed afterwards.
    Run("UPDATE server_view_texts SET ctext = 'CREATE VIEW V_DOT AS SELECT a.X FROM T1 .' "
        "WHERE view_name = 'V_DOT'");
    CComPtr<CVantrelFolder> folder;
    folder.Attach(CVantrelFolder::CreateFolder(u"V_DOT", m_session.p));
    const CDBObjDefView view(CComBSTR(u"V_DOT"), folder);
    // The incomplete name leaves no table definition at all, and the log names it with the blank
    // before the dot kept.
    EXPECT_TRUE(view.GetTabDef().empty());
    EXPECT_NE(testsupport::ReadFile("errlog.err").find("incomplete table name T1 ."),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Personalities, NamesEndingInADot, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             // Becomes the suffix of the test's name; true selects Oracle,
                             // matching the flag the fixture passes to its base.
                             return info.param ? "Oracle" : "MSSql";
                         });

} // namespace
