// The transition cursor over the transitions of a model (its texts of target keys and ids, the
// filters, the cursor moves and the seek by id), over all of them and over those that apply from
// a source key.
#include "jobs/change_status_def_list.h"
#include "jobs/status_config.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct Def {
    const char* source;
    const char* target;
    bool backward;
    bool import;
    const char* name;
};

// A model of the transitions, in order, without session; their ids in ids.
std::unique_ptr<StatusConfig> Model(const std::vector<Def>& defs, std::vector<std::uint32_t>& ids) {
    // The model is built with a null session, so the cursor tests need neither a login nor a
    // database.
    auto config = std::make_unique<StatusConfig>(nullptr);
    for (const Def& def : defs) {
        ChangeStatusDef& change =
            config->AddChange(std::make_unique<ChangeStatusDef>(nullptr, def.source, def.target));
        change.SetBackward(def.backward);
        change.SetImport(def.import);
        change.SetNameText(def.name);
        // Ids are appended in the order of the definitions, so id[2] belongs to the third one. The
        // vector is not cleared first, which matters to a caller that passes it twice.
        ids.push_back(change.GetId());
    }
    return config;
}

TEST(ChangeStatusDefList, TextsFiltersAndTheCursor) {
    std::vector<std::uint32_t> id;
    const std::unique_ptr<StatusConfig> model = Model({{"00001", "00002", false, false, "To check"},
                                                       {"00002", "00001", true, false, "Back"},
                                                       {"00002", "  ", false, true, "Imported"},
                                                       {"00009", "00009", true, true, "Both"}},
                                                      id);
    const std::unique_ptr<ChangeStatusDefList> list = ChangeStatusDefList::All(*model);
    EXPECT_EQ(list->GetSourceKey(), "xx_dummy_xx");
    // The third transition has a blank target and is left out. Each remaining key is quoted and
    // followed by a blank, the last one too.
    EXPECT_EQ(list->GetTargetKeysText(), "\"00002\" \"00001\" \"00009\" ");
    auto ids = [&](std::initializer_list<int> positions) {
        std::string text;
        for (const int i : positions)
            text += (text.empty() ? "" : " ") + std::to_string(id[i]);
        return text;
    };
    // Filter 0 takes all, 1 the forward transitions, -1 the backward ones and 2 the imports. The
    // last definition is both backward and import, so it shows up under -1 and 2. The unknown
    // filter 5 gives an empty text, not nullopt.
    const struct {
        int filter;
        std::string ids;
    } kCases[] = {
        {0, ids({0, 1, 2, 3})}, {1, ids({0, 2})}, {-1, ids({1, 3})}, {2, ids({2, 3})}, {5, ""}};
    for (const auto& c : kCases)
        EXPECT_EQ(list->GetIdsText(c.filter), c.ids) << c.filter;

    // The cursor stands on the first transition without a call of First(), and building the texts
    // has not moved it.
    EXPECT_STREQ(list->GetTargetKey(), "00002");
    EXPECT_EQ(list->GetId(), id[0]);
    EXPECT_EQ(list->SeekById(id[3]), 3);
    EXPECT_STREQ(list->GetTargetKey(), "00009");
    EXPECT_STREQ(list->GetName(), "Both");
    EXPECT_TRUE(list->IsBackward());
    EXPECT_TRUE(list->IsImport());
    EXPECT_EQ(list->SeekById(id[3] + 100), -1);
    EXPECT_STREQ(list->GetTargetKey(), "00009") << "an unknown id leaves the cursor";
    // Stepping past the last transition leaves the cursor on nothing. The getters then answer
    // nullptr, 0 or false until a valid seek or First() sets it again.
    EXPECT_EQ(list->Next(), -1);
    EXPECT_EQ(list->GetTargetKey(), nullptr);
    EXPECT_EQ(list->GetId(), 0u);
    EXPECT_FALSE(list->IsBackward());
    EXPECT_EQ(list->ExecuteCurrent(nullptr), -1) << "nothing at the cursor";
    EXPECT_EQ(list->Seek(7), -1) << "neither the index nor the old cursor is valid";
    EXPECT_EQ(list->Seek(1), 1);
    EXPECT_EQ(list->Seek(-1), 1) << "an invalid index keeps a valid cursor";
    EXPECT_EQ(list->Next(), 2);
    EXPECT_EQ(list->First(), 0);
    EXPECT_STREQ(list->GetName(), "To check");

    const std::unique_ptr<StatusConfig> empty = Model({}, id);
    const std::unique_ptr<ChangeStatusDefList> none = ChangeStatusDefList::All(*empty);
    // A list without transitions answers nullopt, which differs from the empty text of a filter
    // that matches nothing.
    EXPECT_EQ(none->GetTargetKeysText(), std::nullopt);
    EXPECT_EQ(none->GetIdsText(0), std::nullopt);
    EXPECT_EQ(none->GetTargetKey(), nullptr);
    EXPECT_EQ(none->GetName(), nullptr);
    EXPECT_EQ(none->First(), -1);
    EXPECT_FALSE(none->IsImport());
}

TEST(ChangeStatusDefList, WithoutARecordNothingApplies) {
    std::vector<std::uint32_t> id;
    const std::unique_ptr<StatusConfig> model = Model({{"00001", "00002", false, false, ""}}, id);
    // The model does hold a transition from 00001, so the count of 0 comes from the missing record
    // and not from the key.
    ChangeStatusDefList list(nullptr, *model, "00001");
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.GetSourceKey(), "00001");
    EXPECT_EQ(list.Select(nullptr, nullptr), -2);
    EXPECT_EQ(list.GetSourceKey(), "00001") << "a missing source key leaves the list";
    // The new source key is taken over although the selection fails for want of a record.
    EXPECT_EQ(list.Select(nullptr, "00002"), -1);
    EXPECT_EQ(list.GetSourceKey(), "00002");
    EXPECT_STREQ(list.GetName(), nullptr);
}

} // namespace
