// LinkElement on both personalities: the relationships that fit two elements, the links of exactly
// one or of a named relationship, the rows CreateLink writes, its switches, and the database's
// cycle check with its answers.
#include "jobs/link_element.h"

#include "base/product_identity.h"
#include "database/connection_base.h"
#include "database/vantrel_connection.h"
#include "link_fixture.h"
#include "platform/com/code_page.h"
#include "session/db_data_sync_request.h"
#include "support/log_lines.h"
#include "support/record_double.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using linktest::CheckDouble;
using linktest::PersonalityLinks;
using Lines = std::vector<std::string>;

std::string Text(const WCHAR* wide) {
    return wide != nullptr ? platform::com::WideToAnsi(wide) : "(null)";
}

TEST_P(PersonalityLinks, TheRelationshipsThatFitARecordAndAChildType) {
    // DEMO.DRAWING derives from DEMO.ITEM.
    AddRelationship("R.DERIVED", "DEMO.ITEM", "DEMO.ITEM");
    AddRelationship("R.EXACT", "DEMO.DRAWING", "DEMO.DRAWING");
    AddRelationship("R.HALF", "DEMO.ITEM", "DEMO.DRAWING");
    AddRelationship("EXACT", "DEMO.ITEM", "DEMO.ITEM");
    AddRelationship("R.EXACT2", "DEMO.DRAWING", "DEMO.DRAWING");
    AddElement(9001, "DEMO.DRAWING");
    AddElement(9002, "DEMO.ITEM");
    LogIn();
    const CComPtr<IRecordBuffer> drawing = Element(9001);
    const CComPtr<IRecordBuffer> item = Element(9002);
    testsupport::RecordDouble untyped;

    struct Case {
        const char* name;
        IRecordBuffer* record;
        const WCHAR* child;
        std::vector<const char*> ids; // GetRelationshipId from 0 on
        const char* list;             // GetRelationshipIds
    };
    const Case kCases[] = {
        // Exact fits go in front, the last found first; an id found twice (R.HALF both ways) and
        // an id that ends another one (EXACT) are listed once each.
        {"drawing and drawing",
         drawing,
         u"DEMO.DRAWING",
         {"R.DERIVED", "R.EXACT", "R.HALF", "R.HALF", "EXACT", "R.EXACT2"},
         "R.EXACT2 R.EXACT R.DERIVED R.HALF EXACT"},
        {"item and drawing",
         item,
         u"demo.drawing",
         {"R.DERIVED", "R.HALF", "EXACT"},
         "R.HALF R.DERIVED EXACT"},
        {"item and item", item, u"DEMO.ITEM", {"R.DERIVED", "EXACT"}, "EXACT R.DERIVED"},
        {"no fitting type", drawing, u"T.NONE", {}, "(null)"},
        {"no child type", drawing, nullptr, {}, "(null)"},
        {"no record", nullptr, u"DEMO.ITEM", {}, "(null)"},
        {"an empty entity type", &untyped, u"DEMO.ITEM", {}, "(null)"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Links().CountRelationships(c.record, c.child), static_cast<int>(c.ids.size()));
        for (size_t i = 0; i <= c.ids.size(); ++i)
            EXPECT_EQ(Text(Links().GetRelationshipId(c.record, c.child, static_cast<int>(i))),
                      i < c.ids.size() ? c.ids[i] : "(null)");
        const std::optional<std::u16string> list = Links().GetRelationshipIds(c.record, c.child);
        EXPECT_EQ(list ? platform::com::WideToAnsi(*list) : "(null)", c.list);
    }
}

TEST_P(PersonalityLinks, LinkAndLinkByIdChooseTheRelationship) {
    AddRelationship("T.XREF.AB", "T.A", "T.B");
    AddRelationship("T.XREF.AC", "T.A", "T.C");
    AddRelationship("T.XREF.AC2", "T.A", "T.C");
    AddElement(9001, "T.A");
    AddElement(9002, "T.B");
    AddElement(9003, "T.C");
    AddElement(9004, "T.D");
    LogIn();
    testsupport::RecordDouble untyped;
    struct Case {
        const char* name;
        int first;
        int second;
        const WCHAR* id; // null: Link
        int result;
        Lines rows; // after the call
    };
    const Case kCases[] = {
        {"no fitting relationship", 9001, 9004, nullptr, 2, {}},
        {"two fitting relationships", 9001, 9003, nullptr, 3, {}},
        {"an entity type missing", 9001, -1, nullptr, 1, {}},
        {"a record missing", 9001, 0, nullptr, 1, {}},
        {"an unknown id", 9001, 9003, u"T.XREF.AB", 2, {}},
        {"no id", 9001, 9003, u"", 2, {}},
        {"one of two by id in any case",
         9001,
         9003,
         u"t.xref.Ac2",
         0,
         {"9001 9003 T.XREF.AC2 - demo DEMO"}},
        {"the one fitting relationship, from the child's side",
         9002,
         9001,
         nullptr,
         0,
         {"9001 9003 T.XREF.AC2 - demo DEMO", "9001 9002 T.XREF.AB - demo DEMO"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const CComPtr<IRecordBuffer> first = Element(c.first);
        const CComPtr<IRecordBuffer> second = c.second > 0    ? Element(c.second)
                                              : c.second == 0 ? nullptr
                                                              : &untyped;
        const int result =
            c.id ? Links().LinkById(first, second, c.id, {}) : Links().Link(first, second, {});
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(Rows(), c.rows);
    }
    EXPECT_EQ(Links().LinkById(Element(9001), Element(9002), nullptr, {}), 1);
}

TEST_P(PersonalityLinks, TheRowHoldsKeysOptionsPositionOwnerAndGroup) {
    AddRelationship("T.XREF.AB", "T.A", "T.B");
    for (int key = 9001; key <= 9010; ++key)
        AddElement(key, key % 2 ? "T.A" : "T.B");
    LogIn();
    struct Case {
        const char* name;
        LinkOptions options;
        const char* row;      // with NUMBER1
        const char* position; // as the check gets it
    };
    const Case kCases[] = {
        {"no options", {}, "T.XREF.AB - demo DEMO -", "0"},
        {"a position", {u"POSITION=5"}, "T.XREF.AB 5 demo DEMO -", "5"},
        {"an empty position", {u"POSITION="}, "T.XREF.AB 0 demo DEMO -", "0"},
        {"a field it lacks, a nameless and a bare entry, switches no fields",
         {u"NO_SUCH_FIELD=1", u"=7", u"NUMBER1=2.5", u"__dbsync__=1", u"__NORECURSIVECHECK__=0",
          u"OWNER_GROUP"},
         "T.XREF.AB - demo DEMO 2.5",
         "0"},
        {"owner and group of the session, not of the options",
         {u"OWNER=other", u"OWNER_GROUP=OTHERS", u"POSITION=1,5"},
         "T.XREF.AB 1,5 demo DEMO -",
         "1,5"},
    };
    int key = 9001;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Run("DELETE FROM XREF_ELEMENT");
        const CheckDouble check("0");
        const int parent = key++;
        const int child = key++;
        EXPECT_EQ(Links().Link(Element(parent), Element(child), c.options), 0);
        EXPECT_EQ(Rows(", NUMBER1"),
                  Lines{std::to_string(parent) + " " + std::to_string(child) + " " + c.row});
        EXPECT_EQ(CheckDouble::Calls(),
                  Lines{" |" + std::to_string(child) + "|" + std::to_string(parent) +
                        "|T.XREF.AB|" + c.position + "|1"});
    }
}

TEST_P(PersonalityLinks, BlankUserAndGroupLeaveOwnerAndGroupEmpty) {
    AddRelationship("T.XREF.AB", "T.A", "T.B");
    AddElement(9001, "T.A");
    AddElement(9002, "T.B");
    LogIn();
    m_session->SetUserID(u" \t");
    m_session->SetActiveGroup(u"");
    EXPECT_EQ(Links().Link(Element(9001), Element(9002), {}), 0);
    EXPECT_EQ(Rows(), Lines{"9001 9002 T.XREF.AB - - -"});
}

TEST_P(PersonalityLinks, AnElementIsNotLinkedToItself) {
    AddRelationship("R.SELF", "DEMO.ITEM", "DEMO.ITEM", "CHILD_QELKEY", "PARENT_QELKEY");
    AddElement(9001, "DEMO.ITEM");
    LogIn();
    const CheckDouble check("0");
    EXPECT_EQ(Links().Link(Element(9001), Element(9001), {}), 4);
    EXPECT_TRUE(Rows().empty());
    EXPECT_TRUE(CheckDouble::Calls().empty());
}

// An element that another session deleted after it was read is linked to nothing: the call fails
// and writes no link to a missing row, whichever of the two is gone.
TEST_P(PersonalityLinks, AnElementDeletedMeanwhileIsNotLinked) {
    AddRelationship("T.XREF.AB", "T.A", "T.B");
    AddElement(9001, "T.A");
    AddElement(9002, "T.B");
    LogIn();
    const struct {
        int gone;
        const char* type;
    } kCases[] = {{9001, "T.A"}, {9002, "T.B"}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.gone);
        const CComPtr<IRecordBuffer> first = Element(9001);
        const CComPtr<IRecordBuffer> second = Element(9002);
        Run("DELETE FROM ELEMENT WHERE QELKEY = " + std::to_string(c.gone));
        EXPECT_EQ(Links().Link(first, second, {}), LinkElement::kMissing);
        EXPECT_TRUE(Rows().empty());
        AddElement(c.gone, c.type);
    }
}

TEST_P(PersonalityLinks, TheChecksAnswers) {
    AddRelationship("T.XREF.AB", "T.A", "T.B");
    AddElement(9001, "T.A");
    AddElement(9002, "T.B");
    LogIn();
    const std::string title = CProductIdentity::GetInstance()->GetFullTitle();
    const std::string version = m_session->GetProductInfo(2);
    const std::string call =
        "___LinkElement: #(YRQSFKT:qel_recursive_check521(' ',9002.00000,9001.00000,T.XREF.AB,0,"
        "1))";
    // An answer the check should not give blames the procedure's version; a call that did not
    // run gives the database's reason.
    const auto odd = [&](const std::string& shown) {
        return "___LinkElement, error in serverside Procedure qel_recursive_check521 \"" + shown +
               "\" (check compatiblity with " + title + " " + version + ")";
    };
    struct Case {
        const char* name;
        std::optional<std::string> answer;
        int result;
        std::string first; // the first error-log line; empty: no lines
    };
    const Case kCases[] = {
        {"the link exists", "1", 1, ""},
        {"a cycle", "2", 6, ""},
        {"an empty answer", "", 30, odd("unknown error")},
        {"a longer answer", "12", 30, odd("12")},
        {"a failed call", std::nullopt, 30,
         "___LinkElement, serverside Procedure qel_recursive_check521 cannot be run: the check is "
         "out of order"},
        {"any other one-character answer", "x", 0, ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const size_t logged = testsupport::LogMessages(3331).size();
        const CheckDouble check(c.answer);
        EXPECT_EQ(Links().Link(Element(9001), Element(9002), {}), c.result);
        EXPECT_EQ(CheckDouble::Calls().size(), 1u);
        EXPECT_EQ(Rows().size(), c.result == 0 ? 1u : 0u);
        const Lines all = testsupport::LogMessages(3331);
        const Lines lines(all.begin() + static_cast<long>(logged), all.end());
        if (c.first.empty()) {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        EXPECT_EQ(lines, (Lines{c.first, call}));
    }
}

TEST_P(PersonalityLinks, NoCheckWhenTheOptionsSaySo) {
    AddRelationship("T.XREF.AB", "T.A", "T.B");
    for (int key = 9001; key <= 9004; ++key)
        AddElement(key, key % 2 ? "T.A" : "T.B");
    LogIn();
    m_session->GetEnvironment().put("_DB_TRACE_=1");
    const auto traced = [] {
        return testsupport::ReadFile("dbms_log.txt").find("qel_recursive_check521") !=
               std::string::npos;
    };
    EXPECT_EQ(Links().Link(Element(9001), Element(9002), {u"__NoRecursiveCheck__=1"}), 0);
    EXPECT_FALSE(traced());
    EXPECT_EQ(Links().Link(Element(9003), Element(9004), {u"__NoRecursiveCheck__=no"}), 0);
    EXPECT_TRUE(traced());
    EXPECT_EQ(Rows().size(), 2u);
}

TEST_P(PersonalityLinks, DbSyncZeroQueuesNoNotificationAndRestoresTheFlag) {
    AddRelationship("T.XREF.AB", "T.A", "T.B");
    for (int key = 9001; key <= 9004; ++key)
        AddElement(key, key % 2 ? "T.A" : "T.B");
    LogIn();
    // The default connection knows the change journal, so that writes queue notifications.
    CVantrelConnection handle(m_session.p, "QELDefaultConnection");
    ASSERT_TRUE(handle.Reconnect());
    m_session->GetDatabaseAccessItem().GetConnectionById(0)->CheckSystemObjects(
        m_session.p, handle.GetADOConnection());
    // A log row written after the link would empty the queue first.
    m_session->GetLogEventFilter().SwitchLoggingOff();
    const auto xrefNotifications = [&] {
        int count = 0;
        for (const DBDataSyncRequest& request : m_session->GetQueuedDBDataSync())
            count += request.baseTable == "XREF_ELEMENT";
        return count;
    };
    ASSERT_TRUE(m_session->IsDeferringDBDataSync());
    EXPECT_EQ(Links().Link(Element(9001), Element(9002), {u"__DbSync__=0"}), 0);
    EXPECT_EQ(xrefNotifications(), 0);
    EXPECT_TRUE(m_session->IsDeferringDBDataSync());
    EXPECT_EQ(Links().Link(Element(9003), Element(9004), {u"__DbSync__=1"}), 0);
    EXPECT_EQ(xrefNotifications(), 1);
    EXPECT_TRUE(m_session->IsDeferringDBDataSync());
}

TEST_P(PersonalityLinks, TheCycleCheckSeesTheRowsAsTheyWillStand) {
    // A relationship of a type with itself stores the first record as the child; a relationship
    // between two types is stored from its parent type's side, and one of the other way round
    // lets a B element have A children.
    AddRelationship("R.SELF", "DEMO.ITEM", "DEMO.ITEM", "CHILD_QELKEY", "PARENT_QELKEY");
    AddRelationship("T.XREF.AB", "T.A", "T.B");
    AddRelationship("T.XREF.BA", "T.B", "T.A");
    for (int key : {9001, 9002, 9003})
        AddElement(key, "DEMO.DRAWING");
    AddElement(9011, "T.A");
    AddElement(9012, "T.B");
    // Rows that form a cycle already: the walk below them ends.
    AddElement(9021, "DEMO.ITEM");
    AddElement(9022, "DEMO.ITEM");
    AddElement(9023, "DEMO.ITEM");
    Run("INSERT INTO XREF_ELEMENT (QELKEY, PARENT_QELKEY, CHILD_QELKEY, RELATIONSHIP_ID) VALUES "
        "(1, 9021, 9022, 'R.SELF')");
    Run("INSERT INTO XREF_ELEMENT (QELKEY, PARENT_QELKEY, CHILD_QELKEY, RELATIONSHIP_ID) VALUES "
        "(2, 9022, 9021, 'R.SELF')");
    LogIn();
    struct Case {
        const char* name;
        int first;
        int second;
        const WCHAR* id;
        int result;
    };
    const Case kCases[] = {
        {"9001 under 9002", 9001, 9002, nullptr, 0},
        {"9002 under 9001", 9002, 9001, nullptr, 6},
        {"9001 under 9002 again", 9001, 9002, nullptr, 1},
        {"9002 under 9003", 9002, 9003, nullptr, 0},
        {"9003 under 9001, round the three", 9003, 9001, nullptr, 6},
        {"9012 under 9011", 9011, 9012, u"T.XREF.AB", 0},
        {"the same from the child's side", 9012, 9011, u"T.XREF.AB", 1},
        {"9011 under 9012", 9012, 9011, u"T.XREF.BA", 6},
        {"below a cycle", 9021, 9023, nullptr, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const int result = c.id ? Links().LinkById(Element(c.first), Element(c.second), c.id, {})
                                : Links().Link(Element(c.first), Element(c.second), {});
        EXPECT_EQ(result, c.result);
    }
    EXPECT_EQ(Rows(), (Lines{"9021 9022 R.SELF - - -", "9022 9021 R.SELF - - -",
                             "9002 9001 R.SELF - demo DEMO", "9003 9002 R.SELF - demo DEMO",
                             "9011 9012 T.XREF.AB - demo DEMO", "9023 9021 R.SELF - demo DEMO"}));
}

INSTANTIATE_TEST_SUITE_P(Personalities, PersonalityLinks, testing::Bool(),
                         linktest::PersonalityName);

} // namespace
