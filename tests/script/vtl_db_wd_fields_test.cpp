// The working-data context and the expression functions on a folder and records of the demo
// table DEMO_DOCUMENT (QELKEY, TITLE VARCHAR(80), PRICE DECIMAL(10,2), RELEASED DATETIME and
// the four rights columns OWNER, OWNER_GROUP, WORLD_GROUP, RIGHTS, then ENTITY_TYPE, the
// replication columns FILE_ORIG_AT, FILE_ORIG_TO, and the document columns FILE_TYPE,
// FILE_NAME).
#include "base/heap_text.h"
#include "script/vtl_db_wd.h"

#include "base/kernel_rights.h"
#include "base/product_identity.h"
#include "database/session_on_database.h"
#include "dataobjects/record_buffer.h"
#include "dataobjects/vantrel_folder.h"
#include "script/evaluate_text.h"
#include "script/expr_compiler.h"
#include "script/expr_error.h"
#include "script/expr_eval.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

using namespace script;

namespace {

using scripttest::Evaluate;
using scripttest::Evaluated;

// Takes over a text allocated with malloc: copies it, then frees it. Null becomes "(null)", so one
// comparison covers both outcomes. It must not be given a text that the context still owns, such
// as the one from getFolderName.
std::string Take(char* text) {
    std::string copy = text != nullptr ? text : "(null)";
    std::free(text);
    return copy;
}

// Gives each test a connected session, the folder DEMO_DOCUMENT and a context that has the session
// but as yet no record. Tests call Document to make a record and then hand it to m_context.
class ContextOnDatabase : public dbtest::ConnectedSession {
protected:
    void SetUp() override {
        ConnectedSession::SetUp();
        m_entry->CheckSystemObjects(m_session.p, Connection());
        m_folder = m_session->GetFolderByName("DEMO_DOCUMENT");
        // A fatal failure in SetUp keeps the test body from running, so the tests can use m_folder
        // without checking it.
        ASSERT_NE(m_folder, nullptr);
        m_context.setCU(m_session.p);
    }

    // A new document, inserted and read back as the folder reads records; a null value is left
    // unset.
    CComPtr<IRecordBuffer> Document(const char* title, const char* price, const char* released) {
        // The session has no login, so writing needs raised kernel rights. They end when this
        // function returns; a test that writes through the context has to raise its own.
        const KernelRights rights(m_session->GetKernelRightsCounter());
        CComPtr<IRecordBuffer> buffer;
        EXPECT_EQ(m_folder->CreateBuffer(&buffer), S_OK);
        const std::pair<const char16_t*, const char*> values[] = {
            {u"TITLE", title}, {u"PRICE", price}, {u"RELEASED", released}};
        for (const auto& [name, value] : values) {
            if (value != nullptr)
                buffer->SetValue(CComVariant(name), CComVariant(std::string_view(value)));
        }
        EXPECT_EQ(buffer->Insert(), 0);
        CComVariant key;
        buffer->GetValue(CComVariant(u"QELKEY"), &key);
        // The key becomes text so that it can be put into the statement below, which reads back
        // just the row inserted here.
        key.ChangeType(VT_BSTR);
        _RecordsetPtr rows = Connection()->Execute(
            dbtest::B("SELECT * FROM DEMO_DOCUMENT WHERE QELKEY=" + CComBSTR(key.bstrVal).ToAnsi()),
            nullptr, adCmdText);
        CRecordBuffer* made = nullptr;
        EXPECT_EQ(CRecordBuffer::CreateInstance(&made), S_OK);
        // record owns the object for the caller, while made keeps the class type that
        // SetFolderAndInit and SetStored are called on.
        CComPtr<IRecordBuffer> record(made);
        EXPECT_TRUE(made->SetFolderAndInit(m_folder, rows, true));
        made->SetStored();
        return record;
    }

    CVantrelFolder* m_folder = nullptr;
    VTL_DB_WD m_context;
};

// Only a record is set, not a folder, so the folder name and all field data here are reached
// through the record.
TEST_F(ContextOnDatabase, FieldFunctions) {
    m_context.setIRecordBuffer(Document("Manual", "19.9", "20090114"));
    EXPECT_STREQ(m_context.getFolderName(), "DEMO_DOCUMENT");
    // field() works both ways: a name gives its index, with blanks around it ignored, and an index
    // gives its name. An unknown name is treated differently by each function: field() gives -1,
    // fieldlen() fails with code -1, fielddec() gives 0 and fieldtype() reports an invalid
    // argument. Indices run from 0 to 17, so fieldexist(18) is false.
    struct Case {
        const char* text;
        int code;
        const char* value;
    } const kCases[] = {
        {"field(\"TITLE\")", 0, "1"},
        {"field(\" PRICE \")", 0, "2"},
        {"field(\"NOPE\")", 0, "-1"},
        {"field(0)", 0, "QELKEY"},
        {"field(99)", 0, ""},
        {"field(TRUE)", kExprArgument1, "(none)"},
        {"field(\"\")", kExprInvalidArgument, "(none)"},
        {"fieldexist(\"RELEASED\") && fieldexist(17) && !fieldexist(18)", 0, "TRUE"},
        {"fieldexist(\"\")", kExprInvalidArgument, "(none)"},
        {"fieldlen(\"TITLE\")", 0, "80"},
        {"fieldlen(\"NOPE\")", -1, "(none)"},
        {"fielddec(\"NOPE\")", 0, "0"},
        {"fielddec(\"PRICE\")", 0, "2"},
        {"fieldtype(\"PRICE\")", 0, "N"},
        {"fieldtype(\"RELEASED\")", 0, "D"},
        {"fieldtype(1)", 0, "C"},
        {"fieldtype(\"NOPE\")", kExprInvalidArgument, "(none)"},
        {"fieldflag(\"TITLE\")", 0, "0"},
    };
    for (const Case& c : kCases) {
        // An evaluation that fails has the value "(none)", so a row with an error code also checks
        // that no value came out.
        const Evaluated got = Evaluate(&m_context, c.text);
        EXPECT_EQ(got.code, c.code) << c.text;
        EXPECT_EQ(got.value, c.value) << c.text;
    }
    EXPECT_EQ(Evaluate(nullptr, "field(\"TITLE\")").code, kExprInvalidArgument);
    EXPECT_EQ(Evaluate(nullptr, "fieldlen(\"TITLE\")").code, kExprInvalidArgument);
    // PRICE is N, RELEASED is D and TITLE is C. Index -1 has no field and falls back to C. The
    // closing NUL makes the array a text for the comparison.
    const char letters[] = {m_context.getFieldTypeLetter(2), m_context.getFieldTypeLetter(3),
                            m_context.getFieldTypeLetter(1), m_context.getFieldTypeLetter(-1),
                            '\0'};
    EXPECT_STREQ(letters, "NDCC");
}

// Values come out padded with blanks to the length of their field, and a NULL value is all blanks.
// Only an index without a field gives a null pointer, so callers can tell the two apart.
TEST_F(ContextOnDatabase, FieldValuesAreAsWideAsTheirFields) {
    CComPtr<IRecordBuffer> record = Document("Manual", nullptr, "20090114");
    EXPECT_EQ(VTL_DB_WD::acquireRecordBuffer(record, nullptr), nullptr);
    m_context.setIRecordBuffer(record);
    EXPECT_EQ(m_context.getFieldCount(), 18);
    EXPECT_EQ(Take(m_context.getFieldName(0)), "QELKEY");
    EXPECT_EQ(Take(m_context.getFieldName(-1)), "(null)");
    const std::string title = Take(m_context.getFieldValueAt(1));
    // TITLE is 80 wide: 6 letters and 74 blanks.
    EXPECT_EQ(title, "Manual" + std::string(74, ' '));
    EXPECT_EQ(Take(m_context.getFieldValueAt(3)), "20090114");    // a date: YYYYMMDD
    const std::string price = Take(m_context.getFieldValueAt(2)); // NULL: blanks
    EXPECT_EQ(price, std::string(static_cast<std::size_t>(m_context.getFieldLen(2)), ' '));
    // With 18 fields, 18 is the first index past the end.
    EXPECT_EQ(Take(m_context.getFieldValueAt(18)), "(null)");
    EXPECT_EQ(m_context.getFileType(), "*"); // a NULL FILE_TYPE
    // The stored record has an id, under which it is read again.
    EXPECT_NE(m_context.getRecId(), 0);
    EXPECT_EQ(m_context.rereadRecord(), 0);
    EXPECT_EQ(m_context.rereadRecordAll(), 0);
}

// Padding has a limit: BODY reports a length above kFieldPaddingLimit, so its ten characters come
// back as they are instead of being filled up to the length of the field.
TEST_F(ContextOnDatabase, LongTextsAreHandedOverWhole) {
    Run("CREATE TABLE LONG_NOTES (QELKEY numeric(18,5) NOT NULL PRIMARY KEY, BODY text)");
    Run("INSERT INTO LONG_NOTES (QELKEY, BODY) VALUES (1, 'short body')");
    CVantrelFolder* folder = m_session->GetFolderByName("LONG_NOTES");
    ASSERT_NE(folder, nullptr);
    _RecordsetPtr rows =
        Connection()->Execute(dbtest::B("SELECT * FROM LONG_NOTES"), nullptr, adCmdText);
    CRecordBuffer* made = nullptr;
    ASSERT_EQ(CRecordBuffer::CreateInstance(&made), S_OK);
    CComPtr<IRecordBuffer> record(made);
    ASSERT_TRUE(made->SetFolderAndInit(folder, rows, true));
    m_context.setIRecordBuffer(record);
    EXPECT_GT(m_context.getFieldLen(1), VTL_DB_WD::kFieldPaddingLimit);
    EXPECT_EQ(Take(m_context.getFieldValueAt(1)), "short body");
}

TEST_F(ContextOnDatabase, FieldWritesAndRecordUpdate) {
    m_context.setIRecordBuffer(Document("Manual", "10", nullptr));
    // The session has no login, so the record's rights grant nothing: a write is refused, as
    // it is with kernel rights that the server's own code raises.
    EXPECT_EQ(m_context.setFieldValue("TITLE", "x"), -1);
    // Held to the end of the test, so the writes by name and by index and the update all run under
    // it.
    const KernelRights rights(m_session->GetKernelRightsCounter());
    // A text of blanks clears the field. Reading the buffer directly shows this, since
    // getFieldValueAt would give blanks for an empty field as well.
    EXPECT_EQ(m_context.setFieldValue("TITLE", "   "), 0);
    CComVariant value;
    m_context.getIRecordBuffer()->GetValue(CComVariant(u"TITLE"), &value);
    EXPECT_TRUE(value.vt == VT_EMPTY || value.vt == VT_NULL) << value.vt; // not three blanks
    EXPECT_EQ(m_context.setFieldValue("", "x"), -1);
    EXPECT_EQ(m_context.setFieldValueAt(1, "Second edition"), 0);
    // setFieldValueAt changes only the buffer; updateRecord brings the change to the table, where
    // the query below looks for it.
    EXPECT_EQ(m_context.updateRecord(), 0);
    EXPECT_EQ(dbtest::ValueText(Connection(), "SELECT TITLE FROM DEMO_DOCUMENT"), "Second edition");
    // Without a record both calls answer -1.
    VTL_DB_WD without;
    EXPECT_EQ(without.setFieldValueAt(1, "x"), -1);
    EXPECT_EQ(without.updateRecord(), -1);
}

// In this mode a name stands for the content of its field, and that content is evaluated as an
// expression in turn. TITLE holds "PRICE * 2" and PRICE holds 19.5, so TITLE gives 39.000000.
TEST_F(ContextOnDatabase, RelationsResolveFieldsAndStopAtRecursion) {
    m_context.setIRecordBuffer(Document("PRICE * 2", "19.5", nullptr));
    EXPECT_EQ(Take(expr_compileeval_varrela(&m_context, "TITLE")), "39.000000");
    EXPECT_EQ(Take(expr_compileeval_varrela(&m_context, "PRICE + 1")), "20.500000");
    EXPECT_EQ(Evaluate(&m_context, "RELEASED", true).code, 1); // empty field, no fallback
    EXPECT_EQ(Evaluate(nullptr, "TITLE", true).code, -1);
    // An expression that does not compile gives null and leaves one line with code 4726 in the
    // log.
    EXPECT_EQ(Take(expr_compileeval_varrela(&m_context, "1 +")), "(null)");
    EXPECT_EQ(dbtest::LinesWithCode("errlog.err", 4726), 1);

    VTL_DB_WD looping;
    // The left side is 0, so || has to evaluate TITLE, whose content asks for TITLE again. The
    // evaluation ends with code -2 instead of going on without end.
    looping.setIRecordBuffer(Document("0 || TITLE", "1", nullptr));
    // Emptied first, because the counts below are for this evaluation alone.
    std::remove("errlog.err");
    EXPECT_EQ(Evaluate(&looping, "TITLE", true).code, -2);
    const std::string log = testsupport::ReadFile("errlog.err");
    EXPECT_EQ(dbtest::LinesWithCode("errlog.err", 4722), 1);
    EXPECT_NE(log.find("(DEMO_DOCUMENT)Recursion in Expression \"TITLE\""), std::string::npos);
    EXPECT_EQ(dbtest::LinesWithCode("errlog.err", 4724), 2); // one dump: element and top
    EXPECT_NE(log.find("RecursionElement(DEMO_DOCUMENT) "), std::string::npos);
    EXPECT_NE(log.find("StackTop(DEMO_DOCUMENT) "), std::string::npos);
}

// The context's session has no user, so chkref cannot make its selection: the call fails with
// the invalid-argument code and logs the condition it could not select with.
TEST_F(ContextOnDatabase, ChkrefWithoutAUserCannotMakeItsSelection) {
    m_context.setIRecordBuffer(Document("Manual", "10", nullptr));
    // The mask is set on the shared instance and outlives this test unless it is put back, which
    // is done further down.
    CProductIdentity::GetInstance()->SetDebugMaskForTest(53);
    struct Case {
        const char* call;
        const char* line;
    } const kCases[] = {
        {"chkref(\"PRICE > 5\", \"1\", \"0\")",
         "(DEMO_DOCUMENT)chkref() could not create Selection \"PRICE > 5\""},
        {"chkref(\"db=OTHER A=1\", \"1\", \"0\")",
         "(DEMO_DOCUMENT)chkref() could not create Selection \"db=OTHER A=1\""},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(Evaluate(&m_context, c.call).code, kExprInvalidArgument) << c.call;
        EXPECT_NE(testsupport::ReadFile("errlog.err").find(c.line), std::string::npos) << c.call;
    }
    // The log is not removed between the cases, so the call text of the first one is still there
    // to be found.
    EXPECT_NE(testsupport::ReadFile("errlog.err").find("chkref(\"PRICE > 5\",\"1\",\"0\")"),
              std::string::npos);
    CProductIdentity::GetInstance()->SetDebugMaskForTest(0);
    EXPECT_EQ(Evaluate(&m_context, "hashidden(\"PRICE > 5\")").code, kExprInvalidArgument);
    // The result is FALSE only if all three functions are false, so one row covers them all.
    EXPECT_EQ(Evaluate(&m_context, "lock() || islocked() || mylock()").value, "FALSE");
}

// The folder is set directly here, without a record, and the log line still starts with its name.
// The long call is cut to its first 20 characters and marked with dots, which keeps the line
// short.
TEST_F(ContextOnDatabase, UnknownCallsNameTheFolder) {
    m_context.setIFolder(m_folder);
    std::remove("errlog.err");
    (void)m_session->SubstituteFunctions(&m_context, "#NOPE and a much longer tail");
    (void)m_session->SubstituteFunctions(&m_context, "#NOPE short");
    const std::string log = testsupport::ReadFile("errlog.err");
    EXPECT_NE(log.find("(DEMO_DOCUMENT)#NOPE and a much lon... ??"), std::string::npos) << log;
    EXPECT_NE(log.find("(DEMO_DOCUMENT)#NOPE shor ??"), std::string::npos) << log;
    VTL_DB_WD folderless;
    // Removed again so that the lines from the calls above are not counted.
    std::remove("errlog.err");
    (void)m_session->SubstituteFunctions(&folderless, "#NOPE");
    EXPECT_EQ(dbtest::LinesWithCode("errlog.err", 4712), 0); // test level 0: no warning
}

} // namespace
