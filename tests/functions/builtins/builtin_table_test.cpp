// The session's table of built-in functions as a whole: every name of the system's list with its
// flags, the names registered so far, and that nothing else is registered.
#include "functions/framework/public_func_list.h"
#include "functions/framework/public_func_vtl.h"
#include "script/vtl_db_wd.h"
#include "session/login_on_database.h"
#include "support/log_lines.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <strings.h>
#include <vector>

namespace {

// Holds the expected built-in functions with their flags and compares them in both directions with
// the table of a logged-in session. One test walks the registered names and looks up a row for
// each, which finds additions, changed spellings and wrong flags. The other walks the rows and
// asks the session, which finds functions that have gone missing, and checks how a row marked as
// not registered is answered. The fixture logs in anew for each test and ties the context to that
// session.
struct Row {
    const char* name;
    int flags;
    bool registered; // false: a later part of the system brings the function
};

// In registration order.
const Row kRows[] = {
    {"___ChangeField", 0x2000, true},
    {"___EnumFields", 0x2000, true},
    {"___InstallOption", 0x4000, true},
    {"___ExecuteSQL", 0x4000, true},
    {"___ForRecordCallFunc", 0x2000, true},
    {"___AskQ", 0x2000, true},
    {"___Map", 0x2000, true},
    {"___Environment", 0x2000, true},
    {"___Return_0", 0x0, true},
    {"___Return_1", 0x0, true},
    {"OnExitVtlApp", 0x0, true},
    {"___NotInstalled", 0x0, true},
    {"___Ask", 0x2000, true},
    {"___Prepare", 0x2000, true},
    {"___ProfileManager", 0x4030, true},
    {"___StartConfigurator", 0x4000, true},
    {"___Execute", 0x2000, true},
    {"___xExecute", 0x2000, true},
    {"___ReadRecInfo", 0x2000, true},
    {"___DBUtils", 0x2040, true},
    {"___DeleteRecord", 0x0, true},
    {"___VantrelInfo", 0x0, true},
    {"___OpenHelp", 0x0, true},
    {"___New_Object", 0x2030, true},
    {"___ErrLog", 0x2000, true},
    {"___LinkElement", 0x2000, true},
    {"___Exist", 0x2000, true},
    {"___Compare", 0x2000, true},
    {"___WriteSDF", 0x6000, true},
    {"___WriteSTD", 0x6000, true},
    {"___WriteRecInfo", 0x6000, true},
    {"___PrintStl", 0x2000, true},
    {"___Print", 0x2000, true},
    {"___RecordBuffer", 0x2000, true},
    {"___Selection", 0x2000, true},
    {"___SetRights", 0x2030, true},
    {"___FolderStructure", 0x2040, true},
    {"___FolderBar", 0x2040, true},
    {"___StatusBar", 0x4040, true},
    {"___YRQCmd", 0x2000, true},
    {"___ChkCondition", 0x0, true},
    {"___SelectDirectory", 0x2000, true},
    {"___EditFilter", 0x4000, true},
    {"___ForTable", 0x2000, true},
    {"___ForRela", 0x2000, true},
    {"___ForAllRela", 0x2000, true},
    {"___ForRelaH", 0x2000, true},
    {"___ForAllRelaH", 0x2000, true},
    {"___OpenArchiv", 0x2000, true},
    {"___CloseArchiv", 0x0, true},
    {"___VtlUtility", 0x2000, true},
    {"___Break_Enum", 0x0, true},
    {"___ResetFolder", 0x2000, true},
    {"___Shell", 0x0, true},
    {"___ShellnoSubst", 0x2000, true},
    {"___xEditDocument", 0x2000, true},
    {"___EditDocument", 0x6000, true},
    {"___EnumToken", 0x2000, true},
    {"___ChangeStatus", 0x0, true},
    {"___CheckExtensionFlags", 0x0, true},
    {"___ReturnString", 0x0, true},
    {"___ChangePassWord", 0x2000, true},
    {"___SetPrinter", 0x6000, true},
    {"___WriteRegistry", 0x6000, true},
    {"___WriteCOnfiguration", 0x2000, true},
    {"___JobServer", 0x0, true},
    {"___JobCreate", 0x0, true},
    {"___StartJobServer", 0x0, true},
    {"___OnePropUpdate", 0x4000, true},
    {"___PerfLog", 0x0, true},
    {"___Lock", 0x20, true},
    {"___UnLock", 0x20, true},
    {"___ForceUnLock", 0x20, true},
    {"___OpenGUIViewWindow", 0x2000, true},
    {"___ExportDlg", 0x6000, true},
    {"___ExportCollect", 0x2000, true},
    {"___ExportConfirm", 0x2000, true},
    {"___ExportExecute", 0x2000, true},
    {"___ExportDataObjectDestroy", 0x2000, true},
    {"___ImportDlg", 0x2000, true},
    {"___ImportExecute", 0x2000, true},
    {"___ImportCheck", 0x0, true},
    {"___ImportElement", 0x0, true},
    {"___WriteQelXml", 0x2000, true},
    {"___WriteXmlSchema", 0x2000, true},
    {"___ReplicatorCopyFile", 0x2000, true},
    {"___LogWrite", 0x2000, true},
    {"___CopyFilesToLocal", 0x2000, true},
    {"___ShowWebViewWindow", 0x2000, true},
    {"___SetFilePropsDirty", 0x2000, true},
    {"___SetNewerVersionExists", 0x2000, true},
    {"___DWFUpdateSync", 0x0, true},
    {"___ExportPack", 0x2000, true},
    {"___ImportUnPack", 0x2000, true},
};

// Ignores letter case, so a name registered in another spelling still finds its row and is then
// reported by the exact comparison in the test. Returns null when no row has the name; otherwise
// the pointer leads into the constant table and needs no release.
const Row* RowOf(const std::string& name) {
    for (const Row& row : kRows)
        if (strcasecmp(row.name, name.c_str()) == 0)
            return &row;
    return nullptr;
}

class BuiltinTableTest : public logintest::LoginOnDatabase {
protected:
    // A failed login ends SetUp before the context gets its session, and the framework then skips
    // the test body, so no test works with a half-made fixture.
    void SetUp() override {
        LoginOnDatabase::SetUp();
        m_session = Session(m_made.ini_file);
        ASSERT_EQ(Login(*m_session, m_made.demo_user, m_made.demo_password), S_OK);
        m_context.setCU(m_session.p);
    }
    // The list belongs to the session; the reference is good only as long as m_session holds it.
    CPublicFuncList& Table() { return *m_session->GetInternalFunctions(); }

    CComPtr<CVANTRELUser> m_session;
    VTL_DB_WD m_context;
};

TEST_F(BuiltinTableTest, EveryRegisteredNameIsARowWithItsFlags) {
    std::vector<std::string> names;
    Table().CollectNames(names);
    // Collects object addresses, not names. If two names shared one function object, the set would
    // end up one smaller than the list of names, which the comparison after the loop reports.
    std::set<const CPublicFuncVTL*> objects;
    for (const std::string& name : names) {
        const Row* row = RowOf(name);
        // This check has to stop the test, because the lines below read through the row.
        ASSERT_NE(row, nullptr) << name << " is registered but no row of the table";
        EXPECT_TRUE(row->registered) << name << " is registered before its time";
        CPublicFuncVTL* function = Table().Find(name.c_str());
        ASSERT_NE(function, nullptr) << name;
        // Compares with letter case, unlike the lookup: an odd spelling such as
        // "___WriteCOnfiguration" has to be registered exactly so.
        EXPECT_STREQ(function->GetName(), row->name) << "registered as written";
        EXPECT_EQ(function->GetFlags(), row->flags) << name;
        objects.insert(function);
    }
    EXPECT_EQ(objects.size(), names.size()) << "one object per row";
}

TEST_F(BuiltinTableTest, RegisteredRowsAreFunctionsAndTheOthersAreNone) {
    ASSERT_NE(m_session->GetObjectModel(), nullptr);
    for (const Row& row : kRows) {
        // The session and its table are asked separately, and both answers have to agree with the
        // row.
        EXPECT_EQ(m_session->FunctionExists(&m_context, row.name), row.registered) << row.name;
        EXPECT_EQ(Table().Find(row.name) != nullptr, row.registered) << row.name;
        // What follows concerns rows marked false: the name must be answered as an unknown
        // function.
        if (row.registered)
            continue;
        // The old log is removed so that the one 5200 line counted below can come only from this
        // row's dispatch.
        std::remove("errlog.err");
        // A mark to be found again: an unknown function answers 99, but that result must not be
        // stored in Errorlevel, which has to read 5 afterwards.
        m_session->GetEnvironment().put("Errorlevel=5");
        EXPECT_EQ(m_session->DispatchFunction(&m_context, row.name, "a", nullptr), 99) << row.name;
        EXPECT_EQ(m_session->GetEnvString("Errorlevel"), "5") << row.name;
        EXPECT_EQ(testsupport::LogMessages(5200).size(), 1u) << row.name;
        // The condition check has its own answer for an unknown name, -117 instead of 99.
        EXPECT_EQ(Table().CheckCondition(&m_context, row.name, "a"), -117) << row.name;
    }
}

} // namespace
