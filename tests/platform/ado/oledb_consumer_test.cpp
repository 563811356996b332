#include "ado_test_support.h"
#include "platform/ado/oledb_consumer.h"
#include "platform/ado/unicode_text.h"

#include <gtest/gtest.h>

namespace {

using namespace adotest;

TEST(OleDbConsumer, ThePrimaryKeyRowsetListsKeyColumnsInKeyOrder) {
    testsupport::TestDatabase db;
    _ConnectionPtr connection = Open(db.ConnectString());
    connection->Execute(B("CREATE TABLE T (B INT, A INT, C INT, PRIMARY KEY (A, B))"), nullptr,
                        adCmdText);
    const std::u16string init = platform::ado::Utf8ToWide(db.ConnectString());
    CDataSource source;
    ASSERT_EQ(source.OpenFromInitializationString(init.c_str()), S_OK);
    CSession session;
    ASSERT_EQ(session.Open(source), S_OK);

    struct Case {
        const char* catalog;
        const char* schema;
        const char* table;
        const char* want;
    };
    const Case kCases[] = {
        {"VANTREL", "dbo", "T", "A,B"}, {nullptr, nullptr, "t", "A,B"},   {"OTHER", "dbo", "T", ""},
        {"VANTREL", "sales", "T", ""},  {"VANTREL", "dbo", "NOSUCH", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.want);
        CPrimaryKeys keys;
        ASSERT_EQ(keys.Open(session, c.catalog, c.schema, c.table), S_OK);
        std::string names;
        while (keys.MoveNext() == S_OK) {
            if (!names.empty())
                names += ",";
            names += keys.m_szColumnName;
            EXPECT_STREQ(keys.m_szTableName, "T");
        }
        EXPECT_EQ(names, c.want);
        EXPECT_EQ(keys.MoveNext(), DB_S_ENDOFROWSET);
    }
}

TEST(OleDbConsumer, ADataSourceChecksTheLogin) {
    testsupport::TestDatabase db;
    const std::u16string init = platform::ado::Utf8ToWide(
        db.setup().connect_string + ";User ID=" + db.login() + ";Password=wrong");
    CDataSource source;
    EXPECT_EQ(source.OpenFromInitializationString(init.c_str()), DB_SEC_E_AUTH_FAILED);
    CComPtr<IErrorInfo> info;
    ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
    CComBSTR description;
    info->GetDescription(&description);
    EXPECT_NE(description.ToAnsi().find("Login failed"), std::string::npos);
    CSession session;
    EXPECT_EQ(session.Open(source), E_FAIL);
}

} // namespace
