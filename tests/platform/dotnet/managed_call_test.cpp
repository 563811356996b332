#include "platform/dotnet/managed_call.h"

#include "support/disk_names.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using platform::dotnet::Invoke;
using platform::dotnet::ManagedResult;
using Status = ManagedResult::Status;

// The probe assembly as the system names it.
std::string ProbeAssembly() {
    return testsupport::SystemNameOf(testsupport::ProgramFolder() / "assemblies/DotnetProbe.dll");
}

// An object of the probe assembly's class, made with the number 42.
class ManagedCallTest : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        m_assembly = platform::dotnet::LoadAssembly(ProbeAssembly(), error);
        ASSERT_FALSE(m_assembly.IsNull()) << error;
        ManagedResult made =
            platform::dotnet::NewObject(m_assembly, "DotnetProbe", "Probe", {std::int64_t{42}});
        ASSERT_EQ(made.status, Status::Returned) << made.message;
        m_probe = std::move(made.object);
    }

    platform::dotnet::ManagedAssembly m_assembly;
    platform::dotnet::ManagedObject m_probe;
};

TEST_F(ManagedCallTest, ArgumentsAndResults) {
    const std::string text = "Gr\xf6\xdf"
                             "e \x80";
    EXPECT_EQ(Invoke(m_probe, "Length", {&text}).number, 7);
    const ManagedResult echoed = Invoke(m_probe, "Echo", {&text});
    EXPECT_EQ(echoed.status, Status::Returned);
    EXPECT_EQ(echoed.text, text);
    EXPECT_EQ(Invoke(m_probe, "Number", {}).number, 42);
    // Characters without a 1252 form come back as one "?" each, a surrogate pair as one.
    EXPECT_EQ(Invoke(m_probe, "Mixed", {}).text, "Gr\xf6\xdf"
                                                 "e \x80 ? ? ?");
    EXPECT_EQ(Invoke(m_probe, "Same", {&m_probe}).number, 1);
    const platform::dotnet::ManagedObject none;
    EXPECT_EQ(Invoke(m_probe, "Same", {&none}).number, 0);
    const ManagedResult nothing = Invoke(m_probe, "Collect", {});
    EXPECT_EQ(nothing.status, Status::Returned);
    EXPECT_TRUE(nothing.object.IsNull());
}

// Kept objects survive collections that move the young ones.
TEST_F(ManagedCallTest, KeptObjectsSurviveTheCollector) {
    ManagedResult second =
        platform::dotnet::NewObject(m_assembly, "DotnetProbe", "Probe", {std::int64_t{7}});
    ASSERT_EQ(second.status, Status::Returned);
    for (int i = 0; i < 3; ++i)
        Invoke(m_probe, "Collect", {});
    EXPECT_EQ(Invoke(m_probe, "Number", {}).number, 42);
    EXPECT_EQ(Invoke(second.object, "Number", {}).number, 7);
    EXPECT_EQ(Invoke(second.object, "Same", {&second.object}).number, 1);
}

TEST_F(ManagedCallTest, ExceptionsGiveTheInnerMessageElseTheirOwn) {
    struct Case {
        const char* method;
        const char* message;
    };
    const Case kCases[] = {{"Throw", "plain failure"}, {"ThrowWrapped", "inner failure"}};
    for (const Case& c : kCases) {
        const std::string message = c.message;
        const ManagedResult result = Invoke(m_probe, c.method, {&message});
        EXPECT_EQ(result.status, Status::Threw) << c.method;
        EXPECT_EQ(result.message, c.message) << c.method;
    }
}

TEST_F(ManagedCallTest, WhatCannotBeCalledFails) {
    const std::string text = "x";
    EXPECT_EQ(Invoke(m_probe, "NoSuchMethod", {}).status, Status::Failed);
    EXPECT_EQ(Invoke(m_probe, "Length", {}).status, Status::Failed); // no such parameter count
    EXPECT_EQ(Invoke(platform::dotnet::ManagedObject(), "Length", {&text}).status, Status::Failed);
    EXPECT_EQ(platform::dotnet::NewObject(m_assembly, "DotnetProbe", "Missing", {}).status,
              Status::Failed);
    EXPECT_EQ(platform::dotnet::NewObject(m_assembly, "DotnetProbe", "Probe", {}).status,
              Status::Failed);
    std::string error;
    EXPECT_TRUE(platform::dotnet::LoadAssembly("no_such.dll", error).IsNull());
    EXPECT_NE(error.find("no_such.dll"), std::string::npos) << error;
    testsupport::WriteFile("text.dll", "not an assembly\n");
    EXPECT_TRUE(platform::dotnet::LoadAssembly("text.dll", error).IsNull());
}

} // namespace
