/*
 * Runs record buffers against folders on a test database, from a new empty record to one filled
 * from a row. Callers name a field by a VARIANT item, and the buffer keeps a current value, an
 * original value and a modified flag for it; symbols, whose names start with two dots, are kept
 * apart from the fields. From the key fields the buffer builds the SQL condition that finds its
 * row, and most tests here compare such texts exactly. The rest cover the entity type,
 * duplication, the reach from interface to object, and the record id.
 */
#include "dataobjects/record_buffer.h"

#include "dataobjects/field.h"
#include "dataobjects/folder_test_support.h"
#include "platform/ado/recordset.h"
#include "platform/com/code_page.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using foldertest::FolderOnDatabase;

// Empty and null get names of their own, because a conversion turns VT_EMPTY into an empty text
// and refuses VT_NULL. A test can thus tell an unset field from a stored empty text and from a
// database null.
std::string TextOf(const VARIANT& value) {
    CComVariant text;
    if (value.vt == VT_EMPTY)
        return "<empty>";
    if (value.vt == VT_NULL)
        return "<null>";
    return SUCCEEDED(text.ChangeType(VT_BSTR, &value)) ? platform::com::BstrToAnsi(text.bstrVal)
                                                       : "<no text>";
}

CComVariant Number(double value) {
    return CComVariant(value);
}

CComVariant Text(const char* text) {
    return CComVariant(std::string_view(text));
}

class RecordBufferTest : public FolderOnDatabase {};

TEST_F(RecordBufferTest, ANewRecordHasTheFoldersFieldsEmptyAndIsNew) {
    CComPtr<CVantrelFolder> folder = Folder(u"DOCS");
    ASSERT_TRUE(folder->IsReady());
    CComPtr<CRecordBuffer> record = NewRecord(folder);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->IsNew());
    LONG count = 0;
    EXPECT_EQ(record->get_FieldCount(&count), S_OK);
    EXPECT_EQ(count, 7);
    CComVariant value;
    EXPECT_EQ(record->GetValue(CComVariant(u"NAME"), &value), S_OK);
    // A field nobody has set is VT_EMPTY, not VT_NULL; null is what a row read from the database
    // gives.
    EXPECT_EQ(value.vt, VT_EMPTY);
    CComPtr<IVantrelFolder> owner;
    EXPECT_EQ(record->get_Folder(&owner), S_OK);
    // The interface is turned back into its object before comparing, since an interface pointer
    // need not have the same address as the object.
    EXPECT_EQ(CVantrelFolder::FromInterface(owner), folder.p);
    // Two buffers of one folder are distinct records.
    CComPtr<CRecordBuffer> second = NewRecord(folder);
    EXPECT_NE(second.p, record.p);
}

TEST_F(RecordBufferTest, ItemsNameFieldsByPositionOrExactName) {
    CComPtr<CVantrelFolder> folder = Folder(u"DOCS");
    CComPtr<CRecordBuffer> record = NewRecord(folder);
    Put(record, u"NAME", Text("Pump"));
    CComVariant name;
    // Positions count from zero, so 1 is NAME, the second field, and 7 in the list below is the
    // first position past the seven fields.
    EXPECT_EQ(record->GetValue(CComVariant(LONG(1)), &name), S_OK);
    EXPECT_EQ(TextOf(name), "Pump");

    // A position has to come as a LONG: the same 1 as a VT_I2 is refused, although it lies within
    // the range.
    CComVariant shortPosition;
    shortPosition.vt = VT_I2;
    shortPosition.iVal = 1;
    const CComVariant refused[] = {CComVariant(LONG(7)), CComVariant(LONG(-1)), shortPosition,
                                   CComVariant(u"name"), CComVariant(u"NO_SUCH_FIELD")};
    for (const CComVariant& item : refused) {
        SCOPED_TRACE(TextOf(item));
        CComVariant value;
        CComPtr<IWydField> field;
        EXPECT_EQ(record->GetValue(item, &value), E_FAIL);
        EXPECT_EQ(record->SetValue(item, Text("x")), E_FAIL);
        EXPECT_EQ(record->GetField(item, &field), E_FAIL);
        // A failed call must leave the pointer null, or the CComPtr would release something it
        // does not own.
        EXPECT_EQ(field, nullptr);
    }
}

TEST_F(RecordBufferTest, GetFieldHandsOutAFreshCopyEachTime) {
    CComPtr<CVantrelFolder> folder = Folder(u"DOCS");
    CComPtr<CRecordBuffer> record = NewRecord(folder);
    Put(record, u"PRICE", Number(7.5));
    CComPtr<IWydField> first, second;
    ASSERT_EQ(record->GetField(CComVariant(u"PRICE"), &first), S_OK);
    ASSERT_EQ(record->GetField(CComVariant(u"PRICE"), &second), S_OK);
    EXPECT_NE(first.p, second.p);
    CComVariant a, b;
    first->get_value(&a);
    second->get_value(&b);
    // PRICE is given out with two decimals, so the 7.5 put in reads back as 7.50.
    EXPECT_EQ(TextOf(a), "7.50");
    EXPECT_EQ(TextOf(b), "7.50");
    // Changing the copy leaves the record alone.
    first->put_value(Number(1));
    CComVariant kept;
    record->GetValue(CComVariant(u"PRICE"), &kept);
    EXPECT_EQ(TextOf(kept), "7.50");
}

TEST_F(RecordBufferTest, SymbolsLiveBesideTheFieldsWhileFieldsNeedRights) {
    CComPtr<CVantrelFolder> folder = Folder(u"DOCS");
    CComPtr<CRecordBuffer> record = NewRecord(folder);
    // Symbol names ignore case, unlike field names, and need no rights. Their values are texts:
    // the LONG below is refused, while an empty value is accepted and reads back as an empty text.
    EXPECT_EQ(record->SetValue(CComVariant(u"..Active_View"), Text("view 1")), S_OK);
    CComVariant value;
    EXPECT_EQ(record->GetValue(CComVariant(u"..ACTIVE_view"), &value), S_OK);
    EXPECT_EQ(TextOf(value), "view 1");
    EXPECT_EQ(record->SetValue(CComVariant(u"..Count"), CComVariant(LONG(3))), E_FAIL);
    EXPECT_EQ(record->SetValue(CComVariant(u"..Blank"), CComVariant()), S_OK);
    value.Clear(); // an out parameter receives a fresh value: free the old one first
    EXPECT_EQ(record->GetValue(CComVariant(u"..blank"), &value), S_OK);
    EXPECT_EQ(TextOf(value), "");
    value.Clear();
    // A symbol that was never set is an error, whereas an unset field gives S_OK and an empty
    // value.
    EXPECT_EQ(record->GetValue(CComVariant(u"..NeverSet"), &value), E_FAIL);

    // A session without login has no object model, so no rights can be computed: a field write
    // is refused and changes nothing.
    EXPECT_EQ(record->SetValue(CComVariant(u"NAME"), Text("changed")), E_ACCESSDENIED);
    short flag = 0;
    EXPECT_EQ(record->get_ModifiedFlag(CComVariant(u"NAME"), &flag), S_OK);
    EXPECT_EQ(flag, 0);
}

TEST_F(RecordBufferTest, KeyConditionOfOneNumericKey) {
    CComPtr<CVantrelFolder> folder = Folder(u"DOCS");
    CComPtr<CRecordBuffer> record = NewRecord(folder);
    // An unset key still yields a condition. In standard SQL a comparison with NULL by an equals
    // sign is not true for any row, so this text selects nothing.
    EXPECT_EQ(KeyWhere(record), "QELKEY=NULL");
    Put(record, u"QELKEY", Number(4711));
    // QELKEY is written with five decimals, the same form in which its value reads back as text.
    EXPECT_EQ(KeyWhere(record), "QELKEY=4711.00000");
    // An empty text in a numeric key counts as no value, so the condition falls back to NULL.
    Put(record, u"QELKEY", Text(""));
    EXPECT_EQ(KeyWhere(record), "QELKEY=NULL");
    CComBSTR where;
    // The folder builds the condition from the record too, and both ways have to agree.
    EXPECT_EQ(folder->buildwhere(record, &where), S_OK);
    EXPECT_EQ(where.ToAnsi(), "QELKEY=NULL");
}

// The value's form follows the field's type, not the type put in: the text 12 in REV is written
// without quotes. Quotes inside a text are doubled, so O'Brien becomes 'O''Brien' and the whole
// value stays one literal. An empty text remains '' in the text key PARTNO, while an unset one is
// NULL.
TEST_F(RecordBufferTest, KeyConditionOfTwoKeysWithTextsNumbersAndEmptyValues) {
    CComPtr<CVantrelFolder> folder = Folder(u"PARTS");
    ASSERT_TRUE(folder->IsReady());
    CComPtr<CRecordBuffer> record = NewRecord(folder);
    struct Case {
        CComVariant partNo;
        CComVariant rev;
        const char* where;
    } cases[] = {
        {CComVariant(), CComVariant(), "PARTNO=NULL AND REV=NULL"},
        {Text("P-100"), Number(3), "PARTNO='P-100' AND REV=3"},
        {Text("O'Brien"), Text("12"), "PARTNO='O''Brien' AND REV=12"},
        {Text(""), CComVariant(), "PARTNO='' AND REV=NULL"},
        {Text("x' OR '1'='1"), Number(0), "PARTNO='x'' OR ''1''=''1' AND REV=0"},
    };
    // One record serves all cases, so both keys are put each time; otherwise a case would see the
    // values of the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        Put(record, u"PARTNO", c.partNo);
        Put(record, u"REV", c.rev);
        EXPECT_EQ(KeyWhere(record), c.where);
    }
}

TEST_F(RecordBufferTest, AnIntegerKeyIsWrittenAsItsNumber) {
    Run("CREATE TABLE COUNTERS (ID int NOT NULL PRIMARY KEY, NAME varchar(20))");
    CComPtr<CVantrelFolder> folder = Folder(u"COUNTERS");
    ASSERT_TRUE(folder->IsReady());
    CComPtr<CRecordBuffer> record = NewRecord(folder);
    EXPECT_EQ(KeyWhere(record), "ID=NULL");
    Put(record, u"ID", CComVariant(7L));
    // An integer column has no decimals to show, so the 7 stays 7 and does not become 7.00000.
    EXPECT_EQ(KeyWhere(record), "ID=7");
}

TEST_F(RecordBufferTest, AMissingPositionOfTheElementLinksCountsAsZero) {
    CComPtr<CVantrelFolder> folder = Folder(u"XREF_ELEMENT");
    ASSERT_TRUE(folder->IsReady());
    CComPtr<CRecordBuffer> record = NewRecord(folder);
    Put(record, u"QELKEY", Number(5));
    // POSITION was not put, yet it appears as 0 where an unset key of other folders, such as REV
    // in PARTS, appears as NULL.
    EXPECT_EQ(KeyWhere(record), "QELKEY=5.00000 AND POSITION=0");
}

TEST_F(RecordBufferTest, FieldsFromARowKeepTheirReadValueAsOriginal) {
    // DESCR is left out on purpose of the column list, so the row holds a database null for it.
    Run("INSERT INTO DOCS (QELKEY, NAME, PRICE, CREATED, N) VALUES "
        "(1, 'Pump', 12.5, '2009-01-14 10:30:00', 4)");
    CComPtr<CVantrelFolder> folder = Folder(u"DOCS");
    _RecordsetPtr rows = m_connection->Execute(CComBSTR(u"SELECT * FROM DOCS"), nullptr, adCmdText);
    CRecordBuffer* created = nullptr;
    ASSERT_EQ(CRecordBuffer::CreateInstance(&created), S_OK);
    CComPtr<CRecordBuffer> record(created);
    ASSERT_TRUE(record->SetFolderAndInit(folder, rows, true));
    struct Case {
        const char16_t* field;
        const char* value;
    } cases[] = {{u"QELKEY", "1.00000"},
                 {u"NAME", "Pump"},
                 {u"PRICE", "12.50"},
                 {u"N", "4"},
                 {u"DESCR", "<null>"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::com::WideToAnsi(c.field));
        CComVariant current, original;
        EXPECT_EQ(record->GetValue(CComVariant(c.field), &current), S_OK);
        // Despite the similar names, get_Value returns the original value and GetValue the current
        // one. Right after a read both are the same.
        EXPECT_EQ(record->get_Value(CComVariant(c.field), &original), S_OK);
        EXPECT_EQ(TextOf(current), c.value);
        EXPECT_EQ(TextOf(original), c.value);
    }
    CComVariant created_at;
    record->GetValue(CComVariant(u"CREATED"), &created_at);
    // A date keeps its own type instead of being turned into text, so the type is checked and not
    // a text that depends on the locale.
    EXPECT_EQ(created_at.vt, VT_DATE);
    EXPECT_EQ(KeyWhere(record), "QELKEY=1.00000");

    // The view writes' accessors: original values and modified flags by item.
    EXPECT_EQ(record->put_OriginalValue(CComVariant(u"NAME"), Text("Old")), S_OK);
    CComVariant original;
    record->get_Value(CComVariant(u"NAME"), &original);
    EXPECT_EQ(TextOf(original), "Old");
    // The flag uses the COM form of true, -1, and reads back as that number. An unknown field name
    // is refused with E_FAIL.
    EXPECT_EQ(record->put_ModifiedFlag(CComVariant(u"NAME"), -1), S_OK);
    short flag = 0;
    record->get_ModifiedFlag(CComVariant(u"NAME"), &flag);
    EXPECT_EQ(flag, -1);
    EXPECT_EQ(record->put_ModifiedFlag(CComVariant(u"NONE"), -1), E_FAIL);
}

TEST_F(RecordBufferTest, EntityTypeFromTheFieldOrTheFolder) {
    CComPtr<CVantrelFolder> docs = Folder(u"DOCS");
    CComPtr<CRecordBuffer> record = NewRecord(docs);
    Put(record, u"ENTITY_TYPE", Text("QEL.DOC.ENG"));
    CComBSTR type;
    EXPECT_EQ(record->get_EntityType(&type), S_OK);
    EXPECT_EQ(type.ToAnsi(), "QEL.DOC.ENG");
    // Without such a field the folder answers: no entity type is configured yet.
    CComPtr<CVantrelFolder> parts = Folder(u"PARTS");
    CComPtr<CRecordBuffer> part = NewRecord(parts);
    CComBSTR none;
    EXPECT_EQ(part->get_EntityType(&none), S_OK);
    // The length of a null BSTR is also 0, so this check is needed to show that a real, empty
    // string was handed out.
    EXPECT_NE(none.m_str, nullptr);
    EXPECT_EQ(none.Length(), 0u);
}

TEST_F(RecordBufferTest, DuplicateCopiesEveryFieldAndMakesANewRecord) {
    CComPtr<CVantrelFolder> folder = Folder(u"DOCS");
    CComPtr<CRecordBuffer> record = NewRecord(folder);
    // The source is marked as stored first, so that the copy being new shows that Duplicate does
    // not carry this state over.
    record->SetStored();
    Put(record, u"NAME", Text("Valve"));
    record->SetValue(CComVariant(u"..NOTE"), Text("kept in memory"));
    CComPtr<IRecordBuffer> copyFace;
    ASSERT_EQ(record->Duplicate(&copyFace), S_OK);
    CComPtr<CRecordBuffer> copy = Object(copyFace);
    EXPECT_TRUE(copy->IsNew());
    CComVariant name, note;
    copy->GetValue(CComVariant(u"NAME"), &name);
    EXPECT_EQ(TextOf(name), "Valve");
    short flag = 0;
    copy->get_ModifiedFlag(CComVariant(u"NAME"), &flag);
    // The copied value counts as a change in the new record, so the flag of NAME is set there.
    EXPECT_EQ(flag, -1);
    EXPECT_EQ(copy->GetValue(CComVariant(u"..NOTE"), &note), E_FAIL); // symbols are not copied
}

TEST_F(RecordBufferTest, QueryInterfaceWithTheNullIdReachesTheObject) {
    CComPtr<CVantrelFolder> folder = Folder(u"DOCS");
    CComPtr<IRecordBuffer> buffer;
    ASSERT_EQ(folder->CreateBuffer(&buffer), S_OK);
    void* self = nullptr;
    // Asking for IID_NULL gives the address of the CRecordBuffer itself. The cast from void*
    // adjusts nothing, so it is valid only for that class and not for one of its interfaces.
    ASSERT_EQ(buffer->QueryInterface(IID_NULL, &self), S_OK);
    CRecordBuffer* object = static_cast<CRecordBuffer*>(self);
    EXPECT_EQ(static_cast<IRecordBuffer*>(object), buffer.p);
    // A count of 2 here means the query above added no reference, contrary to the usual COM rule:
    // one belongs to buffer, one to this AddRef. The Release below undoes just this one; another
    // would take the reference buffer still owns.
    EXPECT_EQ(object->AddRef(), 2u);
    object->Release();
    LONG id = 5;
    EXPECT_EQ(buffer->put_RecID(1), E_NOTIMPL);
    EXPECT_EQ(buffer->get_RecID(nullptr), E_INVALIDARG);
    EXPECT_EQ(buffer->get_RecID(&id), E_FAIL); // a new record's key is null
    // The 5 set before must be gone: on failure the id is reset to 0 and no stale value is left.
    EXPECT_EQ(id, 0);
}

TEST_F(RecordBufferTest, ARecordWithoutFolderObjectHasNoRecordId) {
    CRecordBuffer* made = nullptr;
    ASSERT_EQ(CRecordBuffer::CreateInstance(&made), S_OK);
    CComPtr<CRecordBuffer> record(made);
    LONG id = 5;
    EXPECT_EQ(record->get_RecID(&id), E_FAIL);
    EXPECT_EQ(id, 0);
    // The count is taken without a value from before, so the test needs an error log that holds no
    // line with this code when it starts.
    EXPECT_EQ(dbtest::LinesWithCode("errlog.err", 2018), 1);
}

} // namespace
