// The transition cursor over given transitions (its texts of target keys and ids, the filters,
// the seek by id and the transition at the cursor) and the session's status front over its empty
// table.
#include "jobs/change_status_def_list.h"
#include "jobs/status.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ChangeStatusDefList, TextsFiltersAndTheCursor) {
    const ChangeStatusDef kDefs[] = {
        {3, false, false, "00002", "To check"},
        {4, true, false, "00001", "Back to work"},
        {7, false, true, "  ", "Imported"},
        {9, true, true, "00009", "Back and import"},
    };
    ChangeStatusDefList list({&kDefs[0], &kDefs[1], &kDefs[2], &kDefs[3]});
    EXPECT_EQ(list.GetTargetKeysText(), "\"00002\" \"00001\" \"00009\" ");
    struct Case {
        int filter;
        const char* ids;
    } const kCases[] = {{0, "3 4 7 9"}, {1, "3 7"}, {-1, "4 9"}, {2, "7 9"}, {5, ""}};
    for (const Case& c : kCases)
        EXPECT_EQ(list.GetIdsText(c.filter), c.ids) << c.filter;

    EXPECT_STREQ(list.GetTargetKey(), "00002");
    EXPECT_EQ(list.SeekById(9), 3);
    EXPECT_STREQ(list.GetTargetKey(), "00009");
    EXPECT_STREQ(list.GetName(), "Back and import");
    EXPECT_TRUE(list.IsBackward());
    EXPECT_TRUE(list.IsImport());
    EXPECT_EQ(list.SeekById(5), -1);
    EXPECT_STREQ(list.GetTargetKey(), "00009") << "an unknown id leaves the cursor";
    EXPECT_EQ(list.SeekById(3), 0);
    EXPECT_FALSE(list.IsBackward());

    const ChangeStatusDefList none({});
    EXPECT_EQ(none.GetTargetKeysText(), std::nullopt);
    EXPECT_EQ(none.GetIdsText(0), std::nullopt);
    EXPECT_EQ(none.GetTargetKey(), nullptr);
    EXPECT_EQ(none.GetName(), nullptr);
    EXPECT_FALSE(none.IsBackward());
    EXPECT_FALSE(none.IsImport());
    const ChangeStatusDefList blank({&kDefs[2]});
    EXPECT_EQ(blank.GetTargetKeysText(), std::nullopt);
}

TEST(StatusFront, TheEmptyTableKnowsNoStatusAndNoTransition) {
    STATUS status;
    EXPECT_EQ(status.GetStatusNameByKey("00001"), nullptr);
    EXPECT_STREQ(status.GetStatusIconByKey("00001"), "sta00000.ico");
    EXPECT_STREQ(status.GetStatusKey(nullptr), "");
    EXPECT_STREQ(status.GetStatusName(nullptr), "");
    EXPECT_STREQ(status.GetStatusNameText(nullptr), "");
    EXPECT_STREQ(status.GetStatusIcon(nullptr), "sta00000.ico");
    EXPECT_STREQ(status.GetStatusFieldName(nullptr), "STATUSKEY");
    EXPECT_STREQ(status.GetStartStatusKey(nullptr), "");
    EXPECT_EQ(status.GetOnEnterByKey("00001"), nullptr);
    EXPECT_EQ(status.NewChangeStatusDefList(nullptr, "00001")->GetIdsText(0), std::nullopt);
    EXPECT_EQ(status.NewChangeStatusDefListAll(nullptr)->SeekById(1), -1);
}

} // namespace
