/*
 * Loads plug-in libraries built beside the test program, calls into them, and checks the results,
 * the error log and the printed dumps. The fixture logs in a session, points VTLDLLPath at the
 * library folder and binds a context to the session; its tests get a function table from
 * dllmodule_load, probe it and give it back with dllmodule_free. What a library received is read
 * back through its exported char arrays, which works only while it is loaded. The dump tests at
 * the end need no library or session and build the list and function objects directly.
 */
#include "functions/framework/dll_module.h"

#include "functions/framework/dll_public_func.h"
#include "functions/framework/dll_public_func_list.h"
#include "script/cond_func_registry.h"
#include "script/qelenv.h"
#include "script/vtl_db_wd.h"
#include "session/views_on_database.h"
#include "support/disk_names.h"
#include "support/log_lines.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using testsupport::LinesWithCode;
using testsupport::LogMessages;

namespace {

namespace fs = std::filesystem;

// A relative name, so the log is looked up in the current folder; a call that left the folder
// changed would make the later checks read another file.
constexpr const char* kLog = "errlog.err";

// The tests' libraries, built beside the test program, as the system names them.
std::string PluginFolder() {
    return testsupport::SystemNameOf(testsupport::ProgramFolder() / "plugins");
}
std::string PluginPath(const std::string& name) {
    return PluginFolder() + "/" + name + ".so";
}

// Whether the library of that file (the system's name) is loaded in the process.
bool IsLoaded(const std::string& path) {
    // RTLD_NOLOAD yields a handle only for a library already in the process, but that handle still
    // counts as a reference. Without the dlclose the question itself would keep the library loaded
    // and spoil later checks that it is gone.
    void* library = dlopen(testsupport::DiskPathOf(path).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (library != nullptr)
        dlclose(library);
    return library != nullptr;
}

// The text of a char array the loaded library exports.
std::string Exported(const std::string& path, const char* variable) {
    void* library = dlopen(testsupport::DiskPathOf(path).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr)
        return "(not loaded)";
    // dlsym gives the address of the array, which is also that of its first character. The text is
    // copied into a string before dlclose, since the pointer leads into the library's own memory.
    const char* text = static_cast<const char*>(dlsym(library, variable));
    std::string value = text != nullptr ? std::string(text) : "(no such variable)";
    dlclose(library);
    return value;
}

// Runs the printer on a temporary file and reads the file back from its start. The rewind is also
// what permits reading after writing on the same stream; lines longer than 255 characters come in
// pieces and are joined again.
std::string Printed(const std::function<void(std::FILE*)>& print) {
    std::FILE* stream = std::tmpfile();
    print(stream);
    std::rewind(stream);
    std::string text;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, stream) != nullptr)
        text += buffer;
    std::fclose(stream);
    return text;
}

// A logged-in session whose VTLDLLPath names the tests' library folder, DLLVAR "abc", and a
// context of it.
class DllModuleTest : public viewtest::ViewsOnDatabase {
protected:
    void SetUp() override {
        ViewsOnDatabase::SetUp();
        m_session = LoggedIn();
        // A failed ASSERT leaves SetUp here, before SetVariable would go through the null session.
        ASSERT_NE(m_session.p, nullptr);
        SetVariable("VTLDLLPath", PluginFolder());
        SetVariable("DLLVAR", "abc");
        m_context.setCU(m_session.p);
    }
    // Undoes SetUp in reverse: the context lets go of the session before the fixture drops its own
    // reference, and both happen before the base class tears down.
    void TearDown() override {
        m_context.setCU(nullptr);
        m_session.Release();
        ViewsOnDatabase::TearDown();
    }

    void SetVariable(const char* name, const std::string& value) {
        m_session->SetEnv(CComBSTR(std::string_view(name)), CComBSTR(std::string_view(value)));
    }
    int Call(CPublicFuncList* list, const char* name, const char* argument,
             const char* text = nullptr) {
        return dllmodule_callfunc(list, &m_context, name, static_cast<int>(std::strlen(name)),
                                  argument, text);
    }

    CComPtr<CVANTRELUser> m_session;
    VTL_DB_WD m_context;
};

TEST_F(DllModuleTest, LibrariesAreFoundByNameAlongVTLDLLPathAndAlongPATH) {
    const std::string path = PluginPath("dll_null_name");
    CPublicFuncList* byVariable = dllmodule_load("dll_null_name.dll", m_session.p);
    ASSERT_NE(byVariable, nullptr);
    auto* list = static_cast<CDllPublicFuncList*>(byVariable);
    EXPECT_EQ(list->GetPath(), path);
    EXPECT_EQ(list->GetModuleName(), "dll_null_name");
    dllmodule_free(byVariable);

    // The name itself, the rule for ".DLL" in any case applied first.
    const std::string upper = PluginFolder() + "/dll_null_name.DLL";
    CPublicFuncList* byName = dllmodule_load(upper.c_str(), m_session.p);
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(static_cast<CDllPublicFuncList*>(byName)->GetPath(), path);
    dllmodule_free(byName);

    SetVariable("VTLDLLPath", "");
    // Copied into a string, because setenv may invalidate the pointer getenv returned.
    const std::string oldPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    setenv("PATH", (testsupport::DiskPathOf(PluginFolder()).string() + ":" + oldPath).c_str(), 1);
    CPublicFuncList* byPath = dllmodule_load("dll_null_name.dll", m_session.p);
    // Restored before the assertion, since a failing ASSERT returns at once and would leave the
    // changed PATH to the tests that follow.
    setenv("PATH", oldPath.c_str(), 1);
    ASSERT_NE(byPath, nullptr);
    EXPECT_EQ(static_cast<CDllPublicFuncList*>(byPath)->GetPath(), path);
    dllmodule_free(byPath);
    EXPECT_EQ(LinesWithCode(kLog, 8000), 0);
}

// A library that is not found is logged only while the session traces.
TEST_F(DllModuleTest, AMissingLibraryIsLoggedOnlyWhenTracing) {
    EXPECT_EQ(dllmodule_load("no_such_library.dll", m_session.p), nullptr);
    EXPECT_EQ(LinesWithCode(kLog, 8000), 0);
    m_session->GetEnvironment().exec("_QEL_TEST_=1");
    EXPECT_EQ(dllmodule_load("no_such_library.dll", m_session.p), nullptr);
    const std::vector<std::string> lines = LogMessages(8000);
    // Exactly one line after two failed loads: the one made before _QEL_TEST_ was set added
    // nothing. The message keeps the name as asked for, with its ".dll".
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], std::string("no_such_library.dll : ") + std::strerror(ENOENT));
}

TEST_F(DllModuleTest, LibrariesThatCannotServeGiveNoTable) {
    // Written to the current folder, not to the one VTLDLLPath names, hence the "./junk.so" in the
    // messages below.
    testsupport::WriteFile("junk.so", "no library\n");
    struct Case {
        const char* name;
        std::string path;
        std::string line; // the last 8000 line
    };
    const Case kCases[] = {
        {"dll_no_identify.dll", PluginPath("dll_no_identify"), ": QEL_Identify() not found"},
        {"dll_identify_throws.dll", PluginPath("dll_identify_throws"),
         ": QEL_Identify() incorrect (Exception!)"},
        {"dll_empty_table.dll", PluginPath("dll_empty_table"),
         ": QEL_Identify() incorrect (empty Dll-Module)"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(dllmodule_load(c.name, m_session.p), nullptr) << c.name;
        const std::vector<std::string> lines = LogMessages(8000);
        ASSERT_FALSE(lines.empty()) << c.name;
        // The log keeps the lines of the earlier cases, so the newest one belongs to this case.
        EXPECT_EQ(lines.back(), c.path + c.line);
        EXPECT_FALSE(IsLoaded(c.path)) << c.name << " is freed";
    }

    // A file that is no library: the load's code, then the system's text for the path.
    EXPECT_EQ(dllmodule_load("junk.dll", m_session.p), nullptr);
    const std::vector<std::string> lines = LogMessages(8000);
    // Three lines from the cases above, one each, and two from junk.so, which therefore stand at
    // indexes 3 and 4.
    ASSERT_EQ(lines.size(), 5u) << testsupport::ReadFile(kLog);
    // rfind with position 0 tests for a prefix, so whatever follows the arrow is left open.
    EXPECT_EQ(lines[3].rfind("LoadLibrary(\"./junk.so\") -> ", 0), 0u) << lines[3];
    EXPECT_EQ(lines[4].rfind("./junk.so : ", 0), 0u) << lines[4];
    // First and last occurrence differ only if the name appears twice: once in the prefix and
    // again in the system's text.
    EXPECT_NE(lines[4].find("junk.so"), lines[4].rfind("junk.so")) << "dlerror names it";
}

TEST_F(DllModuleTest, TheDescriptorsBecomeFunctions) {
    const std::string path = PluginPath("dll_test_functions");
    CPublicFuncList* list = dllmodule_load("dll_test_functions.dll", m_session.p);
    ASSERT_NE(list, nullptr);
    // A descriptor without a matching export costs one 8002 line, not the whole table.
    const std::vector<std::string> missing = LogMessages(8002);
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0], path + ": DllMissing not found");

    struct Known {
        const char* name;
        bool known;
    };
    // The library declares "  DllEcho\t ", so padding is stripped from a descriptor's name but not
    // from the name asked for. Condition functions such as dllCond1 are reached through
    // expressions and are not in this table.
    const Known kNames[] = {{"DllEcho", true},     {"dllecho", true},   {"DllMessage", true},
                            {"DllMissing", false}, {"dllCond1", false}, {"dllCondBad", false},
                            {"", false},           {"  DllEcho", false}};
    for (const Known& k : kNames)
        EXPECT_EQ(dllmodule_findfunc(list, k.name, static_cast<int>(std::strlen(k.name))), k.known)
            << k.name;
    // Flags 0x30000 register nothing and log nothing.
    EXPECT_EQ(condfunc_lookup("dllCondBad", -1), -1);
    EXPECT_EQ(LinesWithCode(kLog, 8000), 0);
    // DllThrows is the descriptor that carries the flags 0x4000; 9 is the length of its name.
    EXPECT_EQ(dllmodule_checkcond(list, &m_context, "DllThrows", 9, nullptr),
              CPublicFuncVTL::kStateNotForWebServer);

    // The argument arrives substituted, the text unchanged; the first function of a name stays.
    EXPECT_EQ(Call(list, "dllecho", "$(DLLVAR)x", "$(DLLVAR)"), 5);
    EXPECT_EQ(Exported(path, "DllSeenArgument"), "abcx");
    EXPECT_EQ(Exported(path, "DllSeenText"), "$(DLLVAR)");
    // A blank argument reaches the library as a null pointer, which it records as "(null)".
    EXPECT_EQ(Call(list, "DllEcho", "  ", nullptr), 5);
    EXPECT_EQ(Exported(path, "DllSeenArgument"), "(null)");
    EXPECT_EQ(Exported(path, "DllSeenText"), "(null)");

    // A 10-character message text in a 4-byte buffer.
    EXPECT_EQ(Call(list, "DllMessage", "ABCDEFGHIJ"), 11);
    // The library fills all 16 bytes with 'x' before it passes 4 as the size, so a string of three
    // characters proves a NUL at index 3, inside the four bytes.
    EXPECT_EQ(Exported(path, "DllSeenMessage"), "#Tx");

    // Whether a function is known, without running it; then running it.
    EXPECT_EQ(Call(list, "DllCall", "___ErrLog", "___IsFuncKnown___"), 1);
    EXPECT_EQ(Call(list, "DllCall", "NoSuchFunction", "___IsFuncKnown___"), 0);
    // The library hands "seen" on as the argument in each of these calls. Its absence here shows
    // that the two questions ran nothing, and gives the check after the real call its meaning.
    EXPECT_EQ(testsupport::ReadFile(kLog).find("seen"), std::string::npos);
    Call(list, "DllCall", "___ErrLog");
    EXPECT_NE(testsupport::ReadFile(kLog).find("seen"), std::string::npos);

    // The current folder is the caller's again; an exception is logged and gives -999.
    const fs::path before = fs::current_path();
    // The library's chdir("/") succeeds, as the 0 shows, so it is the call that brings the old
    // folder back.
    EXPECT_EQ(Call(list, "DllChdir", nullptr), 0);
    EXPECT_EQ(fs::current_path(), before);
    EXPECT_EQ(Call(list, "DllThrows", "$(DLLVAR)"), -999);
    const std::vector<std::string> thrown = LogMessages(5155);
    ASSERT_EQ(thrown.size(), 1u);
    // The argument appears twice: as the caller wrote it, then in parentheses as the function
    // received it.
    EXPECT_EQ(thrown[0], "Access Violation: Exception in DllThrows $(DLLVAR) (DllThrows abc)");

    const std::string dump = Printed([&](std::FILE* stream) { dllmodule_dump(list, stream); });
    EXPECT_EQ(dump.rfind("\nDLL: dll_test_functions (" + path +
                             ")\n\"Test library\"\tFunctions for the tests\n",
                         0),
              0u)
        << dump;
    // The name is padded to 24 columns before the tab. DllCall below has a blank help text, so its
    // line is the bare name.
    EXPECT_NE(dump.find("DllEcho                 \t\"Records its argument and text\"\n"),
              std::string::npos)
        << dump;
    EXPECT_NE(dump.find("\nDllCall\n"), std::string::npos) << dump;
    dllmodule_free(list);
}

// After the call, the context the library took a reference to lives on until the library lets
// it go.
TEST_F(DllModuleTest, TheLibraryKeepsItsContextUntilItLetsItGo) {
    CPublicFuncList* list = dllmodule_load("dll_test_functions.dll", m_session.p);
    ASSERT_NE(list, nullptr);
    // Two references: the call's own and the one the library adds. Once the call has returned only
    // the library's is left, and releasing it gives 0, after which the kept block must not be
    // used.
    EXPECT_EQ(Call(list, "DllKeep", nullptr), 2);
    EXPECT_EQ(Call(list, "DllKeptCount", nullptr), 1);
    EXPECT_EQ(Call(list, "DllKeptRelease", nullptr), 0);
    dllmodule_free(list);
}

// Condition functions of each kind stay callable from expressions after their module is gone,
// since their library stays loaded.
TEST_F(DllModuleTest, ConditionFunctionsOutliveTheirModule) {
    CPublicFuncList* list = dllmodule_load("dll_test_functions.dll", m_session.p);
    ASSERT_NE(list, nullptr);
    dllmodule_free(list);
    // Expressions still call into the library's code, so unloading it with the table would leave
    // them calling unmapped memory.
    EXPECT_TRUE(IsLoaded(PluginPath("dll_test_functions")));
    for (const char* condition :
         {"dllCond0()", "dllCond1(4) == 5", "dllCond2(2, 3) == 5", "dllCond3(1, 2, 3) == 6"})
        EXPECT_EQ(wd_checkcond(&m_context, condition), 1) << condition;
}

// A table of one null-named descriptor: no functions, and the library stays loaded with its
// table.
TEST_F(DllModuleTest, ANullNameEndsTheTable) {
    const std::string path = PluginPath("dll_null_name");
    CPublicFuncList* list = dllmodule_load("dll_null_name.dll", m_session.p);
    ASSERT_NE(list, nullptr);
    std::vector<std::string> names;
    list->CollectNames(names);
    EXPECT_TRUE(names.empty());
    // DllAfter is exported and stands second in the table, yet the null name before it ends the
    // reading.
    EXPECT_FALSE(dllmodule_findfunc(list, "DllAfter", 8));
    EXPECT_TRUE(IsLoaded(path));
    const std::string dump = Printed([&](std::FILE* stream) { dllmodule_dump(list, stream); });
    EXPECT_EQ(dump, "\nDLL: dll_null_name (" + path + ")\n");
    dllmodule_free(list);
    // This library registered no condition functions, so freeing its table unloads it, unlike
    // dll_test_functions.
    EXPECT_FALSE(IsLoaded(path));
}

TEST(DllDumps, TheHeaderAndTheColumns) {
    struct Header {
        const char* title;
        const char* information;
        const char* want;
    };
    // A blank title or information counts as missing. The tab belongs to the information, so it
    // stays when only the title is missing.
    const Header kHeaders[] = {
        {"T", "I", "\nDLL: lib (/x/lib.so)\n\"T\"\tI\n"},
        {nullptr, "I", "\nDLL: lib (/x/lib.so)\n\tI\n"},
        {" ", "I", "\nDLL: lib (/x/lib.so)\n\tI\n"},
        {"T", nullptr, "\nDLL: lib (/x/lib.so)\n\"T\"\n"},
        {nullptr, "  ", "\nDLL: lib (/x/lib.so)\n"},
    };
    for (const Header& h : kHeaders) {
        CDllPublicFuncList list(nullptr, nullptr, h.title, h.information, "/x/lib.so");
        EXPECT_EQ(Printed([&](std::FILE* stream) { list.PrintHeader(stream); }), h.want) << h.want;
        EXPECT_EQ(list.PrintHeader(nullptr), -1);
    }

    struct Function {
        const char* name;
        const char* help;
        const char* want;
    };
    // Around the 24-column edge: 23 characters get one space before the tab, 24 get none. A blank
    // name prints nothing, even with a help text.
    const Function kFunctions[] = {
        {"Short", nullptr, "Short\n"},
        {"Short", "Help", "Short                   \t\"Help\"\n"},
        {"TwentyThreeCharacters23", "Help", "TwentyThreeCharacters23 \t\"Help\"\n"},
        {"TwentyFourCharacters24xx", "Help", "TwentyFourCharacters24xx\t\"Help\"\n"},
        {"  ", "Help", ""},
    };
    CDllPublicFuncList list(nullptr, nullptr, nullptr, nullptr, "lib.so");
    for (const Function& f : kFunctions) {
        CPublicFuncDLL function(nullptr, &list, f.name, 0);
        function.set_description(f.help);
        EXPECT_EQ(Printed([&](std::FILE* stream) { function.Print(stream); }), f.want) << f.name;
        EXPECT_EQ(function.Print(nullptr), -1);
        EXPECT_EQ(function.Execute(nullptr, "x", nullptr), -999);
    }
}

} // namespace
