#include "database/db_obj_def.h"

#include "database/db_obj_def_basetable.h"
#include "database/db_obj_def_view.h"
#include "database/mssql_connection.h"
#include "dataobjects/folder_test_support.h"
#include "platform/com/code_page.h"
#include "script/qel_token.h"
#include "support/thread_locale.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using dbtest::LinesWithCode;
using foldertest::FolderOnDatabase;

class DBObjDefTest : public FolderOnDatabase {};

TEST_F(DBObjDefTest, TheFactoryClassifiesTablesAndViewsByTheObjectPart) {
    CComPtr<CVantrelFolder> folder = Folder(u"DOCS");
    ASSERT_TRUE(folder->IsReady());
    struct Case {
        const char16_t* name;
        int basetable; // -1: no definition
        const char* rewritten;
    } cases[] = {
        {u"DOCS", 1, "DOCS"},
        {u"dbo.DOCS", 1, "dbo.DOCS"},
        {u"srv.db.dbo.DOCS", 1, "dbo.DOCS"},
        {u"V_DOCS", 0, "V_DOCS"},
        {u"NO_SUCH_OBJECT", -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::com::WideToAnsi(c.name));
        const std::unique_ptr<CDBObjDef> definition = NewCDBObjDef(CComBSTR(c.name), folder);
        if (c.basetable < 0) {
            EXPECT_EQ(definition, nullptr);
            continue;
        }
        ASSERT_NE(definition, nullptr);
        EXPECT_EQ(definition->IsBasetable(), c.basetable);
        EXPECT_EQ(definition->GetName().ToAnsi(), c.rewritten);
    }
    EXPECT_EQ(LinesWithCode("errlog.err", 2121), 1);
}

TEST_F(DBObjDefTest, AnEmptyNameOrNoFolderGivesNoDefinition) {
    CComPtr<CVantrelFolder> folder = Folder(u"DOCS");
    const std::string before = testsupport::ReadFile("errlog.err");
    EXPECT_EQ(NewCDBObjDef(CComBSTR(), folder), nullptr);
    EXPECT_EQ(NewCDBObjDef(CComBSTR(u""), folder), nullptr);
    EXPECT_EQ(testsupport::ReadFile("errlog.err"), before); // nothing logged
    EXPECT_EQ(CDBObjDef::ObjectIsView(CComBSTR(u"DOCS"), nullptr), -2);
    EXPECT_EQ(NewCDBObjDef(CComBSTR(u"DOCS"), nullptr), nullptr);
}

TEST_F(DBObjDefTest, ABaseTableReportsItsKeyAndItself) {
    CComPtr<CVantrelFolder> folder = Folder(u"PARTS");
    CDBObjDef* definition = folder->GetDBObjDef();
    ASSERT_NE(definition, nullptr);
    CComBSTR keys;
    EXPECT_EQ(definition->GetDBKeyFieldNames(keys), S_OK);
    EXPECT_EQ(keys.ToAnsi(), "PARTNO,REV");
    std::vector<std::string> tables;
    EXPECT_EQ(definition->GetTableNames(tables), 1);
    EXPECT_EQ(definition->GetTableNames(tables), 2);
    EXPECT_EQ(tables, (std::vector<std::string>{"PARTS", "PARTS"}));
    EXPECT_TRUE(definition->BaseTableInViewDef("PARTS"));
    EXPECT_FALSE(definition->BaseTableInViewDef("DOCS"));
    std::string key = "PARTNO='A'";
    EXPECT_EQ(definition->DBDataSyncConvertBasetabKey2FolderKey("PARTS", key), 1);
    EXPECT_EQ(key, "PARTNO='A'");
    EXPECT_EQ(definition->DBDataSyncConvertBasetabKey2FolderKey("DOCS", key), 0);

    CComPtr<CVantrelFolder> noKey = Folder(u"DOCS");
    Run("CREATE TABLE LOOSE (NAME varchar(10))");
    const std::unique_ptr<CDBObjDef> loose = NewCDBObjDef(CComBSTR(u"LOOSE"), noKey);
    ASSERT_NE(loose, nullptr);
    CComBSTR none(u"unchanged");
    EXPECT_EQ(loose->GetDBKeyFieldNames(none), E_FAIL);
    EXPECT_EQ(none.ToAnsi(), "unchanged");
}

TEST_F(DBObjDefTest, AViewAnswersThroughItsBaseTable) {
    CComPtr<CVantrelFolder> folder = Folder(u"DOCS");
    CDBObjDefView view(CComBSTR(u"V_DOCS"), folder);
    CComBSTR keys;
    std::vector<std::string> tables;
    std::string key = "QELKEY=1", folderKey;
    EXPECT_EQ(view.IsBasetable(), 0);
    EXPECT_EQ(view.GetDBKeyFieldNames(keys), S_OK);
    EXPECT_EQ(keys.ToAnsi(), "QELKEY");
    EXPECT_EQ(view.GetTableNames(tables), 1);
    EXPECT_TRUE(view.BaseTableInViewDef("DOCS"));
    EXPECT_EQ(view.DBDataSyncConvertBasetabKey2FolderKey("DOCS", key), 1);
    EXPECT_EQ(view.ConvertKey("DOCS", key, folderKey), 0);
    EXPECT_EQ(folderKey, "QELKEY=1");
}

TEST_F(DBObjDefTest, ARecordIsTouchedByAChangeWhenItsKeyConditionHoldsTheKey) {
    CComPtr<CVantrelFolder> folder = Folder(u"DOCS");
    CComPtr<CRecordBuffer> record = NewRecord(folder);
    Put(record, u"QELKEY", CComVariant(4711.0));
    CDBObjDef* definition = folder->GetDBObjDef();
    EXPECT_TRUE(definition->CheckRecbuf4BasetabAndKey(record, "DOCS", "QELKEY=4711.00000"));
    EXPECT_FALSE(definition->CheckRecbuf4BasetabAndKey(record, "DOCS", "QELKEY=4712.00000"));
    // Another table is answered without the record (none is given here).
    EXPECT_FALSE(definition->CheckRecbuf4BasetabAndKey(nullptr, "PARTS", "QELKEY=4711.00000"));
}

// An MS SQL entry whose key generator answers the test's values.
class KeyEntry : public CMSSqlConnection {
public:
    double GetNewQELKEY(CVantrelConnection*, BSTR owner) override {
        owners.push_back(platform::com::BstrToAnsi(owner));
        return next;
    }
    double next = 0;
    std::vector<std::string> owners;
};

TEST(DBObjDefKeyTest, NewKeysAreWrittenWithFiveDecimalsInTheCLocale) {
    const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    auto entry = std::make_unique<KeyEntry>();
    KeyEntry* keys = entry.get();
    ASSERT_TRUE(session->GetConnectionHandles().AddConnection(std::move(entry), "keys"));
    CVantrelConnection connection(session.p, 0);
    CDBObjDefBasetable definition(CComBSTR(u"srv.db.dbo.DOCS"), nullptr);
    EXPECT_EQ(definition.GetName().ToAnsi(), "dbo.DOCS");

    struct Case {
        double value;
        int result;
        const char* key;
    } cases[] = {{1234, 0, "1234.00000"},
                 {0, 0, "0.00000"},
                 {4711.123456, 0, "4711.12346"},
                 {-1, -1, "before"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        CComBSTR key(u"before");
        keys->next = c.value;
        EXPECT_EQ(definition.GetQELKEY(connection, key), c.result);
        EXPECT_EQ(key.ToAnsi(), c.key);
    }
    EXPECT_EQ(keys->owners.front(), "dbo");

    testsupport::ThreadLocale german("de_DE.UTF-8");
    if (!german.ok())
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    CComBSTR key;
    keys->next = 12.5;
    EXPECT_EQ(definition.GetQELKEY(connection, key), 0);
    EXPECT_EQ(key.ToAnsi(), "12.50000");
}

TEST(DBObjDefKeyTest, GetNextFieldStepsOverQuotedAnds) {
    CDBObjDefBasetable definition(CComBSTR(u"DOCS"), nullptr);
    const char* text = "A=1 AND B='x AND y' AND C=3";
    QEL_TOKEN scanner(text, static_cast<unsigned>(std::strlen(text)), 0);
    ASSERT_EQ(std::string(scanner.current(), scanner.length()), "A");
    EXPECT_EQ(definition.GetNextField(scanner), 1);
    EXPECT_EQ(std::string(scanner.current(), scanner.length()), "B");
    EXPECT_EQ(definition.GetNextField(scanner), 1);
    EXPECT_EQ(std::string(scanner.current(), scanner.length()), "C");
    EXPECT_EQ(definition.GetNextField(scanner), 1);
    EXPECT_EQ(scanner.length(), 0u);

    const char* open = "A='never closed AND B=2";
    QEL_TOKEN unclosed(open, static_cast<unsigned>(std::strlen(open)), 0);
    EXPECT_EQ(definition.GetNextField(unclosed), 1);
    EXPECT_EQ(unclosed.length(), 0u);
}

} // namespace
