// The installed-module scan over a registry store of the test's own: the highest version among
// the module's subkeys, read as up to three numbers.
#include "script/module_option.h"

#include "platform/os/registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class ModuleOption : public testing::Test {
protected:
    void SetUp() override {
        setenv("VANTREL_REGISTRY", (std::filesystem::current_path() / "registry").c_str(), 1);
    }
    // Makes the module's key with the subkeys, in this order.
    static void Install(const std::string& module, const std::vector<std::string>& subkeys) {
        for (const std::string& subkey : subkeys) {
            const std::string path = "SOFTWARE\\Qel systems GmbH\\" + module + "\\" + subkey;
            HKEY key = nullptr;
            ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr,
                                      REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                                      nullptr),
                      ERROR_SUCCESS)
                << path;
            RegCloseKey(key);
        }
    }
};

TEST_F(ModuleOption, TheHighestVersionAboveZeroWins) {
    struct Case {
        const char* module;
        std::vector<std::string> subkeys;
        const char* want;
    };
    const Case kCases[] = {
        {"Viewer", {"2.9", "2.10", "1.99.5"}, "1,2.10"},
        {"Zero", {"0.0"}, "1,"},
        // Parts that are no numbers count 0; the earlier of equal versions stays.
        {"Named", {"beta", "1..2", "1.0.2", "0.x.9"}, "1,1..2"},
        {"Commas", {"3,1", "3.0.9", " 3.1.1 "}, "1,3.1.1"},
        {"Long", {"4.0.0-release-candidate-one", "3.9"}, "1,4.0.0-release-can"},
        {"Huge", {"99999999999999999999999.1", "5"}, "1,99999999999999999"},
        {"Empty", {"x"}, "1,"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.module);
        Install(c.module, c.subkeys);
        EXPECT_EQ(getModuleOption(c.module), c.want);
    }
    // Keys that cannot be opened: a missing one, and one whose path is longer than 259
    // characters.
    EXPECT_EQ(getModuleOption("Missing"), "0");
    const std::string fits(233, 'm');
    const std::string tooLong(234, 'm');
    Install(fits, {"1.0"});
    Install(tooLong, {"1.0"});
    EXPECT_EQ(getModuleOption(fits.c_str()), "1,1.0");
    EXPECT_EQ(getModuleOption(tooLong.c_str()), "0");
}

} // namespace
