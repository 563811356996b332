// The selection cache on its own: the switched-off cache, replacement of the least recently used
// result, dropping by key, by view and all at once, keys that differ in case, a key inserted
// twice, the clone it keeps and the reference a lookup hands out; the session's cache capacity.
#include "dataobjects/selection_cache.h"
#include "dataobjects/vantrel_selection.h"
#include "session/vantrel_user.h"
#include "support/folder_double.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

testsupport::FolderDouble g_folder;

// A selection of the stand-in folder holding the record ids, each with the sort value "v<id>".
CComPtr<CVantrelSelection> SelectionOf(const std::vector<LONG>& ids) {
    CComPtr<CVantrelSelection> selection;
    selection.Attach(CVantrelSelection::Create());
    selection->SetFolder(&g_folder);
    std::vector<CVantrelSelection::Entry> entries;
    for (LONG id : ids)
        entries.push_back({id, "v" + std::to_string(id)});
    selection->SetEntries(std::move(entries));
    return selection;
}

std::vector<LONG> IdsOf(CVantrelSelection* selection) {
    std::vector<LONG> ids;
    for (const auto& entry : selection->GetEntries())
        ids.push_back(entry.recId);
    return ids;
}

// The record ids cached under the key, or {-1} when the lookup finds nothing.
std::vector<LONG> Cached(CSelectionCache& cache, const std::string& key) {
    CComPtr<CVantrelSelection> found;
    if (!cache.Lookup(key, &found, 0))
        return {-1};
    EXPECT_NE(found, nullptr);
    return IdsOf(found);
}

const std::vector<LONG> kMissing = {-1};

TEST(SelectionCache, EdgeCases) {
    struct Case {
        const char* name;
        int capacity;
        std::function<void(CSelectionCache&)> run;
    };
    const Case kCases[] = {
        {"capacity 0 switches the cache off", 0,
         [](CSelectionCache& cache) {
             EXPECT_FALSE(cache.Insert("V ", *SelectionOf({1})));
             EXPECT_EQ(Cached(cache, "V "), kMissing);
             EXPECT_EQ(cache.FindSlot("V "), -1);
             EXPECT_FALSE(cache.Invalidate("V"));
             EXPECT_FALSE(cache.Invalidate(""));
         }},
        {"capacity 1: a second key replaces the first, whose key goes at its next lookup", 1,
         [](CSelectionCache& cache) {
             EXPECT_TRUE(cache.Insert("V a", *SelectionOf({1})));
             EXPECT_TRUE(cache.Insert("V b", *SelectionOf({2})));
             EXPECT_EQ(cache.FindSlot("V a"), 2) << "stale: mapped, its slot replaced";
             EXPECT_EQ(cache.FindSlot("V b"), 3);
             EXPECT_EQ(Cached(cache, "V a"), kMissing);
             EXPECT_EQ(cache.FindSlot("V a"), -1);
             EXPECT_EQ(Cached(cache, "V b"), std::vector<LONG>{2});
         }},
        {"a view's name drops its keys in any case, not those of a longer name", 10,
         [](CSelectionCache& cache) {
             for (const char* key : {"DOC a", "doc b", "Doc ", "DOCUMENT a", "DOCX", "DOC"})
                 EXPECT_TRUE(cache.Insert(key, *SelectionOf({7})));
             EXPECT_TRUE(cache.Invalidate("DOC"));
             for (const char* gone : {"DOC a", "doc b", "Doc "})
                 EXPECT_EQ(Cached(cache, gone), kMissing) << gone;
             for (const char* kept : {"DOCUMENT a", "DOCX", "DOC"})
                 EXPECT_EQ(Cached(cache, kept), std::vector<LONG>{7}) << kept;
         }},
        {"the empty name drops every result; new keys take new numbers", 10,
         [](CSelectionCache& cache) {
             EXPECT_TRUE(cache.Insert("A x", *SelectionOf({1})));
             EXPECT_TRUE(cache.Insert("B y", *SelectionOf({2})));
             EXPECT_TRUE(cache.Invalidate(""));
             EXPECT_EQ(Cached(cache, "A x"), kMissing);
             EXPECT_EQ(Cached(cache, "B y"), kMissing);
             EXPECT_EQ(cache.FindSlot("A x"), -1);
             EXPECT_TRUE(cache.Insert("A x", *SelectionOf({3})));
             EXPECT_EQ(cache.FindSlot("A x"), 4) << "slot numbers are never reused";
         }},
        {"the same key twice keeps its slot number; the second result replaces the first", 10,
         [](CSelectionCache& cache) {
             EXPECT_TRUE(cache.Insert("V a", *SelectionOf({1, 2})));
             EXPECT_EQ(cache.FindSlot("V a"), 2);
             EXPECT_TRUE(cache.Insert("V a", *SelectionOf({3})));
             EXPECT_EQ(cache.FindSlot("V a"), 2);
             EXPECT_EQ(Cached(cache, "V a"), std::vector<LONG>{3});
         }},
        {"keys that differ only in case are two keys", 10,
         [](CSelectionCache& cache) {
             EXPECT_TRUE(cache.Insert("V NAME = 'x'", *SelectionOf({1})));
             EXPECT_TRUE(cache.Insert("V name = 'X'", *SelectionOf({2})));
             EXPECT_EQ(Cached(cache, "V NAME = 'x'"), std::vector<LONG>{1});
             EXPECT_EQ(Cached(cache, "V name = 'X'"), std::vector<LONG>{2});
             EXPECT_EQ(Cached(cache, "v NAME = 'x'"), kMissing);
         }},
        {"the drop flag forgets the key's result and never finds", 10,
         [](CSelectionCache& cache) {
             EXPECT_TRUE(cache.Insert("V a", *SelectionOf({1})));
             CComPtr<CVantrelSelection> found;
             EXPECT_FALSE(cache.Lookup("V a", &found, 1));
             EXPECT_EQ(found, nullptr);
             EXPECT_EQ(cache.FindSlot("V a"), -1);
             EXPECT_EQ(Cached(cache, "V a"), kMissing);
             EXPECT_FALSE(cache.Lookup("V none", &found, 2));
         }},
        {"a selection without folder cannot be cloned and is not cached", 10,
         [](CSelectionCache& cache) {
             CComPtr<CVantrelSelection> orphan = SelectionOf({1});
             orphan->SetFolder(nullptr);
             EXPECT_FALSE(cache.Insert("V a", *orphan));
             EXPECT_EQ(cache.FindSlot("V a"), -1);
         }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CSelectionCache cache(c.capacity);
        c.run(cache);
    }
}

// The cache keeps a clone: later changes of the selection inserted do not reach it, and what a
// lookup hands out stays whole after the cache has let it go.
TEST(SelectionCache, KeepsACloneAndHandsItOutWithAReferenceOfItsOwn) {
    CSelectionCache cache(2);
    CComPtr<CVantrelSelection> selection = SelectionOf({4, 5, 6});
    ASSERT_TRUE(cache.Insert("V a", *selection));
    selection->SetEntries({{9, "v9"}});
    CComPtr<CVantrelSelection> found;
    ASSERT_TRUE(cache.Lookup("V a", &found, 0));
    EXPECT_NE(found.p, selection.p);
    ASSERT_TRUE(cache.Invalidate(""));
    ASSERT_TRUE(cache.Insert("V b", *SelectionOf({1})));
    EXPECT_EQ(IdsOf(found), (std::vector<LONG>{4, 5, 6}));
    LONG count = 0;
    ASSERT_EQ(found->get_Count(&count), S_OK);
    EXPECT_EQ(count, 3);
}

// The session makes its cache with the capacity of SELECTION_CACHE_LEN: inserting one key more
// than the capacity lets the first go.
TEST(SelectionCache, TheSessionsCacheHasTheSetCapacity) {
    struct Case {
        const char* value;
        int keys;       // keys inserted, "V 0" first
        bool firstKept; // "V 0" still cached afterwards
        bool lastKept;
    } const kCases[] = {
        {"0", 1, false, false},
        {"1", 2, false, true},
        {"5000", 200, true, true}, // out of range: 200
        {"5000", 201, false, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.value) + " with " + std::to_string(c.keys) + " keys");
        const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
        session->GetEnvironment().put((std::string("SELECTION_CACHE_LEN=") + c.value).c_str());
        CSelectionCache& cache = *session->GetSelectionCache();
        const CComPtr<CVantrelSelection> selection = SelectionOf({1});
        for (int i = 0; i < c.keys; ++i)
            cache.Insert("V " + std::to_string(i), *selection);
        EXPECT_EQ(Cached(cache, "V 0") != kMissing, c.firstKept);
        EXPECT_EQ(Cached(cache, "V " + std::to_string(c.keys - 1)) != kMissing, c.lastKept);
    }
}

} // namespace
