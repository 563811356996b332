// A folder's text lists by id: ids compared upper-cased, and the lists whose id holds a text
// dropped together.
#include "dataobjects/text_list_cache.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextListCache, IdsAreUpperCasedAndListsWhoseIdHoldsATextGoTogether) {
    TextListCache cache;
    cache.Put("denylogin", "first\n");
    cache.Put("DENYLOGIN", "second\n");
    cache.Put("DB:Folder_\xe4,NAME,", "names\n");
    cache.Put("db:other,folder_\xc4x,", "more\n");
    cache.Put("SEL:x", "kept\n");
    struct Case {
        const char* id;
        bool found;
        const char* list;
    };
    const auto expect = [&cache](std::initializer_list<Case> cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.id);
            std::string list = "stale";
            EXPECT_EQ(cache.Get(c.id, list), c.found);
            EXPECT_EQ(list, c.list);
        }
    };
    expect({{"DenyLogin", true, "second\n"},
            {"db:FOLDER_\xc4,name,", true, "names\n"},
            {"DB:OTHER,FOLDER_\xc4X,", true, "more\n"},
            {"sel:X", true, "kept\n"},
            {"SEL:y", false, ""}});
    // Every id that holds the name, in whatever case and place, goes.
    EXPECT_TRUE(cache.RemoveContaining("folder_\xe4"));
    expect({{"DB:FOLDER_\xc4,NAME,", false, ""},
            {"DB:OTHER,FOLDER_\xc4X,", false, ""},
            {"DENYLOGIN", true, "second\n"},
            {"SEL:X", true, "kept\n"}});
    EXPECT_TRUE(cache.RemoveContaining("nothing here"));
    expect({{"DENYLOGIN", true, "second\n"}, {"SEL:X", true, "kept\n"}});
}

} // namespace
