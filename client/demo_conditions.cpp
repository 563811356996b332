/*
 * Stores one document in a new demo database, reads its row back into a record buffer and
 * evaluates a list of conditions against it. The buffer and the session are bound to a
 * working-data context, and this must happen before a field is shown or a condition evaluated,
 * since both work through the context. Each condition that compiles is worked out twice, once from
 * its compiled tree and once from its text, and both results stand on one line. Database errors
 * thrown on the way end the section with a failure message.
 */
#include "client/demo_conditions.h"

#include "base/kernel_rights.h"
#include "client/demo_failures.h"
#include "client/demo_session.h"
#include "client/terminal.h"
#include "database/vantrel_connection.h"
#include "dataobjects/record_buffer.h"
#include "dataobjects/vantrel_folder.h"
#include "platform/ado/recordset.h"
#include "script/expr_compiler.h"
#include "script/expr_error.h"
#include "script/expr_eval.h"
#include "script/vtl_db_wd.h"
#include "session/vantrel_user.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Some conditions ask about the record's fields, others are plain arithmetic. The last one divides
// by zero if PRICE is 10 long, since 1 / (10 - 10) has no value; Evaluate then prints an error
// code and its text in place of a result.
constexpr const char* kConditions[] = {
    "fieldexist(\"PRICE\") && fieldlen(\"TITLE\") >= 40",
    "field(\"RELEASED\") == 3 && fielddec(\"PRICE\") == 2",
    "7 / 2 == 3.5 || nosuch(1)",
    "(6 / 2) * 5 % 4",
    "isEtype(\"QEL.DOC\", \"qel.doc\") && !islocked()",
    "1 / (fieldlen(\"PRICE\") - 10)",
};
constexpr const char* kBroken = "PRICE >> 2";

// Inserts the demo document and reads it back as the folder reads records; null on failure.
CComPtr<IRecordBuffer> DemoDocument(CVANTRELUser& session, CVantrelConnection& handle,
                                    CVantrelFolder* folder) {
    // The guard lives until the function returns, so it spans the insert and the reading back
    // alike.
    const KernelRights rights(session.GetKernelRightsCounter());
    CComPtr<IRecordBuffer> buffer;
    if (FAILED(folder->CreateBuffer(&buffer)))
        return nullptr;
    buffer->SetValue(CComVariant(u"TITLE"), CComVariant(u"Conditions handbook"));
    buffer->SetValue(CComVariant(u"PRICE"), CComVariant(u"24.5"));
    buffer->SetValue(CComVariant(u"RELEASED"), CComVariant(u"20090114"));
    if (buffer->Insert() != 0)
        return nullptr;
    // The key is not among the values set above; it is taken from the buffer once the insert has
    // succeeded. It must be a text before bstrVal is read, because that member is valid only for a
    // variant of type VT_BSTR.
    CComVariant key;
    buffer->GetValue(CComVariant(u"QELKEY"), &key);
    if (FAILED(key.ChangeType(VT_BSTR)))
        return nullptr;
    _RecordsetPtr rows = handle.GetADOConnection()->Execute(
        CComBSTR(std::string_view("SELECT * FROM DEMO_DOCUMENT WHERE QELKEY=" +
                                  CComBSTR(key.bstrVal).ToAnsi())),
        nullptr, adCmdText);
    // made gives access to methods of the class that are called on it directly, while record holds
    // the reference: on the failure return below it gives the buffer up, and on success it hands
    // it to the caller.
    CRecordBuffer* made = nullptr;
    if (rows->GetEOF() || FAILED(CRecordBuffer::CreateInstance(&made)))
        return nullptr;
    CComPtr<IRecordBuffer> record(made);
    if (!made->SetFolderAndInit(folder, rows, true))
        return nullptr;
    made->SetStored();
    return record;
}

void ShowField(VTL_DB_WD& context, const char* name) {
    // The value is the caller's to free, which happens only after the line has been built and
    // printed from it. A field without a value comes as null and is shown as "[]"; free accepts
    // null.
    char* value = context.getFieldValueAt(context.getFieldNo(name));
    // Without the blanks that pad the field's value, as every value the client shows.
    PrintLine(std::string("  ") + name + " = [" +
              std::string(WithoutTrailingBlanks(value != nullptr ? value : "")) + "]");
    std::free(value);
}

// A condition that does not compile gets one line with the error's code and text, and is neither
// evaluated nor given to checkCondition.
void Evaluate(VTL_DB_WD& context, const char* condition) {
    ExprNode* tree = nullptr;
    const int compiled = expr_compile(condition, std::strlen(condition), &tree);
    if (compiled != 0) {
        PrintLine(std::string("  ") + condition + "  ->  syntax error " + std::to_string(compiled) +
                  ": " + expr_errtext(compiled));
        return;
    }
    ExprNode* value = nullptr;
    const int code = expr_eval(&context, tree, &value);
    // Only a code of 0 means that there is a value to show; a value that has no text form appears
    // as "?".
    const std::string shown = code != 0
                                  ? "error " + std::to_string(code) + ": " + expr_errtext(code)
                                  : expr_valtext(value).value_or("?");
    PrintLine(std::string("  ") + condition + "  ->  " + shown + "  (condition check " +
              std::to_string(context.checkCondition(condition)) + ")");
    expr_free(&value);
    expr_free(&tree);
}

} // namespace

void ShowConditions() {
    PrintSection("Conditions");
    const auto demo = ConnectNewDemoDatabase("demo-conditions");
    if (!demo)
        return;
    // These names refer into demo, which is declared outside the try block and so outlives the
    // record and the context that use the session.
    const auto& [session, handle] = *demo;
    try {
        CVantrelFolder* folder = session->GetFolderByName("DEMO_DOCUMENT");
        CComPtr<IRecordBuffer> record =
            folder != nullptr ? DemoDocument(*session, *handle, folder) : nullptr;
        // A missing folder and a failed insert or read-back all arrive here as null and share one
        // message.
        if (record == nullptr) {
            PrintDemoFailure("the demo document cannot be written (see errlog.err)");
            return;
        }
        VTL_DB_WD context;
        context.setCU(session);
        context.setIRecordBuffer(record);
        PrintLine(std::string("record of folder ") + context.getFolderName() + ":");
        for (const char* field : {"TITLE", "PRICE", "RELEASED"})
            ShowField(context, field);
        for (const char* condition : kConditions)
            Evaluate(context, condition);
        Evaluate(context, kBroken);
    } catch (const _com_error& e) {
        PrintDemoFailure("database error: " + e.Description().ToAnsi());
    }
}
