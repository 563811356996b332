/*
 * Checks the product's name and version texts, first on the process-wide CProductIdentity instance
 * and then as a session hands them out by number. The version text can be replaced while other
 * threads read it, and sessions take it from the same instance. Because a replaced text stays for
 * the rest of the process, a test that expects the initial text needs a process in which none has
 * replaced it yet.
 */
#include "base/product_identity.h"
#include "session/vantrel_user.h"

#include "platform/os/module_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(ProductIdentity, OneInstanceWithTheProductTexts) {
    CProductIdentity* identity = CProductIdentity::GetInstance();
    ASSERT_NE(identity, nullptr);
    CProductIdentity* from_thread = nullptr;
    // The join comes before from_thread is read, so the comparison below does not race with the
    // thread's write.
    std::thread([&] { from_thread = CProductIdentity::GetInstance(); }).join();
    EXPECT_EQ(from_thread, identity);
    EXPECT_EQ(CProductIdentity::GetInstance(), identity);

    EXPECT_EQ(identity->GetProductName(), "Quendarix");
    EXPECT_EQ(identity->GetLowerName(), "quendarix");
    EXPECT_EQ(identity->GetUpperName(), "QUENDARIX");
    EXPECT_EQ(identity->GetYear(), "2008");
    EXPECT_EQ(identity->GetFullTitle(), "Talvenor Quendarix");
    EXPECT_EQ(identity->GetShortTitle(), "Quendarix Server");
    EXPECT_EQ(identity->GetHeadline(), "Quendarix!");
    EXPECT_EQ(identity->GetVersionText(), "Version 5.7.1.0 (14.01.2009)");
    EXPECT_EQ(identity->GetDebugMask(), 0);
    EXPECT_EQ(identity->GetMajorVersion(), 5);
    EXPECT_EQ(identity->GetMinorVersion(), 70);
    EXPECT_STREQ(identity->GetVersionNumberText(), "5.70");
}

// The version text names the product version, never the file version, and is trimmed: a build
// comment that is empty or padded leaves no blank at either end.
TEST(ProductIdentity, VersionTextIsFormedFromTheProductVersion) {
    struct Case {
        const char* comments;
        const char* want;
    } const kCases[] = {
        {"(14.01.2009)", "Version 5.7.1.0 (14.01.2009)"},
        {"", "Version 5.7.1.0"},
        {"(build 7)\t ", "Version 5.7.1.0 (build 7)"},
    };
    for (const Case& c : kCases) {
        // The two versions differ only in their last number, so a text with 22 in it would show
        // that the wrong one was used.
        const base::VersionResource resource{{5, 7, 1, 22}, {5, 7, 1, 0}, c.comments};
        EXPECT_EQ(CProductIdentity::FormVersionText(resource), c.want) << '"' << c.comments << '"';
    }
}

TEST(ProductIdentity, VersionTextIsReadWholeWhileReplaced) {
    CProductIdentity* identity = CProductIdentity::GetInstance();
    const std::string first = "Version 5.70.0.1 (01.01.09)";
    // The texts differ in length as well as in digits, so a mixture of the two would match
    // neither.
    const std::string second = "Version 5.70.0.2 (02.02.09) with a longer build comment";
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i)
        readers.emplace_back([&] {
            // The lambda holds references to this function's locals, so the threads have to be
            // joined before it returns.
            while (!stop) {
                const std::string text = identity->GetVersionText();
                // The third text is the one a reader may still see before the first replacement.
                if (text != first && text != second && text != "Version 5.7.1.0 (14.01.2009)")
                    ++torn;
            }
        });
    // Even numbers set second and odd ones first. The last number is 19999, so first is what
    // remains at the end.
    for (int i = 0; i < 20000; ++i)
        identity->SetVersionText(i % 2 ? first : second);
    // Must come before the joins, as the readers loop until they see it.
    stop = true;
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(identity->GetVersionText(), first);
}

TEST(SessionProductInfo, TextsById) {
    const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    char exe[512];
    ASSERT_NE(GetModuleFileNameA(nullptr, exe, sizeof exe), 0u);

    EXPECT_EQ(session->GetProductInfo(0), "Quendarix!");
    EXPECT_EQ(session->GetProductInfo(2), "Version 5.7.1.0 (14.01.2009)");
    // This number gives a version text of its own, which differs from the product version under
    // number 2.
    EXPECT_EQ(session->GetProductInfo(7), "Version 5.3.0.0");
    EXPECT_EQ(session->GetProductInfo(10), exe);
    for (int id : {1, 8, 114, 1112, 1114, -1}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(session->GetProductInfo(id), "Quendarix");
    }
    // The registry keys of four product generations, all different, below the maker's key.
    std::vector<std::string> keys;
    for (int id : {3, 13, 113, 1113}) {
        SCOPED_TRACE(id);
        keys.push_back(session->GetProductInfo(id));
        EXPECT_TRUE(keys.back().starts_with("SOFTWARE\\Talvenor\\Quendarix\\")) << keys.back();
    }
    // std::unique drops only equal neighbours, hence the sort. If it returns the old end, no two
    // keys are equal.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(std::unique(keys.begin(), keys.end()), keys.end());
    // The configuration editor: a name, a colon and a class identifier in braces.
    EXPECT_TRUE(
        std::regex_match(session->GetProductInfo(6),
                         std::regex(R"(\w+:\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\})")));

    // The session was made before this replacement, so number 2 must look the text up at each call
    // and not keep a copy from its creation.
    CProductIdentity::GetInstance()->SetVersionText("Version 5.70.3.1 (14.01.09)");
    EXPECT_EQ(session->GetProductInfo(2), "Version 5.70.3.1 (14.01.09)");
}

} // namespace
