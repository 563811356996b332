/*
 * Opens folders on tables and views of the fixture's database and checks what they report about
 * name, key, fields, base tables and implementing object. A folder is asked for by name, and
 * IsReady tells whether its database definition was found; an unknown object still yields a folder
 * object, but one that is not ready. Field numbers run from 0 in column order and serve as the
 * common index of the field and key methods. Failures show up as a return code, a cleared
 * out-parameter and, for some, a line in a log file that the tests read back.
 */
#include "dataobjects/vantrel_folder.h"

#include "database/db_obj_def.h"
#include "dataobjects/folder_test_support.h"
#include "platform/com/code_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using dbtest::LinesWithCode;
using foldertest::FolderOnDatabase;
using testsupport::ReadFile;

class VantrelFolderTest : public FolderOnDatabase {};

// The folder is asked for as "docs" and answers "DOCS" for its name and its view name, so the
// lower-case request reaches the same table.
TEST_F(VantrelFolderTest, AFolderOnATableReadsItsKeyAndFieldsFromTheDatabase) {
    CComPtr<CVantrelFolder> folder = Folder(u"docs");
    ASSERT_NE(folder, nullptr);
    ASSERT_TRUE(folder->IsReady());
    CComBSTR text;
    folder->get_Name(&text);
    EXPECT_EQ(text.ToAnsi(), "DOCS");
    EXPECT_TRUE(folder->GetViewNameBstr(text));
    EXPECT_EQ(text.ToAnsi(), "DOCS");
    EXPECT_TRUE(folder->GetKeyFieldList(text));
    EXPECT_EQ(text.ToAnsi(), "QELKEY");
    EXPECT_EQ(folder->GetConnectionHandle(), 0);
    EXPECT_EQ(folder->GetDBObjDef()->IsBasetable(), 1);

    // The rows stand in the column order of the table, because the loop below uses the row's index
    // as the field number.
    struct Case {
        const char* name;
        FieldTypeEnum type;
        LONG length;
        LONG decimals;
    } cases[] = {
        {"QELKEY", vtlNumeric, 18, 5},      {"NAME", vtlVarChar, 40, 0},
        {"PRICE", vtlNumeric, 10, 2},       {"CREATED", vtlDBTimeStamp, 16, 3},
        {"ENTITY_TYPE", vtlVarChar, 30, 0}, {"N", vtlInteger, 4, 0}, // scale 255 reads as 0
        {"DESCR", vtlVarWChar, 200, 0},
    };
    ASSERT_EQ(folder->GetFieldCount(), 7);
    for (LONG i = 0; i < 7; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        // These start values differ from what any row expects, so a getter that leaves its
        // out-parameter alone is noticed.
        FieldTypeEnum type = vtlEmpty;
        LONG length = -1, decimals = -1, number = -1;
        CComBSTR name;
        EXPECT_EQ(folder->GetFieldType(i, &type), S_OK);
        EXPECT_EQ(folder->GetFieldLen(i, &length), S_OK);
        EXPECT_EQ(folder->GetFieldDec(i, &decimals), S_OK);
        EXPECT_EQ(folder->GetFieldName(i, &name), S_OK);
        EXPECT_EQ(folder->GetFieldNo(CComBSTR(std::string_view(c.name)), &number), S_OK);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(length, c.length);
        EXPECT_EQ(decimals, c.decimals);
        EXPECT_EQ(name.ToAnsi(), c.name);
        // Looking the name up must lead back to the number the name was read with.
        EXPECT_EQ(number, i);
    }
    EXPECT_EQ(folder->GetKeyCount(), 1);
    EXPECT_EQ(folder->GetKeyFieldNo(0), 0);
    // The table has one key field, so position 1 is past the end and gives -1 instead of a field
    // number.
    EXPECT_EQ(folder->GetKeyFieldNo(1), -1);
    EXPECT_EQ(folder->FindKeyIndex(0), 0);
    // FindKeyIndex goes the other way, from field number to key position: field 0 is key 0, and
    // field 1 (NAME) belongs to no key.
    EXPECT_EQ(folder->FindKeyIndex(1), -1);
}

// DOCS has seven fields, so -1 and 7 are the nearest numbers outside the valid range 0 to 6.
TEST_F(VantrelFolderTest, FieldNumbersOutOfRangeAndUnknownNames) {
    CComPtr<CVantrelFolder> folder = Folder(u"DOCS");
    ASSERT_TRUE(folder->IsReady());
    LONG value = 99, number = 99;
    FieldTypeEnum type = vtlEmpty;
    CComBSTR name;
    for (const LONG bad : {-1L, 7L}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(folder->GetFieldLen(bad, &value), E_FAIL);
        // On the first pass value still holds 99 before the call, so the 0 shows that a failing
        // getter clears its out-parameter.
        EXPECT_EQ(value, 0);
        EXPECT_EQ(folder->GetFieldDec(bad, &value), E_FAIL);
        EXPECT_EQ(folder->GetFieldType(bad, &type), E_FAIL);
        EXPECT_EQ(folder->GetFieldName(bad, &name), E_FAIL);
    }
    // Field names are compared with their case. An unknown name still returns S_OK, so a caller
    // has to test the number for -1, not the result code.
    EXPECT_EQ(folder->GetFieldNo(CComBSTR(u"qelkey"), &number), S_OK);
    EXPECT_EQ(number, -1);
    EXPECT_EQ(folder->GetFieldNo(nullptr, &number), S_OK);
    EXPECT_EQ(number, -1);
    // Field 0 is valid; the null out-parameter alone causes the error.
    EXPECT_EQ(folder->GetFieldLen(0, nullptr), E_POINTER);
    // Without the trace bit nothing is logged; with it, the message names the range.
    EXPECT_EQ(LinesWithCode("dw_error.err", 2954), 0);
    // The calls above have already failed without a line in the log, so from here on the bit alone
    // makes the difference.
    m_session->GetEnvironment().putLong("_DB_TRACE_", 0x10000);
    folder->GetFieldLen(7, &value);
    folder->GetFieldNo(nullptr, &number);
    const std::string log = ReadFile("dw_error.err");
    EXPECT_NE(log.find("Fehler in get_FieldLen in Folder DOCS Argument FldNo: 7 FldNo muss "
                       "zwischen 0 und 6 liegen"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Fehler in get_FieldNo in Folder DOCS Argument FldName: ist NULL Feld "
                       "wird nicht gefunden"),
              std::string::npos)
        << log;
}

TEST_F(VantrelFolderTest, TheImplementingObjectIsReachedThroughTheInterface) {
    CComPtr<CVantrelFolder> folder = Folder(u"DOCS");
    IVantrelFolder* face = folder;
    EXPECT_EQ(CVantrelFolder::FromInterface(face), folder.p);
    void* self = nullptr;
    // Asked for IID_NULL, the folder hands out the address of the implementing object itself,
    // which is why it compares equal to the class pointer and not merely to an interface pointer.
    ASSERT_EQ(face->QueryInterface(IID_NULL, &self), S_OK);
    EXPECT_EQ(self, static_cast<void*>(folder.p));
    LONG handle = 0;
    ASSERT_EQ(face->get_Class(&handle), S_OK);
    EXPECT_NE(handle, 0);
    // A non-null dummy shows that get_User really writes the pointer; the ASSERT stops the test
    // before the dummy could be used.
    IVantrelUser* user = reinterpret_cast<IVantrelUser*>(1);
    ASSERT_EQ(face->get_User(&user), S_OK);
    EXPECT_EQ(user, static_cast<IVantrelUser*>(m_session));
    // get_User hands over a reference that the caller has to give back.
    user->Release();
    // Each folder has a handle of its own.
    CComPtr<CVantrelFolder> other = Folder(u"PARTS");
    LONG otherHandle = 0;
    other->get_Class(&otherHandle);
    EXPECT_NE(otherHandle, handle);
}

TEST_F(VantrelFolderTest, ObjectsThatAreNeitherTableNorViewGiveNoReadyFolder) {
    CComPtr<CVantrelFolder> view = Folder(u"V_DOCS");
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->IsReady()); // its key comes from its base table
    EXPECT_EQ(LinesWithCode("errlog.err", 2142), 0);

    CComPtr<CVantrelFolder> missing = Folder(u"NO_SUCH_TABLE");
    // The folder object exists although its table does not, so callers have to ask IsReady and
    // cannot rely on a null pointer.
    EXPECT_FALSE(missing->IsReady());
    const std::string log = ReadFile("errlog.err");
    EXPECT_NE(log.find("NewCDBObjDef: Object NO_SUCH_TABLE is neither a View nor a Basetable"),
              std::string::npos);
    EXPECT_NE(log.find("CDBObj for Folder NO_SUCH_TABLE could not be created"), std::string::npos);
    EXPECT_EQ(LinesWithCode("errlog.err", 2141), 1);
    // The dummy proves that CreateBuffer sets the pointer to null when it fails.
    IRecordBuffer* buffer = reinterpret_cast<IRecordBuffer*>(1);
    EXPECT_EQ(missing->CreateBuffer(&buffer), E_FAIL);
    EXPECT_EQ(buffer, nullptr);
}

TEST_F(VantrelFolderTest, TablesAndFieldsOfABaseTableFolder) {
    CComPtr<CVantrelFolder> folder = Folder(u"DOCS");
    // The list starts with one entry to show that GetTableNames appends: the result 2 counts
    // "FIRST" as well as the added "DOCS".
    std::vector<std::string> tables = {"FIRST"};
    EXPECT_EQ(folder->GetTableNames(tables), 2);
    EXPECT_EQ(tables.back(), "DOCS");
    CComBSTR base;
    EXPECT_TRUE(folder->MapFieldToBaseTable(CComBSTR(u"NAME"), base));
    EXPECT_EQ(base.ToAnsi(), "NAME");
    EXPECT_TRUE(folder->BaseTableInViewDef("DOCS"));
    EXPECT_FALSE(folder->BaseTableInViewDef("docs"));
}

// Mapping follows the view's column names, with their case: TITLE leads to NAME in DOCS, while
// NAME itself is no column of the view and is not mapped. A field that is not mapped leaves the
// base name empty.
TEST_F(VantrelFolderTest, AViewFolderMapsItsFieldsToTheBaseTableFields) {
    // The view has to exist before the folder on it is opened.
    Run("CREATE VIEW V_TITLES AS SELECT d.QELKEY, d.NAME AS TITLE, d.PRICE FROM DOCS d");
    CComPtr<CVantrelFolder> folder = Folder(u"V_TITLES");
    ASSERT_TRUE(folder->IsReady());
    struct Case {
        const char16_t* field;
        bool mapped;
        const char* base;
    };
    for (const Case& c :
         {Case{u"TITLE", true, "NAME"}, Case{u"QELKEY", true, "QELKEY"},
          Case{u"PRICE", true, "PRICE"}, Case{u"NAME", false, ""}, Case{u"title", false, ""}}) {
        SCOPED_TRACE(CComBSTR(c.field).ToAnsi());
        CComBSTR base;
        EXPECT_EQ(folder->MapFieldToBaseTable(CComBSTR(c.field), base), c.mapped);
        EXPECT_EQ(base.ToAnsi(), c.base);
    }
}

} // namespace
