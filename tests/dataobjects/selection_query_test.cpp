// The texts of a selection's query: the select and count texts, the cache key and the sort
// order, and the read-rights clause.
#include "dataobjects/selection_query.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using dataobjects::BuildReadRightsClause;
using dataobjects::BuildSelectionQuery;
using dataobjects::ReadRightsInput;
using dataobjects::SelectionQueryInput;

// Each case gives one input and the four results expected from it. Between them they cover how the
// sort field, the criteria and the rights clause are joined, and what happens when the criteria
// bring an ORDER BY of their own.
TEST(SelectionQuery, SelectCountAndCacheKey) {
    struct Case {
        const char* name;
        // Filled by position: key fields, table, sort text with direction, sort field alone,
        // criteria, whether there is a rights clause, and that clause.
        SelectionQueryInput input;
        // The sort field follows the key fields unless it is one of them: REV is not repeated
        // after PARTNO,REV, while PART is added since it only matches the start of a name. With
        // rights the table gets the alias e and the criteria go into parentheses; without these,
        // "(R) AND A = 1 OR B = 2" would let rows with B = 2 past the rights clause.
        const char* select;
        // Has no ORDER BY at its end, as a count needs no order. When the criteria end in one, the
        // text is cut there: "A = 1 ORDER BY B" leaves "A = 1 " with its blank if there is neither
        // sort nor rights, and "A = 1" without it otherwise.
        const char* count;
        // Table, a blank, the criteria, then the sort text with its direction dropped, so "TITLE
        // ASC" and "TITLE DESC" both end in TITLE and differ only in sortOrder. A direction at the
        // end of the criteria goes too, as in "PRIORITY,IDENT ASC". If " ASC" already occurs
        // earlier, as in NAME = ' ASC', the one at the end is kept.
        const char* cacheKey;
        // 0 without a sort, 1 upwards or without direction, 2 downwards. It follows the sort text
        // only: an ORDER BY within the criteria leaves it at 0.
        int sortOrder;
    } const kCases[] = {
        {"plain",
         {"QELKEY", "DOCS", "", "", "", false, ""},
         "SELECT QELKEY FROM DOCS",
         "SELECT COUNT(*)  FROM DOCS",
         "DOCS ",
         0},
        {"sorted upwards",
         {"QELKEY", "DOCS", "TITLE ASC", "TITLE", "", false, ""},
         "SELECT QELKEY,TITLE FROM DOCS ORDER BY TITLE ASC",
         "SELECT COUNT(*)  FROM DOCS",
         "DOCS TITLE",
         1},
        {"sorted without direction",
         {"QELKEY", "DOCS", "TITLE", "TITLE", "", false, ""},
         "SELECT QELKEY,TITLE FROM DOCS ORDER BY TITLE",
         "SELECT COUNT(*)  FROM DOCS",
         "DOCS TITLE",
         1},
        {"sorted downwards by the key field",
         {"QELKEY", "DOCS", "QELKEY DESC", "QELKEY", "", false, ""},
         "SELECT QELKEY FROM DOCS ORDER BY QELKEY DESC",
         "SELECT COUNT(*)  FROM DOCS",
         "DOCS QELKEY",
         2},
        {"sort field is the second key field",
         {"PARTNO,REV", "PARTS", "REV DESC", "REV", "", false, ""},
         "SELECT PARTNO,REV FROM PARTS ORDER BY REV DESC",
         "SELECT COUNT(*)  FROM PARTS",
         "PARTS REV",
         2},
        {"sort field only part of a key name",
         {"PARTNO,REV", "PARTS", "PART", "PART", "", false, ""},
         "SELECT PARTNO,REV,PART FROM PARTS ORDER BY PART",
         "SELECT COUNT(*)  FROM PARTS",
         "PARTS PART",
         1},
        {"rights and criteria",
         {"QELKEY", "DOCS", "TITLE DESC", "TITLE", "A = 1 OR B = 2", true, "(R)"},
         "SELECT QELKEY,TITLE FROM DOCS e WHERE (R) AND (A = 1 OR B = 2) ORDER BY TITLE DESC",
         "SELECT COUNT(*)  FROM DOCS e WHERE (R) AND (A = 1 OR B = 2)",
         "DOCS A = 1 OR B = 2TITLE",
         2},
        {"rights alone",
         {"QELKEY", "DOCS", "", "", "", true, "(R)"},
         "SELECT QELKEY FROM DOCS e WHERE (R)",
         "SELECT COUNT(*)  FROM DOCS e WHERE (R)",
         "DOCS ",
         0},
        {"criteria without rights",
         {"QELKEY", "DOCS", "", "", "PRICE > 5", false, ""},
         "SELECT QELKEY FROM DOCS WHERE\t PRICE > 5",
         "SELECT COUNT(*)  FROM DOCS WHERE\t PRICE > 5",
         "DOCS PRICE > 5",
         0},
        {"count cut before ORDER BY",
         {"QELKEY", "DOCS", "", "", "A = 1 ORDER BY B", false, ""},
         "SELECT QELKEY FROM DOCS WHERE\t A = 1 ORDER BY B",
         "SELECT COUNT(*)  FROM DOCS WHERE\t A = 1 ",
         "DOCS A = 1 ORDER BY B",
         0},
        {"a direction earlier in the key stays",
         {"QELKEY", "DOCS", "TITLE ASC", "TITLE", "NAME = ' ASC'", false, ""},
         "SELECT QELKEY,TITLE FROM DOCS WHERE\t NAME = ' ASC' ORDER BY TITLE ASC",
         "SELECT COUNT(*)  FROM DOCS WHERE\t NAME = ' ASC'",
         "DOCS NAME = ' ASC'TITLE ASC",
         1},
        {"a criterion's ORDER BY moves behind the rights clause",
         {"QELKEY", "JOBS", "", "", "A = 1 AND B = 'x' ORDER BY PRIORITY,IDENT ASC", true, "(R)"},
         "SELECT QELKEY FROM JOBS e WHERE (R) AND (A = 1 AND B = 'x') ORDER BY PRIORITY,IDENT ASC",
         "SELECT COUNT(*)  FROM JOBS e WHERE (R) AND (A = 1 AND B = 'x')",
         "JOBS A = 1 AND B = 'x' ORDER BY PRIORITY,IDENT",
         0},
        {"a criterion's ORDER BY follows the sort's keys",
         {"QELKEY", "JOBS", "TITLE DESC", "TITLE", "A = 1 order\tby IDENT", true, "(R)"},
         "SELECT QELKEY,TITLE FROM JOBS e WHERE (R) AND (A = 1) ORDER BY TITLE DESC, IDENT",
         "SELECT COUNT(*)  FROM JOBS e WHERE (R) AND (A = 1)",
         "JOBS A = 1 order\tby IDENTTITLE",
         2},
        {"ORDER BY in quotes, parentheses or a name stays",
         {"QELKEY", "JOBS", "", "",
          "N = 'ORDER BY' AND X IN (SELECT Y ORDER BY Y) AND "
          "BORDER_BY = 1",
          true, "(R)"},
         "SELECT QELKEY FROM JOBS e WHERE (R) AND (N = 'ORDER BY' AND X IN (SELECT Y ORDER BY Y) "
         "AND BORDER_BY = 1)",
         "SELECT COUNT(*)  FROM JOBS e WHERE (R) AND (N = 'ORDER BY' AND X IN (SELECT Y ORDER BY "
         "Y) AND BORDER_BY = 1)",
         "JOBS N = 'ORDER BY' AND X IN (SELECT Y ORDER BY Y) AND BORDER_BY = 1",
         0},
        {"sorted without rights",
         {"QELKEY", "DOCS", "TITLE ASC", "TITLE", "A = 1 ORDER BY B", false, ""},
         "SELECT QELKEY,TITLE FROM DOCS WHERE\t A = 1 ORDER BY TITLE ASC, B",
         "SELECT COUNT(*)  FROM DOCS WHERE\t A = 1",
         "DOCS A = 1 ORDER BY BTITLE",
         1},
    };
    // The expected ORDER BY texts follow one pattern: the selection's sort comes first and the
    // criterion's keys after it, so "TITLE DESC" and "order\tby IDENT" become "ORDER BY TITLE
    // DESC, IDENT". The words are found in any case and with a tab between them, but not inside
    // quotes, parentheses or a longer name.
    for (const Case& c : kCases) {
        const dataobjects::SelectionQueryTexts texts = BuildSelectionQuery(c.input);
        // Compared character by character, so the tab after WHERE in the texts without rights
        // counts as well.
        EXPECT_EQ(texts.select, c.select) << c.name;
        // The two blanks after COUNT(*) are part of the expected text.
        EXPECT_EQ(texts.count, c.count) << c.name;
        // The criteria enter the key as they were given, ORDER BY included, even where the select
        // text moves it.
        EXPECT_EQ(texts.cacheKey, c.cacheKey) << c.name;
        EXPECT_EQ(texts.sortOrder, c.sortOrder) << c.name;
    }
}

// The clause joins four ways to read a record with OR: through the world bit, as owner with the
// owner bit, through the owner group with the group bit, or because RIGHTS is null. The outer
// parentheses keep these ORs together when more conditions are added with AND.
TEST(SelectionQuery, ReadRightsClause) {
    using Groups = std::optional<std::vector<std::string>>;
    struct Case {
        const char* name;
        // Goes into the text as a quoted literal, so a quote inside it must be doubled or it would
        // end the literal early.
        std::string userId;
        // No list and a list with one empty name are different inputs: the first turns the group
        // conditions into (1 = 0), which matches no row, the second into IN ( '' ). Quotes in
        // names are doubled one by one, so a''b becomes 'a''''b'.
        Groups groups;
        // When true, the world bit counts only for rows whose WORLD_GROUP is among the groups or
        // null; when false, the bit test B20 stands alone.
        bool withWorldGroup;
        // When false, both sides of the owner comparison are put through UPPER, so the case of the
        // user id does not matter.
        bool ownerWithCase;
        const char* want;
    } const kCases[] = {
        {"world group, owner without case", "DEMO", Groups({"G1", "G2"}), true, false,
         "( ( ((e.WORLD_GROUP IN ( 'G1', 'G2' )) OR (e.WORLD_GROUP IS NULL)) AND (B20 ) )"
         " OR( ( UPPER(e.OWNER) = UPPER('DEMO') ) AND (B0) )"
         " OR( (e.OWNER_GROUP IN ( 'G1', 'G2' )) AND (B10 ) ) OR e.RIGHTS IS NULL)"},
        {"no world group, owner with case", "DEMO", Groups({"G1"}), false, true,
         "(B20 OR( ( e.OWNER = 'DEMO' ) AND (B0) )"
         " OR( (e.OWNER_GROUP IN ( 'G1' )) AND (B10 ) ) OR e.RIGHTS IS NULL)"},
        {"quotes doubled", "O'Brien", Groups({"Sales'", "a''b"}), true, true,
         "( ( ((e.WORLD_GROUP IN ( 'Sales''', 'a''''b' )) OR (e.WORLD_GROUP IS NULL)) AND (B20 ) )"
         " OR( ( e.OWNER = 'O''Brien' ) AND (B0) )"
         " OR( (e.OWNER_GROUP IN ( 'Sales''', 'a''''b' )) AND (B10 ) ) OR e.RIGHTS IS NULL)"},
        {"an empty group list is one empty group", "DEMO", Groups({""}), false, false,
         "(B20 OR( ( UPPER(e.OWNER) = UPPER('DEMO') ) AND (B0) )"
         " OR( (e.OWNER_GROUP IN ( '' )) AND (B10 ) ) OR e.RIGHTS IS NULL)"},
        {"no group list: group conditions never true", "DEMO", std::nullopt, true, false,
         "( ( ((1 = 0) OR (e.WORLD_GROUP IS NULL)) AND (B20 ) )"
         " OR( ( UPPER(e.OWNER) = UPPER('DEMO') ) AND (B0) )"
         " OR( (1 = 0) AND (B10 ) ) OR e.RIGHTS IS NULL)"},
    };
    for (const Case& c : kCases) {
        // Made anew for each case, so nothing is carried over from the case before.
        ReadRightsInput input;
        input.userId = c.userId;
        input.groups = c.groups;
        // The three bit conditions are inserted as given; as their texts differ, one put into the
        // wrong branch would show.
        input.worldBit = "B20";
        input.ownerBit = "B0";
        input.groupBit = "B10";
        input.withWorldGroup = c.withWorldGroup;
        input.ownerWithCase = c.ownerWithCase;
        EXPECT_EQ(BuildReadRightsClause(input), c.want) << c.name;
    }
}

} // namespace
