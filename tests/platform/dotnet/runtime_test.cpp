#include "platform/dotnet/runtime.h"

#include "platform/dotnet/managed_call.h"
#include "support/disk_names.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

TEST(DotnetRuntime, TheClassLibraryMustBeThere) {
    testsupport::TempDir root;
    const std::string corlib = (root.path() / "mono/4.5/mscorlib.dll").string();
    const std::string missing = platform::dotnet::MissingClassLibrary(root.path().string());
    EXPECT_NE(missing.find(corlib), std::string::npos) << missing;
    fs::create_directories(root.path() / "mono/4.5");
    testsupport::WriteFile(corlib, "MZ");
    EXPECT_EQ(platform::dotnet::MissingClassLibrary(root.path().string()), "");
}

// The runtime starts on a thread that ends before the others use it; each later thread is
// attached on its first call, and the runtime answers alike on every call.
TEST(DotnetRuntime, StartsOnceAndAttachesEveryThread) {
    std::string cause = "unset";
    bool started = false;
    std::thread([&] { started = platform::dotnet::UseRuntime(&cause); }).join();
    ASSERT_TRUE(started) << cause;
    EXPECT_EQ(cause, "unset");
    EXPECT_TRUE(
        fs::exists(testsupport::DiskPathOf(platform::dotnet::AssemblyFolder() + "/NetModule.dll")));

    std::string error;
    const platform::dotnet::ManagedAssembly probe = platform::dotnet::LoadAssembly(
        testsupport::SystemNameOf(testsupport::ProgramFolder() / "assemblies/DotnetProbe.dll"),
        error);
    ASSERT_FALSE(probe.IsNull()) << error;
    platform::dotnet::ManagedResult made =
        platform::dotnet::NewObject(probe, "DotnetProbe", "Probe", {std::int64_t{5}});
    ASSERT_EQ(made.status, platform::dotnet::ManagedResult::Status::Returned) << made.message;
    for (int i = 0; i < 3; ++i) {
        std::thread([&] {
            EXPECT_TRUE(platform::dotnet::UseRuntime());
            const std::string text = "four";
            EXPECT_EQ(platform::dotnet::Invoke(made.object, "Length", {&text}).number, 4);
            platform::dotnet::Invoke(made.object, "Collect", {});
        }).join();
    }
    EXPECT_EQ(platform::dotnet::Invoke(made.object, "Number", {}).number, 5);
}

} // namespace
