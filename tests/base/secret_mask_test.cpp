// Texts held as secrets on a thread: log lines written on that thread show "***" in their place,
// while a holder lives; other threads and later lines are not touched.
#include "base/secret_mask.h"

#include "base/error_log.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

TEST(SecretMask, HeldTextsAreMaskedWhileTheirHolderLives) {
    EXPECT_EQ(MaskSecrets("-P\"Geheim7\" x"), "-P\"Geheim7\" x");
    {
        const ScopedSecret password("Geheim7");
        const ScopedSecret inner("heim");
        const ScopedSecret none("");
        struct Case {
            const char* text;
            const char* want;
        };
        const Case kCases[] = {
            {"-P\"Geheim7\" x", "-P\"***\" x"},
            {"Geheim7Geheim7", "******"},
            {"a heim b", "a *** b"},
            {"nothing held here", "nothing held here"},
            {"", ""},
        };
        for (const Case& c : kCases)
            EXPECT_EQ(MaskSecrets(c.text), c.want) << c.text;
        std::string other;
        std::thread([&] { other = MaskSecrets("Geheim7"); }).join();
        EXPECT_EQ(other, "Geheim7") << "other threads hold their own";
        errplog(7, "arg=-P\"Geheim7\"");
    }
    EXPECT_EQ(MaskSecrets("Geheim7"), "Geheim7");
    errplog(8, "after %s", "Geheim7");
    const std::string log = testsupport::ReadFile("errlog.err");
    EXPECT_NE(log.find("(00007)arg=-P\"***\""), std::string::npos) << log;
    EXPECT_NE(log.find("(00008)after Geheim7"), std::string::npos) << log;
}

} // namespace
