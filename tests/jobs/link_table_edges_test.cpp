// The link table of a logged-in session on both personalities: entity types that fit along the
// demo's type hierarchy (DEMO.DRAWING derives from DEMO.ITEM), the entries a row gives, and the
// dump of the table.
#include "jobs/link_table.h"

#include "link_fixture.h"
#include "platform/com/code_page.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

class LinkTableEdges : public linktest::PersonalityLinks {};

// The text Dump writes.
std::string DumpOf(const LinkTable& table) {
    char* text = nullptr;
    size_t size = 0;
    std::FILE* memory = open_memstream(&text, &size);
    table.Dump(memory);
    // open_memstream guarantees text and size only after a flush or close, so the stream is closed
    // before they are read. The buffer comes from malloc and belongs to the caller, hence the copy
    // and the free.
    std::fclose(memory);
    const std::string dump(text, size);
    std::free(text);
    return dump;
}

TEST_P(LinkTableEdges, TypesFitAlongTheHierarchy) {
    AddRelationship("X.CONTACT.ITEM", "QEL.CONTACT", "DEMO.ITEM");
    AddRelationship("X.ITEM.ITEM", "DEMO.ITEM", "DEMO.ITEM", "CHILD_QELKEY", "PARENT_QELKEY");
    const LinkTable table(&LogIn());
    struct Case {
        const char* name;
        const char16_t* parent;
        const char16_t* child;
        const char* id; // of the one fitting entry; null: none fits
        int distance;
    };
    // The distance adds up how many steps each type lies below the type the entry names: two
    // drawings against DEMO.ITEM twice give 1 + 1 = 2, an item and a drawing 0 + 1 = 1. A derived
    // type fits its base type's entry, but QEL does not fit an entry for QEL.CONTACT. The -1 of
    // the last two cases is not compared, as the loop leaves them early.
    const Case kCases[] = {
        {"a contact and a drawing", u"QEL.CONTACT", u"DEMO.DRAWING", "X.CONTACT.ITEM", 1},
        {"a drawing and a contact", u"DEMO.DRAWING", u"QEL.CONTACT", "X.CONTACT.ITEM", 1},
        {"a contact and an item", u"QEL.CONTACT", u"demo.item", "X.CONTACT.ITEM", 0},
        {"two items", u"DEMO.ITEM", u"DEMO.ITEM", "X.ITEM.ITEM", 0},
        {"an item and a drawing", u"DEMO.ITEM", u"DEMO.DRAWING", "X.ITEM.ITEM", 1},
        {"two drawings", u"DEMO.DRAWING", u"DEMO.DRAWING", "X.ITEM.ITEM", 2},
        {"an item above a contact's type", u"DEMO.ITEM", u"QEL", nullptr, -1},
        {"two contacts", u"QEL.CONTACT", u"QEL.CONTACT", nullptr, -1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // X.ITEM.ITEM counts once although its types fit either way round, since a row with two
        // equal types gives a single entry.
        ASSERT_EQ(table.CountMatches(c.parent, c.child), c.id ? 1 : 0);
        const RelationshipTypeEntry* entry = table.FindMatch(c.parent, c.child, 0);
        const WCHAR* id = table.GetMatchId(c.parent, c.child, 0);
        if (c.id == nullptr) {
            EXPECT_EQ(entry, nullptr);
            EXPECT_EQ(id, nullptr);
            continue;
        }
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(platform::com::WideToAnsi(id), c.id);
        EXPECT_EQ(table.Matches(*entry, c.parent, c.child), 0);
        EXPECT_EQ(table.MatchDistance(*entry, c.parent, c.child), c.distance);
    }
}

TEST_P(LinkTableEdges, TheDumpHasALinePerEntry) {
    AddRelationship("X.CONTACT.\xC4RA", "QEL.CONTACT", "DEMO.ITEM");
    AddRelationship("X.ITEM.ITEM", "DEMO.ITEM", "DEMO.ITEM", "CHILD_QELKEY", "PARENT_QELKEY");
    const LinkTable table(&LogIn());
    // A row with two different types gives two entries, the second with types and key columns
    // swapped, while equal types give one; so two rows make three lines. The number in brackets is
    // the type's length without the padding, 11 for QEL.CONTACT.
    EXPECT_EQ(DumpOf(table),
              "\t  1\t\"X.CONTACT.\xC4RA            \" <- \t\"QEL.CONTACT         \"(11) + "
              "\t\"DEMO.ITEM           \"(9)\tP\"PARENT_QELKEY\"\tC\"CHILD_QELKEY\""
              "\tT\"XREF_ELEMENT\"\n"
              "\t  2\t\"X.CONTACT.\xC4RA            \" <- \t\"DEMO.ITEM           \"(9) + "
              "\t\"QEL.CONTACT         \"(11)\tP\"CHILD_QELKEY\"\tC\"PARENT_QELKEY\""
              "\tT\"XREF_ELEMENT\"\n"
              "\t  3\t\"X.ITEM.ITEM              \" <- \t\"DEMO.ITEM           \"(9) + "
              "\t\"DEMO.ITEM           \"(9)\tP\"CHILD_QELKEY\"\tC\"PARENT_QELKEY\""
              "\tT\"XREF_ELEMENT\"\n");
    // A null stream is accepted: the call must simply return, and only a crash could fail here.
    table.Dump(nullptr);
}

TEST_P(LinkTableEdges, LongTextsAreCutAndAnEmptyTableDumpsNothing) {
    // Wider columns than the system's, so that the rows can hold longer texts.
    Run("DROP TABLE RELATIONSHIP_TYPE");
    // The columns for the link table and its two key fields are left out, so the entries must fall
    // back to XREF_ELEMENT, PARENT_QELKEY and CHILD_QELKEY.
    Run("CREATE TABLE RELATIONSHIP_TYPE (RELATIONSHIP_ID VARCHAR(400), PARENT_ENTITY "
        "VARCHAR(400), CHILD_ENTITY VARCHAR(400))");
    const LinkTable empty(&LogIn());
    EXPECT_EQ(DumpOf(empty), "");

    // Lengths around the limit of 255: the id of 300 and the child of 256 are cut to 255, the
    // parent of 255 stays whole.
    Run("INSERT INTO RELATIONSHIP_TYPE VALUES ('" + std::string(300, 'I') + "', '" +
        std::string(255, 'P') + "', '" + std::string(256, 'C') + "')");
    const LinkTable table(m_session.p);
    const std::string id(255, 'I');
    const std::string parent(255, 'P');
    const std::string child(255, 'C');
    EXPECT_EQ(DumpOf(table),
              "\t  1\t\"" + id + "\" <- \t\"" + parent + "\"(255) + \t\"" + child +
                  "\"(255)\tP\"PARENT_QELKEY\"\tC\"CHILD_QELKEY\"\tT\"XREF_ELEMENT\"\n"
                  "\t  2\t\"" +
                  id + "\" <- \t\"" + child + "\"(255) + \t\"" + parent +
                  "\"(255)\tP\"CHILD_QELKEY\"\tC\"PARENT_QELKEY\"\tT\"XREF_ELEMENT\"\n");
}

INSTANTIATE_TEST_SUITE_P(Personalities, LinkTableEdges, testing::Bool(), linktest::PersonalityName);

} // namespace
