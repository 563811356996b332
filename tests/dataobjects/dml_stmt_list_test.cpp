#include "dataobjects/dml_stmt_list.h"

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
    EXPECT_EQ(list.GetQELKEY(key), -1);
    EXPECT_EQ(key, u"untouched");
    EXPECT_EQ(list.SetQELKEY(u"4711.00000"), 0);
    EXPECT_EQ(list.SetQELKEY(u""), -1);
    EXPECT_EQ(list.GetQELKEY(key), 0);
    EXPECT_EQ(key, u"4711.00000");

    list.GetDefault(CDMLStmtList::kRights) = CComVariant(LONG{0x3FF});
    EXPECT_EQ(list.GetDefault(CDMLStmtList::kRights).lVal, 0x3FF);
}

} // namespace
