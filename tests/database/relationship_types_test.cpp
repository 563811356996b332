/*
 * Checks how ReadRelationshipTypes turns the rows of RELATIONSHIP_TYPE into an array closed by an
 * empty entry. Each table case first shapes the table over the handle's own connection, then reads
 * it, and a successful result is rendered as text so that content, order and number of entries are
 * compared at once. A row linking two different types yields a forward and then a reverse entry, a
 * row linking a type to itself yields one. A failed read must return false and leave the array
 * pointer null.
 */
#include "database/relationship_types.h"

#include "database/connection_base.h"
#include "database/vantrel_connection.h"
#include "platform/com/code_page.h"
#include "session_on_database.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using dbtest::B;

// "id: parent(length) -> child(length) in table [parent column, child column]".
std::string Describe(const RelationshipTypeEntry& e) {
    // A null text is shown as "(null)", so an entry with a missing text fails the comparison
    // readably instead of passing null to the conversion.
    auto text = [](const std::unique_ptr<WCHAR[]>& t) {
        return platform::com::WideToAnsi(t ? t.get() : u"(null)");
    };
    return text(e.id) + ": " + text(e.parentType) + "(" + std::to_string(e.parentTypeLength) +
           ") -> " + text(e.childType) + "(" + std::to_string(e.childTypeLength) + ") in " +
           text(e.table) + " [" + text(e.parentColumn) + ", " + text(e.childColumn) + "]";
}

// The entries up to the terminator, which must have every text null and both lengths 0.
std::vector<std::string> Entries(const RelationshipTypeArray& entries) {
    std::vector<std::string> described;
    const RelationshipTypeEntry* e = entries.get();
    // The array carries no count; a null id alone ends the walk, so the reader must always close
    // the array with such an entry.
    for (; e->id; ++e)
        described.push_back(Describe(*e));
    EXPECT_TRUE(!e->parentType && !e->childType && !e->table && !e->parentColumn &&
                !e->childColumn && e->parentTypeLength == 0 && e->childTypeLength == 0)
        << "terminator: " << Describe(*e);
    return described;
}

class RelationshipTypesTest : public dbtest::SessionOnDatabase {
protected:
    void SetUp() override {
        SessionOnDatabase::SetUp();
        DefaultEntryWithLogin();
        // Made after the default entry has its connect string and login, because the handle works
        // on that entry by name. No Reconnect is called here, unlike in ConnectedSession; Run
        // simply asks the handle for its connection.
        m_handle = std::make_unique<CVantrelConnection>(m_session.p, "QELDefaultConnection");
    }
    void Run(const std::string& statement) {
        m_handle->GetADOConnection()->Execute(B(statement), nullptr,
                                              adCmdText | adExecuteNoRecords);
    }
    // A RELATIONSHIP_TYPE of the test's own making in place of the installed one.
    void ReplaceTable(const std::string& columns) {
        // The table must exist at this point, since a plain DROP fails otherwise. A case that
        // leaves no table behind therefore has to come last in its list.
        Run("DROP TABLE RELATIONSHIP_TYPE");
        Run("CREATE TABLE RELATIONSHIP_TYPE (" + columns + ")");
    }

    std::unique_ptr<CVantrelConnection> m_handle;
};

TEST_F(RelationshipTypesTest, RowsGiveForwardReverseAndSameTypeEntriesWithTheirColumns) {
    // PARENT_ENTITY is 300 wide in the case using this, so the table holds the whole text and the
    // cut to 255 characters, in both text and length, happens in the read.
    const std::string longType(300, 'T');
    const std::string longCut(255, 'T');
    struct Case {
        const char* name;
        // Null: the installed table with every optional column (the cases that replace it come
        // last).
        const char* columns;
        std::vector<std::string> inserts;
        std::vector<std::string> want;
    };
    // Each optional column falls back by itself: the table to XREF_ELEMENT, the key columns to
    // PARENT_QELKEY and CHILD_QELKEY. So R1, with A_KEY given and no child column, reads [A_KEY,
    // CHILD_QELKEY]. Column names match in any case, but types compare by exact case: QEL.DOC and
    // qel.doc count as different and give two entries. A same-type row keeps parent before child
    // when the columns are given, as in [UPPER_KEY, LOWER_KEY], yet lists CHILD_QELKEY first when
    // both are defaults.
    const Case kCases[] = {
        {"installed table, empty", nullptr, {}, {}},
        {"installed table with every optional column",
         nullptr,
         {"INSERT INTO RELATIONSHIP_TYPE VALUES ('QEL.XREF.DOC.PART', 'QEL.DOC', 'QEL.PART', "
          "'XREF_PART', 'DOC_KEY', 'PART_KEY')",
          "INSERT INTO RELATIONSHIP_TYPE VALUES ('QEL.XREF.PART.PART', 'QEL.PART', 'QEL.PART', "
          "'XREF_PART', 'UPPER_KEY', 'LOWER_KEY')"},
         {"QEL.XREF.DOC.PART: QEL.DOC(7) -> QEL.PART(8) in XREF_PART [DOC_KEY, PART_KEY]",
          "QEL.XREF.DOC.PART: QEL.PART(8) -> QEL.DOC(7) in XREF_PART [PART_KEY, DOC_KEY]",
          "QEL.XREF.PART.PART: QEL.PART(8) -> QEL.PART(8) in XREF_PART [UPPER_KEY, LOWER_KEY]"}},
        {"without optional columns",
         "RELATIONSHIP_ID VARCHAR(80), PARENT_ENTITY VARCHAR(300), CHILD_ENTITY VARCHAR(80)",
         {"INSERT INTO RELATIONSHIP_TYPE VALUES ('QEL.XREF.DOC.LOCATION', 'QEL.DOC', "
          "'QEL.LOCATION')",
          "INSERT INTO RELATIONSHIP_TYPE VALUES ('QEL.XREF.DOC.DOC', 'QEL.DOC', 'QEL.DOC')",
          "INSERT INTO RELATIONSHIP_TYPE VALUES ('QEL.XREF.CASE', 'QEL.DOC', 'qel.doc')",
          "INSERT INTO RELATIONSHIP_TYPE VALUES ('QEL.XREF.LONG', '" + longType + "', 'QEL.X')"},
         {"QEL.XREF.DOC.LOCATION: QEL.DOC(7) -> QEL.LOCATION(12) in XREF_ELEMENT "
          "[PARENT_QELKEY, CHILD_QELKEY]",
          "QEL.XREF.DOC.LOCATION: QEL.LOCATION(12) -> QEL.DOC(7) in XREF_ELEMENT "
          "[CHILD_QELKEY, PARENT_QELKEY]",
          "QEL.XREF.DOC.DOC: QEL.DOC(7) -> QEL.DOC(7) in XREF_ELEMENT "
          "[CHILD_QELKEY, PARENT_QELKEY]",
          "QEL.XREF.CASE: QEL.DOC(7) -> qel.doc(7) in XREF_ELEMENT [PARENT_QELKEY, CHILD_QELKEY]",
          "QEL.XREF.CASE: qel.doc(7) -> QEL.DOC(7) in XREF_ELEMENT [CHILD_QELKEY, PARENT_QELKEY]",
          "QEL.XREF.LONG: " + longCut +
              "(255) -> QEL.X(5) in XREF_ELEMENT "
              "[PARENT_QELKEY, CHILD_QELKEY]",
          "QEL.XREF.LONG: QEL.X(5) -> " + longCut +
              "(255) in XREF_ELEMENT "
              "[CHILD_QELKEY, PARENT_QELKEY]"}},
        {"optional columns named in another case, one of them missing",
         "RELATIONSHIP_ID VARCHAR(80), PARENT_ENTITY VARCHAR(80), CHILD_ENTITY VARCHAR(80), "
         "TableName VARCHAR(80), parent_field_name VARCHAR(80)",
         {"INSERT INTO RELATIONSHIP_TYPE VALUES ('R1', 'A', 'B', 'LINKS', 'A_KEY')"},
         {"R1: A(1) -> B(1) in LINKS [A_KEY, CHILD_QELKEY]",
          "R1: B(1) -> A(1) in LINKS [CHILD_QELKEY, A_KEY]"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        if (c.columns)
            ReplaceTable(c.columns);
        else
            Run("DELETE FROM RELATIONSHIP_TYPE");
        for (const std::string& insert : c.inserts)
            Run(insert);
        RelationshipTypeArray entries;
        ASSERT_TRUE(m_handle->ReadRelationshipTypes(entries));
        // Fatal, because Entries dereferences the array without a check; even an empty table must
        // give an array holding the terminator.
        ASSERT_NE(entries, nullptr);
        EXPECT_EQ(Entries(entries), c.want);
    }
}

TEST_F(RelationshipTypesTest, AFailedReadHandsOutNoEntries) {
    struct Case {
        const char* name;
        const char* columns; // null: the table is dropped
        const char* insert;
    };
    // The replaced table comes before the dropped one, since ReplaceTable needs a table to drop.
    const Case kCases[] = {
        // The first row is read before the second fails: nothing of it may be handed out.
        {"NULL in a column of the second row",
         "RELATIONSHIP_ID VARCHAR(80), PARENT_ENTITY VARCHAR(80), CHILD_ENTITY VARCHAR(80), "
         "TABLENAME VARCHAR(80), PARENT_FIELD_NAME VARCHAR(80), CHILD_FIELD_NAME VARCHAR(80)",
         "INSERT INTO RELATIONSHIP_TYPE VALUES ('R1', 'A', 'B', 'LINKS', 'A_KEY', 'B_KEY'); "
         "INSERT INTO RELATIONSHIP_TYPE VALUES ('R2', 'A', 'C', NULL, 'A_KEY', 'C_KEY')"},
        {"no table", nullptr, nullptr},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        if (c.columns) {
            ReplaceTable(c.columns);
            Run(c.insert);
        } else {
            Run("DROP TABLE RELATIONSHIP_TYPE");
        }
        // Starts out non-null, so a null pointer afterwards proves that the failing call cleared
        // it.
        RelationshipTypeArray entries = std::make_unique<RelationshipTypeEntry[]>(1);
        EXPECT_FALSE(m_handle->ReadRelationshipTypes(entries));
        EXPECT_EQ(entries, nullptr);
    }
}

TEST_F(RelationshipTypesTest, AHandleWithoutEntryReadsNothing) {
    // The entry name is a valid one; it is the null session that leaves the handle without an
    // entry.
    CVantrelConnection unbound(nullptr, "QELDefaultConnection");
    RelationshipTypeArray entries;
    EXPECT_FALSE(unbound.ReadRelationshipTypes(entries));
    EXPECT_EQ(entries, nullptr);
}

} // namespace
