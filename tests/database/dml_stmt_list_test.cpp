#include "database/dml_stmt_list.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DMLStmtList, ItemsInOrderKeySlotAndDefaults) {
    CDMLStmtList list(CDMLStmtItem::kInsert);
    EXPECT_EQ(list.GetKind(), 2);
    EXPECT_EQ(list.GetCount(), 0);
    for (int i = 0; i < CDMLStmtList::kDefaultCount; ++i)
        EXPECT_EQ(list.GetDefault(static_cast<CDMLStmtList::DefaultField>(i)).vt, VT_EMPTY);

    CDMLStmtItem item(u"ELEMENT", u"QELKEY=1.00000", u"INSERT INTO ELEMENT (QELKEY) VALUES (1)",
                      CDMLStmtItem::kInsert);
    list.Append(item);
    list.Append(CDMLStmtItem(u"XREF", u"", u"UPDATE XREF SET A=1", CDMLStmtItem::kUpdate));
    item = CDMLStmtItem(u"changed", u"", u"", 1);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetItem(0).GetTable(), u"ELEMENT") << "the list keeps its own copy";
    EXPECT_EQ(list.GetItem(0).GetKeyWhere(), u"QELKEY=1.00000");
    EXPECT_EQ(list.GetItem(1).GetStatement(), u"UPDATE XREF SET A=1");
    EXPECT_EQ(list.GetItem(1).GetKind(), 3);

    std::u16string key = u"untouched";
    EXPECT_EQ(list.GetKey(key), -1);
    EXPECT_EQ(key, u"untouched");
    EXPECT_EQ(list.SetKey(u"4711.00000"), 0);
    EXPECT_EQ(list.SetKey(u""), -1);
    EXPECT_EQ(list.GetKey(key), 0);
    EXPECT_EQ(key, u"4711.00000");

    list.GetDefault(CDMLStmtList::kRights) = CComVariant(LONG{0x3FF});
    EXPECT_EQ(list.GetDefault(CDMLStmtList::kRights).lVal, 0x3FF);
}

} // namespace

namespace {

TEST(DMLStmtList, TextIsEveryStatementInOrderCutAfterTwoThousandCharacters) {
    CDMLStmtList two(CDMLStmtItem::kUpdate);
    EXPECT_EQ(two.GetText(), u"");
    // The log form of a statement stands for it: password values never reach the log.
    two.Append(CDMLStmtItem(u"T", u"", u"UPDATE T SET A=1", CDMLStmtItem::kUpdate));
    two.Append(CDMLStmtItem(u"U", u"", u"DELETE FROM U", CDMLStmtItem::kDelete));
    two.Append(CDMLStmtItem(u"P", u"", u"UPDATE P SET PASSWORD='secret'", CDMLStmtItem::kUpdate,
                            u"UPDATE P SET PASSWORD=***"));
    EXPECT_EQ(two.GetText(),
              u"UPDATE T SET A=1;\r\nDELETE FROM U;\r\nUPDATE P SET PASSWORD=***;\r\n");

    // One statement of n characters gives a text of n + 3.
    struct Case {
        size_t statement;
        size_t length;
        bool cut;
    } const kCases[] = {
        {1996, 1999, false}, {1997, 2000, false}, {1998, 1999, true}, {5000, 1999, true}};
    for (const Case& c : kCases) {
        CDMLStmtList list(CDMLStmtItem::kInsert);
        const std::u16string statement(c.statement, u'x');
        list.Append(CDMLStmtItem(u"T", u"", statement, CDMLStmtItem::kInsert));
        const std::u16string text = list.GetText();
        EXPECT_EQ(text.size(), c.length) << c.statement;
        EXPECT_EQ(text.substr(text.size() - 4), c.cut ? u" ..." : u"x;\r\n") << c.statement;
        EXPECT_EQ(text.substr(0, 1995), statement.substr(0, 1995)) << c.statement;
    }
}

} // namespace
