// The selection cache under threads: inserts beside lookups and invalidations, on a cache of its
// own and through the readers of a session's selections, each result whole whenever it is found.
#include "dataobjects/read_rec_settings.h"
#include "dataobjects/selection_cache.h"
#include "selection_reader_fixture.h"
#include "support/folder_double.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

testsupport::FolderDouble g_folder;

constexpr int kKeys = 4;
constexpr LONG kEntries = 500;

// The result of key k: record ids 1000 k + 1 .. 1000 k + kEntries.
CComPtr<CVantrelSelection> ResultOf(int k) {
    CComPtr<CVantrelSelection> selection;
    selection.Attach(CVantrelSelection::Create());
    selection->SetFolder(&g_folder);
    std::vector<CVantrelSelection::Entry> entries;
    for (LONG i = 1; i <= kEntries; ++i)
        entries.push_back({1000 * k + i, std::to_string(i)});
    selection->SetEntries(std::move(entries));
    return selection;
}

std::string KeyOf(int k) {
    return (k % 2 == 0 ? "EVEN " : "ODD ") + std::to_string(k);
}

// Whether the selection holds key k's result, in order.
bool IsResultOf(CVantrelSelection* selection, int k) {
    const std::vector<CVantrelSelection::Entry> entries = selection->GetEntries();
    if (entries.size() != static_cast<size_t>(kEntries))
        return false;
    for (LONG i = 0; i < kEntries; ++i) {
        if (entries[static_cast<size_t>(i)].recId != 1000 * k + i + 1)
            return false;
    }
    return true;
}

// Two inserting threads (as readers that finish), one that looks up and copies, one that drops by
// view and all at once; a copy is always some key's whole result.
TEST(SelectionCacheThreads, InsertsBesideLookupsAndInvalidations) {
    CSelectionCache cache(3);
    std::vector<CComPtr<CVantrelSelection>> results;
    for (int k = 0; k < kKeys; ++k)
        results.push_back(ResultOf(k));
    std::atomic<bool> done{false};
    std::atomic<int> found{0};
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                const int k = (i + t) % kKeys;
                cache.Insert(KeyOf(k), *results[static_cast<size_t>(k)]);
            }
        });
    threads.emplace_back([&] {
        CComPtr<CVantrelSelection> copy;
        copy.Attach(CVantrelSelection::Create());
        for (int i = 0; !done; ++i) {
            const int k = i % kKeys;
            CComPtr<CVantrelSelection> cached;
            if (!cache.Lookup(KeyOf(k), &cached, 0))
                continue;
            ++found;
            copy->CopyFrom(*cached, true);
            cached.Release();
            if (!IsResultOf(copy, k))
                ++wrong;
        }
    });
    threads.emplace_back([&] {
        for (int i = 0; !done; ++i) {
            cache.Invalidate(i % 3 == 0 ? "" : i % 3 == 1 ? "even" : "ODD");
            std::this_thread::yield();
        }
    });
    threads[0].join();
    threads[1].join();
    done = true;
    for (size_t i = 2; i < threads.size(); ++i)
        threads[i].join();
    EXPECT_EQ(wrong, 0);
    // Once the others have ended, the last three of four keys inserted into an emptied cache are
    // found whole.
    ASSERT_TRUE(cache.Invalidate(""));
    for (int k = 0; k < kKeys; ++k)
        cache.Insert(KeyOf(k), *results[static_cast<size_t>(k)]);
    for (int k = 1; k < kKeys; ++k) {
        CComPtr<CVantrelSelection> cached;
        ASSERT_TRUE(cache.Lookup(KeyOf(k), &cached, 0)) << k;
        EXPECT_TRUE(IsResultOf(cached, k)) << k;
    }
}

class SelectionCacheReaders : public selreadertest::SelectionReaderTest {};

INSTANTIATE_TEST_SUITE_P(Personalities, SelectionCacheReaders, testing::Values(false, true),
                         selreadertest::PersonalityName);

// Selections whose readers read on after DoUpdate returned insert their results on the reader
// threads while the session's thread asks the cache for the next query and another thread empties
// it; every selection ends with the rows of its own query.
TEST_P(SelectionCacheReaders, ReaderInsertsBesideDoUpdatesAndInvalidations) {
    Fill(120);
    dataobjects::SetSelectionReadSettings(30000, 10, 0);
    const int kLimits[] = {30, 60, 90, 120};
    std::atomic<bool> done{false};
    std::thread emptying([&] {
        CSelectionCache* cache = m_session->GetSelectionCache();
        for (int i = 0; !done; ++i) {
            cache->Invalidate(i % 2 == 0 ? "" : "items");
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    std::vector<std::pair<CComPtr<CVantrelSelection>, int>> selections;
    for (int round = 0; round < 6; ++round) {
        for (int limit : kLimits) {
            CComPtr<CVantrelSelection> selection = Selection("QELKEY");
            ASSERT_EQ(selection->And(dbtest::B("QELKEY < " + std::to_string(limit))), S_OK);
            ASSERT_EQ(selection->DoUpdate(), S_OK);
            selections.emplace_back(selection, limit);
        }
    }
    done = true;
    emptying.join();
    for (auto& [selection, limit] : selections) {
        LONG id = 0;
        ASSERT_EQ(selection->GetRecId(limit - 1, &id), S_OK);
        EXPECT_EQ(Count(selection), limit);
        std::set<LONG> ids;
        for (const auto& entry : selection->GetEntries())
            ids.insert(entry.recId);
        EXPECT_EQ(ids.size(), static_cast<size_t>(limit));
    }
}

} // namespace
