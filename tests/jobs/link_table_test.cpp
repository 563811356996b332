/*
 * Checks how the rows of RELATIONSHIP_TYPE become the entries of a LinkTable, and when they are
 * read. The tests change the database table with plain SQL, then either build a LinkTable on the
 * session or take the one its LinkElement keeps, and ask it for pairs of entity types. Order
 * matters: a table that has been read does not see rows added later. A failed read leaves an empty
 * table rather than a null pointer, and the LinkElement tries again at the next call.
 */
#include "jobs/link_table.h"

#include "database/session_on_database.h"
#include "jobs/link_element.h"
#include "platform/com/code_page.h"
#include "support/log_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using dbtest::B;

class LinkTableTest : public dbtest::SessionOnDatabase {
protected:
    void SetUp() override {
        SessionOnDatabase::SetUp();
        DefaultEntryWithLogin();
    }
    void Run(const std::string& statement) {
        CVantrelConnection handle(m_session.p, "QELDefaultConnection");
        handle.GetADOConnection()->Execute(B(statement), nullptr, adCmdText | adExecuteNoRecords);
    }
    // Fills three columns only; the link table's name and the key columns come from the defaults
    // of the database table.
    void AddRelationship(const char* id, const char* parent, const char* child) {
        Run(std::string("INSERT INTO RELATIONSHIP_TYPE (RELATIONSHIP_ID, PARENT_ENTITY, "
                        "CHILD_ENTITY) VALUES ('") +
            id + "', '" + parent + "', '" + child + "')");
    }
};

TEST_F(LinkTableTest, MatchesFindEntriesOfEqualTypesWithoutRegardToCase) {
    AddRelationship("QEL.XREF.CONTACT.DOC", "QEL.CONTACT", "QEL.DOC");
    AddRelationship("QEL.XREF.DOC.DOC", "QEL.DOC", "QEL.DOC");
    AddRelationship("QEL.XREF.CONTACT.DOC2", "QEL.CONTACT", "QEL.DOC");
    // A letter outside ASCII, to show that case is ignored for these too: the cases below ask with
    // a small and a capital umlaut.
    AddRelationship("QEL.XREF.\xC4RA", "QEL.\xC4RA", "QEL.DOC"); // code page 1252
    LinkTable table(m_session.p);

    struct Case {
        const char16_t* parent;
        const char16_t* child;
        std::vector<const char16_t*> ids; // the fitting entries' ids in table order
    };
    // Swapped types find the same ids in the same order, and the row with QEL.DOC on both sides is
    // found once, not twice. A dotted name alone makes no type hierarchy here: QEL.DOC.ENG does
    // not fit the rows for QEL.DOC. A null type fits nothing.
    const Case kCases[] = {
        {u"QEL.CONTACT", u"QEL.DOC", {u"QEL.XREF.CONTACT.DOC", u"QEL.XREF.CONTACT.DOC2"}},
        {u"qel.doc", u"Qel.Contact", {u"QEL.XREF.CONTACT.DOC", u"QEL.XREF.CONTACT.DOC2"}},
        {u"QEL.DOC", u"qel.doc", {u"QEL.XREF.DOC.DOC"}},
        {u"qel.ära", u"QEL.DOC", {u"QEL.XREF.ÄRA"}},
        {u"QEL.DOC", u"QEL.ÄRA", {u"QEL.XREF.ÄRA"}},
        {u"QEL.DOC", u"QEL.LOCATION", {}},
        {u"QEL.DOC.ENG", u"QEL.CONTACT", {}},
        {u"QEL.CONTACT", nullptr, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(platform::com::WideToAnsi(c.parent) + " -> " +
                     platform::com::WideToAnsi(c.child ? c.child : u"(null)"));
        ASSERT_EQ(table.CountMatches(c.parent, c.child), static_cast<int>(c.ids.size()));
        for (size_t i = 0; i < c.ids.size(); ++i) {
            const RelationshipTypeEntry* found =
                table.FindMatch(c.parent, c.child, static_cast<int>(i));
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(std::u16string(found->id.get()), c.ids[i]);
        }
        // An index just past the last match and a negative one both give null, so callers can
        // count up until null.
        EXPECT_EQ(table.FindMatch(c.parent, c.child, static_cast<int>(c.ids.size())), nullptr);
        EXPECT_EQ(table.FindMatch(c.parent, c.child, -1), nullptr);
    }
}

TEST_F(LinkTableTest, TheSessionsTableIsReadOnFirstUseAndKept) {
    LinkElement& links = m_session->GetLinkElement();
    // Added after GetLinkElement but before GetLinkTable: the row is found, so getting the
    // LinkElement alone does not read the table.
    AddRelationship("QEL.XREF.DOC.LOCATION", "QEL.DOC", "QEL.LOCATION");
    LinkTable* table = links.GetLinkTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->CountMatches(u"QEL.DOC", u"QEL.LOCATION"), 1);
    EXPECT_EQ(table->CountMatches(u"QEL.LOCATION", u"QEL.DOC"), 1);

    // Comes too late for the table already read: the same object is returned and the new pair
    // still has no match.
    AddRelationship("QEL.XREF.DOC.PART", "QEL.DOC", "QEL.PART");
    EXPECT_EQ(links.GetLinkTable(), table);
    EXPECT_EQ(table->CountMatches(u"QEL.DOC", u"QEL.PART"), 0);
}

TEST_F(LinkTableTest, ATableWhoseReadFailedIsReadAgainAtTheNextNeed) {
    LinkElement& links = m_session->GetLinkElement();
    Run("DROP TABLE RELATIONSHIP_TYPE");
    const LinkTable* unread = links.GetLinkTable();
    EXPECT_FALSE(unread->IsRead());
    EXPECT_EQ(unread->CountMatches(u"QEL.DOC", u"QEL.LOCATION"), 0);
    // The last three columns need their defaults, because they are NOT NULL and AddRelationship
    // does not fill them.
    Run("CREATE TABLE RELATIONSHIP_TYPE (RELATIONSHIP_ID VARCHAR(80) NOT NULL, PARENT_ENTITY "
        "VARCHAR(80) NOT NULL, CHILD_ENTITY VARCHAR(80) NOT NULL, TABLENAME VARCHAR(128) NOT NULL "
        "DEFAULT 'XREF_ELEMENT', PARENT_FIELD_NAME VARCHAR(128) NOT NULL DEFAULT 'PARENT_QELKEY', "
        "CHILD_FIELD_NAME VARCHAR(128) NOT NULL DEFAULT 'CHILD_QELKEY')");
    AddRelationship("QEL.XREF.DOC.LOCATION", "QEL.DOC", "QEL.LOCATION");
    // Asked for anew instead of using the earlier pointer, since this call is what triggers the
    // second read. After a successful read the table is kept, as the last check shows.
    const LinkTable* table = links.GetLinkTable();
    EXPECT_TRUE(table->IsRead());
    EXPECT_EQ(table->CountMatches(u"QEL.DOC", u"QEL.LOCATION"), 1);
    EXPECT_EQ(links.GetLinkTable(), table);
}

TEST_F(LinkTableTest, ATableThatCannotBeReadIsEmpty) {
    struct Case {
        const char* name;
        const char* statement;
    };
    // The order counts: the second case drops the table that the first one created. In the first
    // case R1 is a complete row that would fit A and B, yet it must not be found, because the NULL
    // in R2 discards the whole read.
    const Case kCases[] = {
        {"NULL in the second row",
         "DROP TABLE RELATIONSHIP_TYPE; CREATE TABLE RELATIONSHIP_TYPE (RELATIONSHIP_ID "
         "VARCHAR(80), PARENT_ENTITY VARCHAR(80), CHILD_ENTITY VARCHAR(80), TABLENAME "
         "VARCHAR(80)); INSERT INTO RELATIONSHIP_TYPE VALUES ('R1', 'A', 'B', 'XREF_ELEMENT'); "
         "INSERT INTO RELATIONSHIP_TYPE VALUES ('R2', 'A', 'C', NULL)"},
        {"no table", "DROP TABLE RELATIONSHIP_TYPE"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Run(c.statement);
        // The log may already hold such lines, so the test counts from here.
        const size_t logged = testsupport::LogMessages(3330).size();
        LinkTable table(m_session.p);
        EXPECT_EQ(table.CountMatches(u"A", u"B"), 0);
        EXPECT_EQ(table.FindMatch(u"A", u"B", 0), nullptr);
        // One line says why no relationship fits.
        const std::vector<std::string> lines = testsupport::LogMessages(3330);
        // Exactly one line is added although the table was asked twice. The assertion also keeps
        // back() from being called on an empty vector.
        ASSERT_EQ(lines.size(), logged + 1);
        EXPECT_EQ(lines.back(),
                  "LinkTable: RELATIONSHIP_TYPE cannot be read, no relationship of it fits");
    }
}

// Uses no fixture, so the session never gets a database connection. GetLinkTable must still return
// a table, one in which nothing fits.
TEST(LinkTableWithoutDatabase, ASessionWithoutConnectionHasAnEmptyTable) {
    const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    LinkTable* table = session->GetLinkElement().GetLinkTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->CountMatches(u"A", u"B"), 0);
}

} // namespace
