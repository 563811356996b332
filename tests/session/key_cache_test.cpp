#include "session/vantrel_user.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each step acts on the cache of one session: "cache" stores the key under the text, "remove"
// removes the text's entry, "find" looks the text up (want: the key, or null for none).
TEST(KeyCache, TextsCompareUpperCasedWithoutTrailingBlanks) {
    enum Action { kCache, kRemove, kFind };
    struct Step {
        Action action;
        const char* text;
        const char* key; // cache: the key stored; find: the key wanted, null for none
    } const kSteps[] = {
        {kCache, "c:\\docs\\plan.doc \t", "1001,00000  "},
        {kFind, "C:\\DOCS\\PLAN.DOC", "1001,00000"},
        {kFind, " c:\\docs\\plan.doc", nullptr},
        {kCache, "C:\\Docs\\Plan.doc", "1002.00000"}, // the same text: replaced
        {kFind, "c:\\docs\\plan.doc  ", "1002.00000"},
        {kCache, "c:\\docs\\other.doc", "1003.00000"},
        {kRemove, "c:\\docs\\unknown.doc", nullptr}, // nothing to remove
        {kFind, "c:\\docs\\other.doc", "1003.00000"},
        {kRemove, "C:\\DOCS\\PLAN.DOC\r\n", nullptr},
        {kFind, "c:\\docs\\plan.doc", nullptr},
        {kFind, "c:\\docs\\other.doc", "1003.00000"},
        {kRemove, "c:\\docs\\other.doc", nullptr},
        {kFind, "c:\\docs\\other.doc", nullptr},
    };
    const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    int number = 0;
    for (const Step& step : kSteps) {
        SCOPED_TRACE(testing::Message() << "step " << ++number << " " << step.text);
        switch (step.action) {
        case kCache:
            session->CacheKey(step.text, step.key);
            break;
        case kRemove:
            session->RemoveCachedKey(step.text);
            break;
        case kFind: {
            std::string key = "(none)";
            EXPECT_EQ(session->FindCachedKey(step.text, key), step.key != nullptr);
            EXPECT_EQ(key, step.key ? step.key : "(none)");
            break;
        }
        }
    }
}

} // namespace
