#include "types/module_net.h"

#include "functions/framework/public_func_vtl.h"
#include "session/vantrel_user.h"
#include "support/log_lines.h"
#include "support/temp_dir.h"
#include "types/create_module.h"
#include "types/module_test_support.h"
#include "types/net/net_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

using testsupport::LinesWithCode;
using testsupport::LogMessages;

namespace {

constexpr const char* kLog = "errlog.err";
// The headers of an assembly without its metadata.
constexpr std::size_t kTruncatedSize = 400;

// A logged-in session whose variable NETVAR holds "abcdef".
class NetModuleTest : public modtest::ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        m_session->SetEnv(CComBSTR(std::string_view("NETVAR")),
                          CComBSTR(std::string_view("abcdef")));
    }

    // A .NET module made from the module component of a new element type, and Create's result.
    std::unique_ptr<CModuleNet> Module(const std::string& moduleName, int& created) {
        const std::string type = "NET_" + std::to_string(m_types++);
        CComPtr<IConfigurationComponent> component = ModuleComponent(type, "M", "NET", moduleName);
        auto module = std::make_unique<CModuleNet>(m_session.p);
        created = module->Create(component);
        return module;
    }
    std::unique_ptr<CModuleNet> Module(const std::string& moduleName) {
        int created = 0;
        auto module = Module(moduleName, created);
        EXPECT_EQ(created, 1) << moduleName;
        return module;
    }

    // The element type NETTYPE with a module of the main plug-in, in the object model.
    void AddPluginType() {
        AddType(modconfig::kEntityTypes, "NETTYPE");
        AddStructure(modconfig::kEntityTypesStructure, "", {{"1", "NETTYPE"}});
        AddModule(modconfig::kEntityTypes, "NETTYPE", "Plugin", "NET",
                  nettest::AssemblyPath("NetTestPlugin"));
        Rebuild();
    }
    // A function called through the object model from a context on an element of NETTYPE.
    int CallOnType(const char* name, const char* argument) {
        Context context(m_session, "NO_FOLDER_TYPE", "NETTYPE", "");
        return Model()->CallFunction(&context.context, name, argument, nullptr);
    }

    int m_types = 0;
};

TEST_F(NetModuleTest, ExposedMethodsBecomeFunctionsAndWrongOnesAreRefused) {
    const std::string path = nettest::AssemblyPath("NetTestPlugin");
    auto module = Module(path);
    EXPECT_EQ(std::string(module->Name()), path);
    for (const char* name : {"Check", "CHECK", "check", "Twin", "Defaulted", "Throws"})
        EXPECT_TRUE(module->FindFunction(nullptr, name)) << name;
    for (const char* name : {"Wide", "TwoTexts", "NoArgument", "WrongDesc", "NotMarked", ""})
        EXPECT_FALSE(module->FindFunction(nullptr, name)) << name;

    const std::vector<std::string> invalid = LogMessages(13000);
    ASSERT_EQ(invalid.size(), 3u) << testsupport::ReadFile(kLog);
    const std::string tail = " in Assembly " + path +
                             ". Exposed Net function must return Int32 type and only have one "
                             "argument and the type is String type ";
    EXPECT_EQ(invalid[0], "Invalid function:Wide" + tail);
    EXPECT_EQ(invalid[1], "Invalid function:TwoTexts" + tail);
    EXPECT_EQ(invalid[2], "Invalid function:NoArgument" + tail);
    const std::vector<std::string> described = LogMessages(13001);
    ASSERT_EQ(described.size(), 1u) << testsupport::ReadFile(kLog);
    EXPECT_EQ(described[0], "Exposed QXP Method:WrongDesc argument should be \"QXP Method\"  in "
                            "Net module " +
                                path);

    struct Case {
        const char* name;
        const char* argument;
        int want;
    };
    const Case kCases[] = {
        {"CHECK", "abcd", 4},
        {"check", nullptr, 0}, // no argument: an empty String
        {"twin", "x", 1},      // the second method of the name was not added
        {"Defaulted", nullptr, 1},
        {"Defaulted", "given", 0},
        {"NoSuchFunction", "x", 99},
        {"", "x", -1},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(module->CallFunction(nullptr, c.name, c.argument, nullptr), c.want) << c.name;

    std::FILE* stream = std::tmpfile();
    module->dump(stream);
    std::rewind(stream);
    char line[256] = {};
    std::string printed;
    while (std::fgets(line, sizeof line, stream) != nullptr)
        printed += line;
    std::fclose(stream);
    EXPECT_NE(printed.find("Check "), std::string::npos) << printed;
    EXPECT_NE(printed.find("ThreeConditions "), std::string::npos) << printed;
}

// Two condition texts set none while the rights letters still count; three set each non-empty
// one (condition 3 false: checked).
TEST_F(NetModuleTest, ConditionsAndRightsComeFromTheAttributes) {
    auto module = Module(nettest::AssemblyPath("NetTestPlugin"));
    using F = CPublicFuncVTL;
    EXPECT_EQ(module->CheckFunction(nullptr, "TwoConditions", nullptr), F::kStateNotForWebServer);
    EXPECT_EQ(module->CheckFunction(nullptr, "ThreeConditions", nullptr),
              F::kStateCondition1 | F::kStateCondition3 | F::kStateChecked);
    EXPECT_EQ(module->CheckFunction(nullptr, "Check", nullptr), 0);
    EXPECT_EQ(module->CheckFunction(nullptr, "Unknown", nullptr), -117);
    EXPECT_EQ(module->CheckFunction(nullptr, "", nullptr), -117);
}

// The plug-in's exception: 1001 and one line with its own message, characters outside code page
// 1252 as "?"; a caller in the plug-in keeps its context.
TEST_F(NetModuleTest, AThrowingMethodGives1001AndTheCallerKeepsItsContext) {
    const std::string path = nettest::AssemblyPath("NetTestPlugin");
    auto module = Module(path);
    EXPECT_EQ(module->CallFunction(nullptr, "Throws", "now", nullptr), 1001);
    const std::vector<std::string> lines = LogMessages(13001);
    ASSERT_EQ(lines.size(), 2u) << testsupport::ReadFile(kLog); // WrongDesc's first
    EXPECT_EQ(lines[1], "Exception in Net module " + path +
                            " funtion Throws: Gr\xf6\xdf"
                            "e ? now");

    AddPluginType();
    EXPECT_EQ(CallOnType("CallAndExpand", "Throws $(NETVAR)"), 1001 * 100 + 6);
}

// The callback object expands texts in the call's context; a function called through it gets
// a non-empty argument substituted, and nested calls into the plug-in each see their own context
// and give the outer one back.
TEST_F(NetModuleTest, TheCallbackObjectWorksWithinTheCall) {
    AddPluginType();
    struct Case {
        const char* name;
        const char* argument;
        int want;
    };
    const Case kCases[] = {
        {"Expand", "$(NETVAR)", 6},
        {"ExpandOut", "$(NETVAR)x", 7},
        {"CallAndExpand", "Check $(NETVAR)", 606},
        {"CallAndExpand", "Check ", 0},
        {"CallAndExpand", "CallAndExpand Check $(NETVAR)", 60612},
        {"CallAndExpand", "NoSuchFunction $(NETVAR)", 9906},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(CallOnType(c.name, c.argument), c.want) << c.name << " " << c.argument;
}

// Used from a thread of the plug-in's own, outside any call on that thread, the callback object
// touches no context: the text comes back unchanged, the other answers are -1.
TEST_F(NetModuleTest, TheCallbackObjectFailsOnThePluginsOwnThread) {
    auto module = Module(nettest::AssemblyPath("NetTestPlugin"));
    EXPECT_EQ(module->CallFunction(nullptr, "StartThread", "$(NETVAR)", nullptr), 0);
    EXPECT_EQ(module->CallFunction(nullptr, "Release", nullptr, nullptr), 0);
    EXPECT_EQ(module->CallFunction(nullptr, "Collect", nullptr, nullptr), 111);
}

TEST_F(NetModuleTest, WhichClassIsExposed) {
    const std::string classes = nettest::AssemblyPath("NetTestClasses");
    auto first = Module(classes);
    EXPECT_EQ(first->CallFunction(nullptr, "Which", nullptr, nullptr), 1);
    const std::vector<std::string> lines = LogMessages(13001);
    ASSERT_EQ(lines.size(), 1u) << testsupport::ReadFile(kLog);
    EXPECT_EQ(lines[0], "Exposed QXP class in Net module " + classes +
                            " : the argument of QXPClassAttribute should be \"Exposed QXP "
                            "class\" ");

    // Without SetModuleBase the plug-in works; from another folder with its own copy of the
    // interface assembly its attributes are read all the same.
    auto alone = Module(nettest::AssemblyPath("NetTestNoModuleBase"));
    EXPECT_EQ(alone->CallFunction(nullptr, "Length", "abc", nullptr), 3);
    auto remote = Module(nettest::AssemblyPath("elsewhere/NetTestElsewhere"));
    EXPECT_EQ(remote->CallFunction(nullptr, "Expand", "$(NETVAR)", nullptr), 6);
}

// A module whose assembly does not load or gives no instance exists, defines nothing, and the
// session goes on.
TEST_F(NetModuleTest, AssembliesThatDoNotLoadDefineNothing) {
    testsupport::WriteFile("text.dll", "not an assembly\n");
    const std::string whole = testsupport::ReadFile(
        testsupport::DiskPathOf(nettest::AssemblyPath("NetTestNoModuleBase")));
    testsupport::WriteFile("truncated.dll", whole.substr(0, kTruncatedSize));
    struct Case {
        const char* what;
        std::string moduleName;
        int created;
    };
    const Case kCases[] = {
        {"missing file", "no_such_assembly.dll", -1},
        {"text file", "text.dll", -1},
        {"truncated assembly", "truncated.dll", -1},
        {"no exposed class", nettest::AssemblyPath("NetTestNoClass"), -1},
        {"throwing constructor", nettest::AssemblyPath("NetTestThrowingConstructor"), -1},
        {"empty name", "", 0},
    };
    for (const Case& c : kCases) {
        int created = 0;
        auto module = Module(c.moduleName, created);
        EXPECT_EQ(created, c.created) << c.what;
        EXPECT_FALSE(module->FindFunction(nullptr, "Which")) << c.what;
        EXPECT_EQ(module->CallFunction(nullptr, "Which", nullptr, nullptr), -1) << c.what;
        EXPECT_EQ(module->CheckFunction(nullptr, "Which", nullptr), -117) << c.what;
    }
    EXPECT_EQ(LinesWithCode(kLog, 13001), 0) << testsupport::ReadFile(kLog);
    auto working = Module(nettest::AssemblyPath("NetTestNoModuleBase"));
    EXPECT_EQ(working->CallFunction(nullptr, "Length", "ab", nullptr), 2);
}

// The module factory makes .NET modules, which the type's container keeps.
TEST_F(NetModuleTest, TheFactoryMakesNetModules) {
    std::unique_ptr<CModuleBase> module = CreateModule(
        ModuleComponent("FACTORY", "M", "net", nettest::AssemblyPath("NetTestNoModuleBase")),
        m_session.p);
    ASSERT_NE(dynamic_cast<CModuleNet*>(module.get()), nullptr);
    EXPECT_EQ(module->CallFunction(nullptr, "length", "abcde", nullptr), 5);
}

// A second session on another thread calls a function of the same assembly.
TEST_F(NetModuleTest, ASecondSessionOnAnotherThreadCallsTheSameAssembly) {
    const std::string path = nettest::AssemblyPath("NetTestPlugin");
    auto module = Module(path);
    EXPECT_EQ(module->CallFunction(nullptr, "Expand", "$(NETVAR)", nullptr), 6);
    CComPtr<IConfigurationComponent> component = ModuleComponent("SECOND", "M", "NET", path);
    int created = 0;
    int expanded = 0;
    std::thread([&] {
        CComPtr<CVANTRELUser> other = LoggedIn();
        other->SetEnv(CComBSTR(std::string_view("NETVAR")), CComBSTR(std::string_view("xyz")));
        CModuleNet second(other.p);
        created = second.Create(component);
        expanded = second.CallFunction(nullptr, "Expand", "$(NETVAR)", nullptr);
    }).join();
    EXPECT_EQ(created, 1);
    EXPECT_EQ(expanded, 3);
    EXPECT_EQ(module->CallFunction(nullptr, "CHECK", "abc", nullptr), 3);
}

} // namespace
