/*
 * Takes six assembly paths through LoadNetAssembly and, where that gives 1, through
 * CreateInstance, and pins the code of each step and the location reported afterwards. The text
 * file and the truncated assembly are written by the test itself.
 */
#include "types/net_assembly.h"

#include "support/temp_dir.h"
#include "types/net/net_test_support.h"
#include "types/net_bridge.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The codes of the assembly's load and instance, which a module's Create reduces to -1.
TEST(NetAssembly, LoadAndInstanceCodes) {
    std::string cause;
    ASSERT_TRUE(NetBridgeReady(cause)) << cause;
    testsupport::WriteFile("text.dll", "not an assembly\n");
    const std::string whole =
        testsupport::ReadFile(testsupport::DiskPathOf(nettest::AssemblyPath("NetTestNoClass")));
    // The first 400 bytes of a whole assembly make a file that exists but does not load: it shares
    // 1001 with the text file, while a missing file gives 1000.
    testsupport::WriteFile("truncated.dll", whole.substr(0, 400));
    struct Case {
        const char* what;
        std::string path;
        int load;
        int instance;
    };
    const Case kCases[] = {
        {"missing file", "no_such_assembly.dll", 1000, 0},
        {"text file", "text.dll", 1001, 0},
        {"truncated assembly", "truncated.dll", 1001, 0},
        {"no exposed class", nettest::AssemblyPath("NetTestNoClass"), 1, 1001},
        {"throwing constructor", nettest::AssemblyPath("NetTestThrowingConstructor"), 1, 1001},
        {"exposed class", nettest::AssemblyPath("NetTestNoModuleBase"), 1, 1},
    };
    for (const Case& c : kCases) {
        NetAssembly assembly;
        EXPECT_EQ(assembly.LoadNetAssembly(c.path), c.load) << c.what;
        if (c.load == 1) {
            // The location stays the given path even when no instance could be made.
            EXPECT_EQ(assembly.CreateInstance(), c.instance) << c.what;
            EXPECT_EQ(assembly.GetLocation(), c.path) << c.what;
        } else {
            EXPECT_EQ(assembly.GetLocation(), "") << c.what;
        }
    }
}

} // namespace
