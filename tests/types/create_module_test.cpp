/*
 * Checks that CreateModule picks the module class from the component's type text and hands back a
 * usable object even when the module's own file cannot be loaded. Components are built by the
 * fixture, passed to CreateModule with the fixture's session, and the resulting module is asked
 * for functions, menus and printouts. The session matters throughout: its variables are
 * substituted in module names and library arguments, and its trace switch decides whether a
 * library that is not found is logged. The last test leaves the single module and looks up a
 * condition through an unrelated context.
 */
#include "types/create_module.h"

#include "script/qelenv.h"
#include "session/vantrel_user.h"
#include "support/dbq_writer.h"
#include "support/log_lines.h"
#include "support/temp_dir.h"
#include "types/module_dbq.h"
#include "types/module_dll.h"
#include "types/module_mnu.h"
#include "types/module_net.h"
#include "types/module_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using testsupport::LinesWithCode;

namespace {

using CreateModuleTest = modtest::ModuleTest;

// None stands both for a null module and for a module of some other class.
enum class Kind { None, Dbq, Dll, Mnu, Net };

Kind KindOf(CModuleBase* module) {
    if (module == nullptr)
        return Kind::None;
    if (dynamic_cast<CModuleDbq*>(module) != nullptr)
        return Kind::Dbq;
    if (dynamic_cast<CModuleDll*>(module) != nullptr)
        return Kind::Dll;
    if (dynamic_cast<CModuleMnu*>(module) != nullptr)
        return Kind::Mnu;
    if (dynamic_cast<CModuleNet*>(module) != nullptr)
        return Kind::Net;
    return Kind::None;
}

TEST_F(CreateModuleTest, TheTypeChoosesTheKind) {
    const std::string procedures = WriteProcedures("kinds.dbq", {{"F", 1}});
    struct Case {
        const char* type;
        Kind want;
    };
    // The type is compared without regard to case but with its blanks, so dbq is accepted while
    // the same text with a blank before or after it creates nothing.
    const Case kCases[] = {
        {"DBQ", Kind::Dbq},   {"dbq", Kind::Dbq}, {"Dbq", Kind::Dbq}, {"DBQ ", Kind::None},
        {" DBQ", Kind::None}, {"DLL", Kind::Dll}, {"dll", Kind::Dll}, {"MNU", Kind::Mnu},
        {"mnu", Kind::Mnu},   {"NET", Kind::Net}, {"net", Kind::Net}, {"XYZ", Kind::None},
        {"", Kind::None},
    };
    int index = 0;
    for (const Case& c : kCases) {
        // The running number gives each component a type name of its own, from KIND_0 upwards. The
        // text under test is the third argument of ModuleComponent, not this name.
        const std::string type = "KIND_" + std::to_string(index++);
        // A .NET module without an assembly starts no runtime: the runtime's tests have a program
        // of their own.
        CComPtr<IConfigurationComponent> component =
            ModuleComponent(type, "M", c.type, c.want == Kind::Net ? "" : procedures);
        ASSERT_NE(component, nullptr) << c.type;
        std::unique_ptr<CModuleBase> module = CreateModule(component, m_session.p);
        EXPECT_EQ(KindOf(module.get()), c.want) << '"' << c.type << '"';
    }
    // A null component gives a null module and must not be dereferenced.
    EXPECT_EQ(CreateModule(nullptr, m_session.p), nullptr);
}

TEST_F(CreateModuleTest, AModuleWhoseFileDoesNotLoadIsKeptAndDefinesNothing) {
    m_session->SetEnv(CComBSTR(std::string_view("MODDIR")), CComBSTR(std::string_view("")));
    struct Case {
        const char* what;
        const char* kind;
        const char* moduleName;
        int create; // Create of the module made again from the same component
    };
    // Only the missing procedure file makes Create fail, with -7. The library cases return 0
    // although no library is loaded, so the result of Create alone does not tell whether a module
    // has functions.
    const Case kCases[] = {
        {"missing procedure file", "DBQ", "no_such_file.dbq", -7},
        {"name substituting to nothing", "DBQ", "$MODDIR", 0},
        {"empty name", "DBQ", "", 0},
        {"library", "DLL", "libtools", 0},
        {"library name substituting to nothing", "DLL", "$MODDIR", 0},
    };
    int index = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        CComPtr<IConfigurationComponent> component =
            ModuleComponent("EMPTY_" + std::to_string(index++), "M", c.kind, c.moduleName);
        std::unique_ptr<CModuleBase> module = CreateModule(component, m_session.p);
        // CreateModule keeps the module even where Create reports -7. Callers therefore get an
        // object whose lookups answer false, -1 or -117, and not a null pointer.
        ASSERT_NE(module, nullptr);
        EXPECT_FALSE(module->FindFunction(nullptr, "F"));
        EXPECT_EQ(module->CallFunction(nullptr, "F", nullptr, nullptr), -1);
        EXPECT_EQ(module->CheckFunction(nullptr, "F", nullptr), -117);
        EXPECT_FALSE(module->FindMenu(nullptr, "MAIN"));
        menu_stack menus;
        EXPECT_EQ(module->BuildMenu(nullptr, "MAIN", nullptr, menus), -1);
        std::vector<std::string> names;
        module->dump(names);
        EXPECT_TRUE(names.empty());
        // CreateModule does not pass on the code of Create, so a second module is made from the
        // same component and Create is called on it directly to see the value.
        std::unique_ptr<CModuleBase> again = CreateModule(component, m_session.p);
        EXPECT_EQ(again->Create(component), c.create);
    }
}

TEST_F(CreateModuleTest, ModuleNamesAreSubstitutedThroughTheSession) {
    const std::string path = WriteProcedures("substituted.dbq", {{"F", 4}});
    // The folder is the path up to its last slash. The component then names the file as
    // $MODDIR/substituted.dbq, and the module's name must come out as the full path again.
    m_session->SetEnv(CComBSTR(std::string_view("MODDIR")),
                      CComBSTR(std::string_view(path.substr(0, path.rfind('/')))));
    std::unique_ptr<CModuleBase> module =
        CreateModule(ModuleComponent("SUBST", "M", "DBQ", "$MODDIR/substituted.dbq"), m_session.p);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(std::string(module->Name()), path);
    EXPECT_TRUE(module->FindFunction(nullptr, "F"));
    // The procedure was written as F and is called as f: names are matched without regard to case,
    // and the call returns the procedure's value 4.
    EXPECT_EQ(module->CallFunction(nullptr, "f", nullptr, nullptr), 4);
}

// A library module loads its library, found along VTLDLLPath (the module's folder): the sample
// library beside the module. A library that is not found is logged only while the session
// traces, and a module without a name tries nothing.
TEST_F(CreateModuleTest, LibraryModulesLoadTheirLibrary) {
    std::unique_ptr<CModuleBase> sample =
        CreateModule(ModuleComponent("LIB", "M", "DLL", "vtlsample.dll"), m_session.p);
    ASSERT_NE(sample, nullptr);
    EXPECT_STREQ(sample->Name(), "vtlsample.dll");
    EXPECT_TRUE(sample->FindFunction(nullptr, "DllSampleLength"));
    m_session->SetEnv(CComBSTR(std::string_view("LIBVAR")), CComBSTR(std::string_view("abcdef")));
    VTL_DB_WD context;
    // LIBVAR lives in the session, so the context must carry the session before the call. The
    // argument $(LIBVAR) then becomes abcdef, and the library function returns its length, 6.
    context.setCU(m_session.p);
    EXPECT_EQ(sample->CallFunction(&context, "dllsamplelength", "$(LIBVAR)", nullptr), 6);

    std::unique_ptr<CModuleBase> missing =
        CreateModule(ModuleComponent("NOLIB", "M", "DLL", "libtools"), m_session.p);
    EXPECT_FALSE(missing->FindFunction(nullptr, "DllSampleLength"));
    // This count has to be taken before tracing is switched on below, as it shows that the first
    // failed library left no line.
    EXPECT_EQ(LinesWithCode("errlog.err", 8000), 0);
    m_session->GetEnvironment().exec("_QEL_TEST_=1");
    std::unique_ptr<CModuleBase> traced =
        CreateModule(ModuleComponent("TRACED", "M", "DLL", "libtools"), m_session.p);
    std::unique_ptr<CModuleBase> unnamed =
        CreateModule(ModuleComponent("UNNAMED", "M", "DLL", ""), m_session.p);
    // Two modules were made since tracing began, but only the one named libtools tried to load
    // something, hence one line.
    EXPECT_EQ(LinesWithCode("errlog.err", 8000), 1);
    EXPECT_NE(testsupport::ReadFile("errlog.err").find("libtools : "), std::string::npos);

    std::FILE* stream = std::tmpfile();
    // Both dumps go to the same stream, so the module without a library has to come first: the
    // position must still be 0 after it and may move only with the sample module.
    missing->dump(stream);
    EXPECT_EQ(std::ftell(stream), 0);
    sample->dump(stream);
    EXPECT_GT(std::ftell(stream), 0);
    std::fclose(stream);
}

// A compiled condition file alone gives its conditions to every module of the process and
// defines no function.
TEST_F(CreateModuleTest, ACompiledConditionFileDefinesNoFunctions) {
    // The file is saved with the extension in small letters and named by the component in
    // capitals, so the load must not depend on the extension's case.
    const std::string base = (std::filesystem::current_path() / "shared").string();
    testsupport::DbqWriter conditions;
    conditions.Header().Group("G").Entry("MD_SHARED_TRUE", testsupport::dbqexpr::Bool(true)).End();
    conditions.Save(base + ".coq");
    // A procedure file with the same base name and a function F lies beside the condition file. F
    // must still not be found, which shows that the named condition file is not exchanged for its
    // neighbour.
    WriteProcedures("shared.dbq", {{"F", 1}});

    std::unique_ptr<CModuleBase> module =
        CreateModule(ModuleComponent("COQ", "M", "DBQ", base + ".COQ"), m_session.p);
    ASSERT_NE(module, nullptr);
    EXPECT_FALSE(module->FindFunction(nullptr, "F"));
    EXPECT_EQ(module->CallFunction(nullptr, "F", nullptr, nullptr), -1);
    // This context was never connected with the module. It gets only the session, so the condition
    // can be found only through the list shared by the process.
    VTL_DB_WD context;
    context.setCU(m_session.p);
    EXPECT_EQ(wd_checkcond(&context, "MD_SHARED_TRUE"), 1);
}

} // namespace
