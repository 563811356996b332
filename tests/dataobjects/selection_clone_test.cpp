// The clone of a selection whose reader still reads: it waits for the whole result and holds the
// same entries, criteria and sort as the original, on both personalities.
#include "dataobjects/read_rec_settings.h"
#include "selection_reader_fixture.h"

#include <gtest/gtest.h>

namespace {

using selreadertest::SelectionReaderTest;

class SelectionClone : public SelectionReaderTest {
protected:
    void TearDown() override {
        dataobjects::SetSelectionReadSettings(100000, 2000, 0);
        SelectionReaderTest::TearDown();
    }
};

bool SameEntries(const std::vector<CVantrelSelection::Entry>& a,
                 const std::vector<CVantrelSelection::Entry>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].recId != b[i].recId || a[i].sortValue != b[i].sortValue)
            return false;
    return true;
}

TEST_P(SelectionClone, CloneWaitsForTheReaderAndCopiesTheDefinition) {
    Fill(300);
    dataobjects::SetSelectionReadSettings(30000, 10, 30); // about 0.75 s for the 250 rows
    CComPtr<CVantrelSelection> selection = Selection("QELKEY");
    ASSERT_EQ(selection->SetSortFields(dbtest::B("QELKEY"), dbtest::B("DESC")), S_OK);
    ASSERT_EQ(selection->And(dbtest::B("QELKEY < 250")), S_OK);
    ASSERT_EQ(selection->DoUpdate(), S_OK);
    ASSERT_LT(selection->GetEntries().size(), 100u) << "the reader should still be reading";

    CComPtr<IVantrelSelection> clone;
    ASSERT_EQ(selection->Clone(&clone), S_OK);
    ASSERT_NE(clone, nullptr);
    // The object itself, without a reference of its own: the clone keeps it.
    CVantrelSelection* copy = nullptr;
    ASSERT_EQ(clone->QueryInterface(IID_NULL, reinterpret_cast<void**>(&copy)), S_OK);
    ASSERT_NE(copy, nullptr);
    LONG count = 0;
    EXPECT_EQ(clone->get_Count(&count), S_OK);
    EXPECT_EQ(count, 250);
    EXPECT_EQ(copy->GetEntries().size(), 250u);
    EXPECT_TRUE(SameEntries(copy->GetEntries(), selection->GetEntries()));
    EXPECT_EQ(copy->GetSortText(), u"QELKEY DESC");
    CComBSTR first;
    EXPECT_EQ(clone->GetSortValueAt(0, &first), S_OK);
    EXPECT_EQ(first.ToAnsi(), "249.00000");
    CComPtr<IVantrelFolder> folder;
    EXPECT_EQ(clone->get_Folder(&folder), S_OK);
    EXPECT_EQ(CVantrelFolder::FromInterface(folder), Folder());

    // The criteria came along: the clone's own read finds the same records.
    ASSERT_EQ(clone->DoUpdate(), S_OK);
    EXPECT_EQ(clone->get_Count(&count), S_OK);
    EXPECT_EQ(count, 250);
    // The original's entries are complete; the clone's own reader may still be reading, and
    // GetPosAtRecId waits for it.
    LONG position = -1;
    EXPECT_EQ(clone->GetPosAtRecId(selection->GetEntries().back().recId, &position), S_OK);
    EXPECT_EQ(position, 249);
}

INSTANTIATE_TEST_SUITE_P(Personalities, SelectionClone, testing::Values(false, true),
                         selreadertest::PersonalityName);

} // namespace
