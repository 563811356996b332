// The log form of a record write's statements: the values of password columns are masked in an
// INSERT's value list and in an UPDATE's SET list and condition, while the statement that runs
// keeps every value.
#include "database/db_obj_def_basetable.h"

#include "base/kernel_rights.h"
#include "database/dml_stmt_item.h"
#include "database/dml_stmt_list.h"
#include "database/password_mask.h"
#include "dataobjects/folder_test_support.h"
#include "platform/com/code_page.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using foldertest::FolderOnDatabase;
using platform::com::WideToAnsi;

// The name counts as a password column when PASSWORD stands anywhere in it, in upper or lower
// case. PASSWOR lacks a letter and PASS_WORD breaks the word, so neither matches.
TEST(PasswordMask, ColumnsWhoseNameHoldsPassword) {
    const std::pair<const char16_t*, bool> kCases[] = {
        {u"PASSWORD", true},   {u"password", true}, {u"Old_PassWord_2", true},
        {u"DBPASSWORD", true}, {u"PASSWOR", false}, {u"PASS_WORD", false},
        {u"", false},          {u"NAME", false}};
    for (const auto& [name, masked] : kCases) {
        EXPECT_EQ(database::IsPasswordColumn(name), masked) << WideToAnsi(name);
        // The mask replaces the whole literal with its quotes, so a log shows *** and not '***'.
        EXPECT_EQ(database::LogLiteral(name, u"'x'"), masked ? u"***" : u"'x'");
    }
}

// Builds an ACCOUNTS table with two password columns and compares, for one record, the statement
// to run with its log form.
class StatementLogText : public FolderOnDatabase {
protected:
    void SetUp() override {
        FolderOnDatabase::SetUp();
        Run("CREATE TABLE ACCOUNTS (QELKEY numeric(18,5) NOT NULL PRIMARY KEY, USERID "
            "varchar(20), PASSWORD varchar(80), Old_Password varchar(80))");
        m_session->GetDatabaseAccessItem().GetConnectionById(0)->CheckSystemObjects(m_session.p,
                                                                                    m_connection);
        m_accounts = Folder(u"ACCOUNTS");
        // A fatal failure in SetUp keeps the test body from running, so no test works on a folder
        // that is not ready.
        ASSERT_TRUE(m_accounts->IsReady());
    }
    // Gives a field a value as if it had come from the database: the modified flag is reset after
    // the Put. A later Put then counts as the change, with this value as the original for the
    // UPDATE's condition.
    static void Read(CRecordBuffer* record, const char16_t* field, const CComVariant& value) {
        Put(record, field, value);
        ASSERT_EQ(record->put_ModifiedFlag(CComVariant(field), 0), S_OK);
    }
    // Returns the statement and its log form. Any count but one fails the test and gives two empty
    // texts, so that item 0 is not asked of an empty list.
    static std::pair<std::string, std::string> Texts(const CDMLStmtList& list) {
        EXPECT_EQ(list.GetCount(), 1);
        if (list.GetCount() != 1)
            return {};
        return {WideToAnsi(list.GetItem(0).GetStatement()),
                WideToAnsi(list.GetItem(0).GetLogText())};
    }

    // Initialised while the fixture is constructed, before SetUp runs, so it relies on a session
    // that the base class already holds.
    KernelRights m_rights{m_session->GetKernelRightsCounter()};
    CComPtr<CVantrelFolder> m_accounts;
};

TEST_F(StatementLogText, InsertMasksThePasswordValues) {
    CComPtr<CRecordBuffer> record = NewRecord(m_accounts);
    Put(record, u"USERID", CComVariant(u"ann"));
    Put(record, u"PASSWORD", CComVariant(u"s3cret"));
    Put(record, u"Old_Password", CComVariant(u"older"));
    CDMLStmtList list(CDMLStmtItem::kInsert);
    // The key is given as text with the five decimals of numeric(18,5), and appears unquoted as
    // the first value of the INSERT.
    ASSERT_EQ(list.SetKey(u"4711.00000"), 0);
    ASSERT_EQ(m_accounts->GetDBObjDef()->Insert(record, list), S_OK);
    const auto [statement, log] = Texts(list);
    EXPECT_EQ(statement, "INSERT INTO ACCOUNTS (QELKEY,USERID,PASSWORD,Old_Password) VALUES  "
                         "(4711.00000,'ann','s3cret','older')");
    EXPECT_EQ(log, "INSERT INTO ACCOUNTS (QELKEY,USERID,PASSWORD,Old_Password) VALUES  "
                   "(4711.00000,'ann',***,***)");
}

// The values read go into the condition and the values put afterwards into the SET list. USERID
// changes from ann to bob in each case, so there is a statement to compare even when the password
// stays the same.
TEST_F(StatementLogText, UpdateMasksTheNewAndTheOriginalPassword) {
    struct Case {
        const char* name;
        CComVariant before; // VT_EMPTY: not read
        CComVariant after;
        const char* statement;
        const char* log;
    } cases[] = {
        {"changed", CComVariant(u"old"), CComVariant(u"new"),
         "UPDATE ACCOUNTS SET USERID='bob',PASSWORD='new' WHERE  USERID='ann' AND "
         "PASSWORD='old' AND QELKEY=4711.00000",
         "UPDATE ACCOUNTS SET USERID='bob',PASSWORD=*** WHERE  USERID='ann' AND PASSWORD=*** "
         "AND QELKEY=4711.00000"},
        {"set", CComVariant(), CComVariant(u"new"),
         "UPDATE ACCOUNTS SET USERID='bob',PASSWORD='new' WHERE  USERID='ann' AND (PASSWORD IS "
         "NULL OR PASSWORD='') AND QELKEY=4711.00000",
         "UPDATE ACCOUNTS SET USERID='bob',PASSWORD=*** WHERE  USERID='ann' AND (PASSWORD IS "
         "NULL OR PASSWORD='') AND QELKEY=4711.00000"},
        {"cleared", CComVariant(u"old"), CComVariant(),
         "UPDATE ACCOUNTS SET USERID='bob',PASSWORD=NULL WHERE  USERID='ann' AND "
         "PASSWORD='old' AND QELKEY=4711.00000",
         "UPDATE ACCOUNTS SET USERID='bob',PASSWORD=NULL WHERE  USERID='ann' AND PASSWORD=*** "
         "AND QELKEY=4711.00000"},
        {"unchanged", CComVariant(u"same"), CComVariant(u"same"),
         "UPDATE ACCOUNTS SET USERID='bob' WHERE  USERID='ann' AND QELKEY=4711.00000",
         "UPDATE ACCOUNTS SET USERID='bob' WHERE  USERID='ann' AND QELKEY=4711.00000"},
    };
    // NULL and the test for an empty column tell nothing of a password and stay readable in the
    // log. An unchanged password drops out of both the SET list and the condition, which leaves
    // the two texts equal.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CComPtr<CRecordBuffer> record = NewRecord(m_accounts);
        Read(record, u"QELKEY", CComVariant(4711.0));
        Read(record, u"USERID", CComVariant(u"ann"));
        // Without this Read the field has no original value, and the condition becomes (PASSWORD
        // IS NULL OR PASSWORD='').
        if (c.before.vt != VT_EMPTY)
            Read(record, u"PASSWORD", c.before);
        Put(record, u"USERID", CComVariant(u"bob"));
        Put(record, u"PASSWORD", c.after);
        CDMLStmtList list(CDMLStmtItem::kUpdate);
        ASSERT_EQ(m_accounts->GetDBObjDef()->Update(record, list), S_OK);
        const auto [statement, log] = Texts(list);
        EXPECT_EQ(statement, c.statement);
        EXPECT_EQ(log, c.log);
    }
}

// The log form is an optional last argument. Without it GetLogText falls back on the statement,
// and with it GetStatement still returns the unmasked text.
TEST(StatementItem, WithoutALogFormTheLogShowsTheStatement) {
    const CDMLStmtItem plain(u"T", u"K", u"DELETE FROM T WHERE K", CDMLStmtItem::kDelete);
    EXPECT_EQ(plain.GetLogText(), u"DELETE FROM T WHERE K");
    const CDMLStmtItem masked(u"T", u"K", u"UPDATE T SET PASSWORD='x'", CDMLStmtItem::kUpdate,
                              u"UPDATE T SET PASSWORD=***");
    EXPECT_EQ(masked.GetLogText(), u"UPDATE T SET PASSWORD=***");
    EXPECT_EQ(masked.GetStatement(), u"UPDATE T SET PASSWORD='x'");
}

} // namespace
