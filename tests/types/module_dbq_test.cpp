/*
 * Loads DBQ procedure modules from files written on the spot and checks what their functions
 * return, which context they run on and how they are listed. Modules are reached in three ways:
 * called directly after CreateModule, through a rebuilt object model, and through the free
 * DbqModule functions on a bare context. Besides return values, the tests read three traces a call
 * leaves: the session's Errorlevel, lines in errlog.err and modtest::LastSeen(), which mdSeen
 * fills. LastSeen and the log keep their content from call to call, so a test has to reset the one
 * and compare counts of the other.
 */
#include "types/module_dbq.h"

#include "functions/framework/public_func_vtl.h"
#include "interfaces/record_buffer_interface.h"
#include "session/vantrel_user.h"
#include "support/dbq_writer.h"
#include "support/log_lines.h"
#include "types/create_module.h"
#include "types/dbp_public_func.h"
#include "types/dbq_functions.h"
#include "types/dbq_module.h"
#include "types/module_test_support.h"
#include "types/object_model.h"
#include "types/proc_callstack.h"
#include "types/proc_module.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

using testsupport::DbqWriter;
using testsupport::LinesWithCode;
namespace ex = testsupport::dbqexpr;

namespace {

class ModuleDbqTest : public modtest::ModuleTest {
protected:
    // The procedure file of the name in the working directory; its path.
    std::string Save(const std::string& file, DbqWriter& writer) {
        // The path is absolute. Callers hand it on unchanged as the module's file, and the dump
        // test expects it word for word in the printout.
        const std::string path = (std::filesystem::current_path() / file).string();
        writer.Save(path);
        return path;
    }
};

// SHOW runs P_SHOW, which evaluates mdSeen() and returns 7.
DbqWriter SeeingModule() {
    // The If asks the entry SEEN, so the branch with the 7 cannot be reached without mdSeen being
    // evaluated. The 7 does not tell on which context that happened; the tests read this from
    // LastSeen.
    DbqWriter writer;
    writer.Header()
        .Group("G")
        .Entry("SEEN", ex::Call("mdSeen", {}))
        .Function("SHOW", "P_SHOW", "")
        .Procedure("P_SHOW")
        .If("SEEN")
        .Return("7")
        .Empty()
        .EndList()
        .End();
    return writer;
}

TEST_F(ModuleDbqTest, CallsRunOnTheCallersFolderRecordAndSelection) {
    Run("CREATE TABLE DOCS (QELKEY numeric(18,5) NOT NULL PRIMARY KEY, NAME varchar(40))");
    CComPtr<IVantrelFolder> folder;
    ASSERT_EQ(m_session->GetFolder(CComBSTR(std::string_view("docs")), &folder), S_OK);
    CComPtr<IRecordBuffer> record;
    ASSERT_EQ(folder->CreateBuffer(&record), S_OK);
    DbqWriter writer = SeeingModule();
    std::unique_ptr<CModuleBase> module = CreateModule(
        ModuleComponent("SEEING", "M", "DBQ", Save("seeing.dbq", writer)), m_session.p);
    ASSERT_NE(module, nullptr);

    // No folder is set on the caller, just a record that the folder created. The procedure is
    // still expected to see both.
    VTL_DB_WD caller;
    caller.setCU(m_session.p);
    caller.setIRecordBuffer(record);
    EXPECT_EQ(module->CallFunction(&caller, "SHOW", nullptr, nullptr), 7);
    EXPECT_EQ(modtest::LastSeen().calls, 1);
    EXPECT_EQ(modtest::LastSeen().record, record.p);
    EXPECT_EQ(modtest::LastSeen().folder, folder.p);

    // A caller without the tag: the module's own context, with no folder or record.
    char untagged[sizeof(VTL_DB_WD)] = {};
    // A result of 7 and a second counted call show that such a caller is not refused; it merely
    // lends no folder or record.
    EXPECT_EQ(
        module->CallFunction(reinterpret_cast<VTL_DB_WD*>(untagged), "SHOW", nullptr, nullptr), 7);
    EXPECT_EQ(modtest::LastSeen().calls, 2);
    EXPECT_EQ(modtest::LastSeen().record, nullptr);
    EXPECT_EQ(modtest::LastSeen().folder, nullptr);
    // The return value is also left in the session's environment, as text.
    EXPECT_EQ(m_session->GetEnvString("Errorlevel"), "7");

    // The module's own context took nothing over.
    auto* dbq = static_cast<CModuleDbq*>(module.get());
    // Checked after both calls, because a record or folder left here would be seen by the next
    // caller that has no tag.
    EXPECT_EQ(dbq->GetModuleContext().getIRecordBuffer(), nullptr);
    EXPECT_EQ(dbq->GetModuleContext().getIFolder(), nullptr);
}

// Through the object model: the element type of the caller's folder defines the function.
TEST_F(ModuleDbqTest, DeclaredFunctionsRunThroughTheObjectModel) {
    // Names and targets are chosen to collide. WHO and SELF both target their own name, but a
    // procedure exists for WHO alone, so SELF leads back to the function itself. ___Return_0 is
    // declared with a target returning 7, which would show if the module were asked before the
    // built-ins.
    DbqWriter writer;
    writer.Header()
        .Group("G")
        .Entry("SEEN", ex::Call("mdSeen", {}))
        .Function("SHOW", "P_SHOW", "")
        .Function("BUILTIN", "___Return_1", "")
        .Function("OUTER_F", "P_OUTER", "")
        .Function("EXIT_F", "P_EXIT", "")
        .Function("WHO", "WHO", "")
        .Function("SELF", "SELF", "")
        .Function("___Return_0", "P_SEVEN", "")
        .Procedure("P_SHOW")
        .If("SEEN")
        .Return("7")
        .Empty()
        .EndList()
        .Procedure("P_OUTER")
        .Call("EXIT_F")
        .Call("___Return_0")
        .EndList()
        .Procedure("P_EXIT")
        .Exit()
        .EndList()
        .Procedure("WHO")
        .Return("5")
        .EndList()
        .Procedure("P_SEVEN")
        .Return("7")
        .EndList()
        .End();
    // Type, module and structure entries have to stand before Rebuild, which makes the model from
    // them. The caller's folder has the element type MODULE_TYPE, and that ties it to this
    // module's functions.
    AddType(modconfig::kEntityTypes, "MODULE_TYPE");
    AddModule(modconfig::kEntityTypes, "MODULE_TYPE", "Procedures", "DBQ",
              Save("through.dbq", writer));
    AddStructure(modconfig::kEntityTypesStructure, "", {{"1", "MODULE_TYPE"}});
    CObjectModel* model = Rebuild();
    Context caller(m_session.p, "DOCS", "MODULE_TYPE", "");

    struct Case {
        const char* what;
        const char* name;
        int want;
        const char* errorlevel;
    };
    // In the last row P_OUTER calls EXIT_F and then ___Return_0. If the exit ended just P_EXIT,
    // the second call would still run and replace the 255 in Errorlevel.
    const Case kCases[] = {
        {"a procedure target", "SHOW", 7, "7"},
        {"a built-in target", "BUILTIN", 1, "1"},
        {"a procedure of the function's own name", "WHO", 5, "5"},
        {"a built-in name reaches the built-ins before any module", "___Return_0", 0, "0"},
        {"an exit behind a function ends its caller", "OUTER_F", 255, "255"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so that no case sees what an earlier one recorded.
        modtest::LastSeen() = {};
        EXPECT_EQ(model->CallFunction(&caller.context, c.name, nullptr, nullptr), c.want);
        EXPECT_EQ(m_session->GetEnvString("Errorlevel"), c.errorlevel);
    }
    // The exit case leaves two procedures at once; a level not taken off would be carried into
    // later calls of this session.
    EXPECT_EQ(m_session->GetProcCallStack()->GetLevel(), 0);
    // SHOW saw the caller's folder.
    model->CallFunction(&caller.context, "SHOW", nullptr, nullptr);
    // Compared by address, so an equal but different folder object would not pass.
    EXPECT_EQ(modtest::LastSeen().folder, &caller.folder);

    // A function that leads back to itself ends at the session's call depth.
    EXPECT_EQ(model->CallFunction(&caller.context, "SELF", nullptr, nullptr), -1);
    EXPECT_GE(LinesWithCode("errlog.err", 5154), 1);
    // Every level entered on the way down must be given back, or the next call would start nearer
    // to the limit.
    EXPECT_EQ(m_session->GetCallDepth(), 0);
    // Its state too ends there instead of asking itself without end.
    const int before = LinesWithCode("errlog.err", 5154);
    // The call above already left lines with this code, so an increase over the earlier count is
    // what shows that the state query met the limit as well. Its return value is not checked.
    model->CheckCondition(&caller.context, "SELF", nullptr);
    EXPECT_GT(LinesWithCode("errlog.err", 5154), before);
    EXPECT_EQ(m_session->GetCallDepth(), 0);
}

TEST_F(ModuleDbqTest, DeclarationsAreRegisteredOnceWithTheirRightsAsFlags) {
    // Seven declarations, five functions: read_write repeats READ_WRITE in another case, and
    // NO_TARGET has an empty target.
    DbqWriter writer;
    writer.Header()
        .Function("NONE", "P", "")
        .Function("READ_WRITE", "P", "", "rw")
        .Function("ALL", "P", "", " CRWD")
        .Function("WEB", "P", "", "x")
        .Function("OLD", "P", "", "", 1)
        .Function("read_write", "OTHER", "")
        .Function("NO_TARGET", "", "")
        .Procedure("P")
        .Return("1")
        .EndList()
        .End();
    std::unique_ptr<CModuleBase> module = CreateModule(
        ModuleComponent("RIGHTS", "M", "DBQ", Save("rights.dbq", writer)), m_session.p);
    VTL_DB_WD& context = static_cast<CModuleDbq*>(module.get())->GetModuleContext();
    ASSERT_NE(context.functions, nullptr);

    struct Case {
        const char* name;
        int flags;
        const char* target;
    };
    // Rights letters add up as bits, whatever their case and with a leading blank allowed. rw
    // gives 6, which is 2 + 4; CRWD gives 15, so C and D together supply the 1 and the 8; x gives
    // 0x4000. READ_WRITE must still have the target P, since the first declaration of a name wins.
    const Case kCases[] = {
        {"NONE", 0, "P"},     {"READ_WRITE", 6, "P"}, {"ALL", 15, "P"},
        {"WEB", 0x4000, "P"}, {"OLD", 0, "P"},
    };
    for (const Case& c : kCases) {
        auto* function = static_cast<CPublicFuncDBP*>(context.functions->Find(c.name));
        ASSERT_NE(function, nullptr) << c.name;
        EXPECT_EQ(function->GetFlags(), c.flags) << c.name;
        EXPECT_EQ(function->GetTarget(), c.target) << c.name;
    }
    EXPECT_EQ(context.functions->Find("NO_TARGET"), nullptr);
    // The number of listed names shows that the repeated declaration was dropped and not kept as a
    // second entry that Find does not reach.
    std::vector<std::string> names;
    module->dump(names);
    EXPECT_EQ(names.size(), std::size(kCases));
}

// The module's flag word of the caller decides which conditions a state asks: while a menu is
// being built, condition 2 is not evaluated.
TEST_F(ModuleDbqTest, StatesKeepTheCallersFlagsAndAskTheTargetsState) {
    // The entry NO is false. As the first condition it hides a function, as the second it disables
    // it. TO_HIDDEN has no condition, so its hidden state can come just from its target, which is
    // itself a function.
    DbqWriter writer;
    writer.Header()
        .Group("G")
        .Entry("NO", ex::Bool(false))
        .Function("HIDDEN", "P", "", "", 2, {"NO", "", ""})
        .Function("UNAVAILABLE", "P", "", "", 2, {"", "NO", ""})
        .Function("TO_HIDDEN", "HIDDEN", "")
        .Procedure("P")
        .Return("1")
        .EndList()
        .End();
    AddType(modconfig::kEntityTypes, "STATE_TYPE");
    AddModule(modconfig::kEntityTypes, "STATE_TYPE", "Procedures", "DBQ",
              Save("states.dbq", writer));
    AddStructure(modconfig::kEntityTypesStructure, "", {{"1", "STATE_TYPE"}});
    CObjectModel* model = Rebuild();
    Context caller(m_session.p, "DOCS", "STATE_TYPE", "");
    Context building(m_session.p, "DOCS", "STATE_TYPE", "");
    // The two contexts differ in this bit alone. UNAVAILABLE fails by condition 2, so with the bit
    // set it must report neither hidden nor disabled.
    building.context.callFlags |= CPublicFuncVTL::kModeBuildingMenu;

    constexpr int kHidden = CPublicFuncVTL::kStateHidden;
    constexpr int kDisabled = CPublicFuncVTL::kStateDisabled;
    struct Case {
        const char* name;
        VTL_DB_WD* context;
        int set;   // bits that must be set
        int clear; // bits that must be clear
    };
    const Case kCases[] = {
        {"HIDDEN", &caller.context, kHidden, kDisabled},
        {"UNAVAILABLE", &caller.context, kDisabled, kHidden},
        {"UNAVAILABLE", &building.context, 0, kDisabled | kHidden},
        {"TO_HIDDEN", &caller.context, kHidden, kDisabled},
    };
    for (const Case& c : kCases) {
        const int state = model->CheckCondition(c.context, c.name, nullptr);
        // The sign is checked apart from the bits, because a negative refusal such as -117 has
        // many bits set and could pass the mask test by accident.
        EXPECT_GE(state, 0) << c.name;
        EXPECT_EQ(state & c.set, c.set) << c.name << " state " << state;
        EXPECT_EQ(state & c.clear, 0) << c.name << " state " << state;
    }
    EXPECT_EQ(model->CheckCondition(&caller.context, "NO_SUCH_FUNCTION", nullptr), -117);
}

TEST_F(ModuleDbqTest, DumpsListTheModuleAndItsFunctions) {
    DbqWriter writer;
    writer.Header()
        .Description(0, "Tools")
        .Function("F", "P_F", "a1")
        .Function("G", "___Return_1", "")
        .Procedure("P_F")
        .Return("1")
        .EndList()
        .End();
    const std::string path = Save("dumped.dbq", writer);
    std::unique_ptr<CModuleBase> module =
        CreateModule(ModuleComponent("DUMPED", "M", "DBQ", path), m_session.p);
    // dump writes to a stream, so a temporary file takes the text. The rewind is required between
    // writing and reading the same stream.
    std::FILE* stream = std::tmpfile();
    module->dump(stream);
    std::rewind(stream);
    std::string text;
    // The character is held in an int, so that EOF stays distinct from every byte value.
    for (int c; (c = std::fgetc(stream)) != EOF;)
        text += static_cast<char>(c);
    std::fclose(stream);
    char f[128];
    char g[128];
    // H is worked out from the lower-case letter: 'f' is 102, and 102 % 19 is 7, printed as 007;
    // 'g' gives 008.
    std::snprintf(f, sizeof f, "%-32s (L:%2.2d,H:%3.3d) ", "F", 1, 'f' % 19);
    std::snprintf(g, sizeof g, "%-32s (L:%2.2d,H:%3.3d) ", "G", 1, 'g' % 19);
    // F shows its argument and the procedure mark. G has an empty argument and a built-in target,
    // so its line ends after the target.
    const std::string want = "\nDBQ: " + path + "  :\n     \"Tools\"\n" + f +
                             " \t-> P_F arg=\"a1\"   !! procedure !! \n" + g +
                             " \t-> ___Return_1\n";
    EXPECT_EQ(text, want);
}

// The entry points of a loaded module refuse what they cannot look up.
TEST(DbqModuleEntryPoints, RefusalsAndAnswers) {
    proctest::ProcModule module;
    module.Procedure("CALC", {proctest::S::ret("3")});
    VTL_DB_WD* loaded = &module.context;
    VTL_DB_WD empty; // no function list
    struct Case {
        const char* what;
        VTL_DB_WD* context;
        const char* name;
        int length;
        bool exists;
        int call;
        bool checkKnown;
    };
    // The length decides, not the terminator: CALC_F with length 0 is refused like an empty name.
    // The first row finds the function in another case.
    const Case kCases[] = {
        {"declared", loaded, "calc_f", 6, true, 3, true},
        {"unknown name", loaded, "NOPE", 4, false, -1, false},
        {"empty name", loaded, "", 0, false, -1, false},
        {"length 0", loaded, "CALC_F", 0, false, -1, false},
        {"null context", nullptr, "CALC_F", 6, false, -1, false},
        {"no function list", &empty, "CALC_F", 6, false, -1, false},
    };
    DbqFunctionDecl decl;
    decl.name = "CALC_F";
    decl.target = "CALC";
    // The table holds pointers to the contexts, so a function registered after it is still there
    // when the loop runs.
    dbq_register_function(module.context, decl);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // Each entry point refuses in its own way: false, -1 and -117.
        EXPECT_EQ(DbqModuleFuncExists(c.context, c.name, c.length), c.exists);
        EXPECT_EQ(DbqModuleCall(c.context, c.name, c.length, nullptr, nullptr), c.call);
        const int state = DbqModuleCheck(c.context, c.name, c.length, nullptr);
        EXPECT_EQ(state >= 0, c.checkKnown) << state;
        if (!c.checkKnown) {
            EXPECT_EQ(state, -117);
        }
    }
    std::vector<std::string> names;
    // The context without a list comes first and must add nothing; the name then appears as it was
    // declared, not as it was asked for.
    DbqModuleCollectNames(&empty, names);
    DbqModuleCollectNames(loaded, names);
    EXPECT_EQ(names, std::vector<std::string>{"CALC_F"});
    // A null stream must be accepted; there is no output to compare.
    DbqModuleDump(loaded, nullptr);
}

} // namespace
