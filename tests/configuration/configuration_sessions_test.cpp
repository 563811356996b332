/*
 * Checks what happens when two configurations of the same user save to one table without knowing
 * of each other's changes. The fixture loads both from the same rows, so whichever saves second
 * works from a stale tree. Its save has to compare with the rows now stored: update an element the
 * other has inserted, and insert again one the other has deleted. The last test does this from two
 * threads at once.
 */
#include "configuration/config_component.h"
#include "configuration/configuration.h"
#include "store_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace {

using cfgtest::kAnn;
using cfgtest::kGlobal;

CConfigComponent* Find(Configuration& configuration, const std::string& path, int layer = 0) {
    return configuration.GetRoot()->ResolvePath(path, true, false, layer);
}

std::vector<std::string> Sorted(std::vector<std::string> lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Two sessions of the same user on one database, both loaded before either changes anything.
class ConfigurationSessionsTest : public testing::Test {
protected:
    void SetUp() override {
        m_table.GlobalTree();
        // The user starts with a tree of his own: Root (13), Mine below it (14) and the attribute
        // "kept" on Mine (15).
        m_table.Row(13, kAnn, "C", "Root", "NULL", 0.00001);
        m_table.Row(14, kAnn, "C", "Mine", "NULL", 13);
        m_table.Row(15, kAnn, "A", "kept", "1", 14);
        m_first = m_table.Open("USER:ANN");
        m_second = m_table.Open("USER:ANN");
        // A fatal failure in SetUp skips the test body, so the tests can use both pointers
        // unchecked.
        ASSERT_TRUE(m_first && m_second);
    }

    cfgtest::StoreTable m_table;
    std::unique_ptr<Configuration> m_first;
    std::unique_ptr<Configuration> m_second;
};

TEST_F(ConfigurationSessionsTest, TheSameNewElementIsWrittenOnceAndTheLaterSaveWins) {
    ASSERT_TRUE(Find(*m_first, "/QEL:vuv/Folders")->SetAttributeValue("colour", "red", 0));
    ASSERT_TRUE(Find(*m_second, "/QEL:vuv/Folders")->SetAttributeValue("colour", "blue", 0));
    ASSERT_TRUE(m_first->Save());
    // In this session's tree "colour" is new too, but its row and the path rows exist by now. They
    // must be found and reused, so red becomes blue and no row appears twice.
    ASSERT_TRUE(m_second->Save());
    EXPECT_EQ(m_table.Rows(),
              Sorted({"2 C /Root", "2 C /Root/QEL:vuv", "2 C /Root/QEL:vuv/Folders", "4 C /Root",
                      "4 C /Root/Mine", "4 A /Root/Mine/kept=1", "4 C /Root/QEL:vuv",
                      "4 C /Root/QEL:vuv/Folders", "4 A /Root/QEL:vuv/Folders/colour=blue"}));
    // Each sees the other's change at its next load.
    ASSERT_TRUE(m_first->Load("USER:ANN", true));
    EXPECT_EQ(Find(*m_first, "/QEL:vuv/Folders")->GetAttributeValue("colour", true, false, 0),
              "blue");
}

TEST_F(ConfigurationSessionsTest, ARowDeletedElsewhereAndChangedBelowHereIsInsertedAgain) {
    ASSERT_TRUE(m_first->GetRoot()->RemoveChild("Mine", 0, nullptr));
    ASSERT_TRUE(m_first->Save());
    // The second session still holds Mine and "kept" as stored rows, although both are deleted.
    // Changing "kept" must bring back Mine as well, or the attribute would have no parent.
    ASSERT_TRUE(Find(*m_second, "/Mine")->SetAttributeValue("kept", "2", 0));
    ASSERT_TRUE(Find(*m_second, "/Mine")->CreateChild("Below", false, 0));
    ASSERT_TRUE(m_second->Save());
    EXPECT_EQ(m_table.Rows(),
              Sorted({"2 C /Root", "2 C /Root/QEL:vuv", "2 C /Root/QEL:vuv/Folders", "4 C /Root",
                      "4 C /Root/Mine", "4 A /Root/Mine/kept=2", "4 C /Root/Mine/Below"}));
    auto fresh = m_table.Open("USER:ANN");
    ASSERT_TRUE(fresh);
    EXPECT_EQ(cfgtest::Describe(Find(*fresh, "/Mine"), 0),
              (std::vector<std::string>{"/Below", "@kept=2"}));
}

TEST_F(ConfigurationSessionsTest, ConcurrentSavesAllSucceedAndWriteEveryRowOnce) {
    constexpr int kRounds = 10;
    // Each thread works on a configuration of its own and shares only the database. Both write
    // "shared", so every round competes for one row.
    const auto work = [](Configuration* configuration, const std::string& prefix, bool* ok) {
        *ok = true;
        for (int round = 0; round < kRounds; ++round) {
            // The old value of *ok is read before the new one is assigned, so one failed round
            // keeps the result false to the end.
            CConfigComponent* folders =
                configuration->GetRoot()->ResolvePath("/QEL:vuv/Folders", true, false, 0);
            *ok = folders->SetAttributeValue(prefix + std::to_string(round), "v", 0) &&
                  folders->SetAttributeValue("shared", prefix, 0) && configuration->Save() && *ok;
        }
    };
    bool firstOk = false, secondOk = false;
    std::thread first(work, m_first.get(), "a", &firstOk);
    std::thread second(work, m_second.get(), "b", &secondOk);
    // Both threads must have ended before the flags and the table are read.
    first.join();
    second.join();
    EXPECT_TRUE(firstOk);
    EXPECT_TRUE(secondOk);
    const std::vector<std::string> rows = m_table.Rows();
    EXPECT_EQ(std::adjacent_find(rows.begin(), rows.end()), rows.end());
    // 3 global rows, Root, Mine and kept, QEL:vuv and Folders, 2 x 10 attributes and "shared".
    EXPECT_EQ(rows.size(), 3u + 3u + 2u + 2u * kRounds + 1u);
}

} // namespace
