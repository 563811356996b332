// The INSERT statement of a base-table record, with the record's new key.
#include "database/db_obj_def_basetable.h"

#include "base/error_log.h"
#include "base/hresult_check.h"
#include "database/db_trace.h"
#include "database/dml_stmt_item.h"
#include "database/dml_stmt_list.h"
#include "database/password_mask.h"
#include "database/statement_field.h"
#include "database/vantrel_connection.h"
#include "platform/com/code_page.h"
#include "platform/com/com_error.h"
#include "platform/com/com_ptr.h"
#include "platform/com/current_error.h"
#include "platform/com/com_variant.h"

namespace {

// The result of an insert that cannot give its record a key.
constexpr HRESULT kNoKey = MakeHResult(0x8000C354u);

} // namespace

// Uses the key the list already holds, or generates one and stores it there when GetKey answers
// nonzero. Failures on the way to a key are logged and returned as kNoKey, while a failing
// SetValue on the record is thrown through hr, so a caller has to expect both.
HRESULT CDBObjDefBasetable::SetRecordKey(CVantrelConnection& connection, IRecordBuffer* record,
                                         CDMLStmtList& list) {
    HResultCheck hr;
    std::u16string key;
    if (list.GetKey(key) != 0) {
        // Each check needs the one before it: the database can be asked for the key objects only
        // once connected, and a key can be generated only if they exist. The log codes 2089, 2090
        // and 2043 tell which step failed.
        if (!connection.Reconnect()) {
            errplog(2089, "fatal error calling 'qel_generate_qelkey': not able to connect to "
                          "Database !\n");
            return kNoKey;
        }
        if (connection.QELKEYObjectsExist() == 0) {
            errplog(2090, "fatal error: Procedure 'qel_generate_qelkey' and/or Table 'QELKEY' "
                          "does not exist !\n");
            return kNoKey;
        }
        CComBSTR generated;
        if (GetQELKEY(connection, generated) == -1) {
            const std::string reason = platform::com::CurrentErrorDescription();
            errplog(2043, "fatal error: could not generate QELKEY: %s",
                    reason.empty() ? "the database gave no reason" : reason.c_str());
            return kNoKey;
        }
        key.assign(generated.m_str, generated.Length());
        // Stored in the list before the record gets it, so the key stays with the list even if
        // SetValue below throws.
        list.SetKey(key);
    }
    hr = record->SetValue(CComVariant(u"QELKEY"), CComVariant(key.c_str()));
    return S_OK;
}

// Builds the statement and hands it to AppendItem for the list; it is not run here. Refused
// records come back as a failing HRESULT, but failures assigned to hr leave as a thrown long.
HRESULT CDBObjDefBasetable::Insert(IRecordBuffer* record, CDMLStmtList& list) {
    // The last step completed, for the messages of the handlers below, which is why it is declared
    // outside the try block. If get_FieldCount fails, for example, the assignment of 5 is never
    // reached and the message shows local=2.
    int reached = 0;
    try {
        const std::unique_ptr<CVantrelConnection> connection = NewConnection();
        HResultCheck hr;
        CComPtr<IVantrelFolder> folder;
        if (record == nullptr || FAILED(record->get_Folder(&folder)) || folder == nullptr) {
            errplog(2158, "Folder is NULL");
            return E_FAIL;
        }
        reached = 1;
        // Stays negative when the folder has no QELKEY field; the record is then inserted without
        // asking for a key. The result of GetFieldNo is not looked at, so the start value matters.
        LONG keyField = -1;
        folder->GetFieldNo(CComBSTR(u"QELKEY"), &keyField);
        reached = 2;
        if (keyField >= 0) {
            // Must run before the field loop, which reads the values back from the record and so
            // picks up the new key as an ordinary column.
            const HRESULT keyed = SetRecordKey(*connection, record, list);
            if (FAILED(keyed))
                return keyed;
        }
        std::u16string columns;
        std::u16string values;
        std::u16string logValues; // the values as the log shows them
        LONG count = 0;
        hr = record->get_FieldCount(&count);
        reached = 5;
        // Counts the fields written, not those visited, because skipped fields must not leave a
        // comma. With fields A, B and C and an empty A, B is written first without a comma and C
        // second with one, giving B,C.
        int written = 0;
        for (LONG i = 0; i < count; ++i) {
            const database::StatementField field = database::ReadStatementField(record, folder, i);
            // A value the statement cannot hold refuses the record: leaving it out would report
            // a value as stored that is not.
            if (FAILED(field.textResult)) {
                errplog(2044,
                        "Insert into %s refused: the value of the field %s has no text form "
                        "(0x%08X)",
                        m_name.ToAnsi().c_str(), platform::com::WideToAnsi(field.name).c_str(),
                        static_cast<unsigned>(field.textResult));
                return field.textResult;
            }
            // An empty value is left out, so that the database applies the column's default.
            if (field.text.empty())
                continue;
            // The record's own type decides the form of the literal here, whereas Update goes by
            // the folder's type. GUID fields are left out of the statement.
            const database::ValueClass valueClass = database::ClassOfAdoType(field.ownType);
            if (valueClass == database::ValueClass::kGuid)
                continue;
            std::u16string literal;
            const HRESULT rendered =
                database::NewValueLiteral(*connection, field, valueClass, field.ownType, true,
                                          GetTraceFlags(), 2044, literal);
            // A number that does not fit refuses the record; a date that is none is thrown.
            if (rendered == DISP_E_OVERFLOW)
                return rendered;
            hr = rendered;
            if (written++ > 0) {
                columns += u",";
                values += u",";
                logValues += u",";
            }
            // All three texts grow in the same pass, so the position of a literal in the list
            // matches that of its column. The log text alone goes through LogLiteral.
            columns += field.name;
            values += literal;
            logValues += database::LogLiteral(field.name, literal);
        }
        reached = 6;
        // The head is shared by the statement and its log form, which differ in the values alone.
        // For a table T with A=1 and B='x' the head is INSERT INTO T (A,B) VALUES and the list
        // (1,'x') follows it.
        const std::u16string head = u"INSERT INTO " + Name() + u" (" + columns + u")" + u" VALUES ";
        const std::u16string statement = head + u" (" + values + u")";
        reached = 7;
        TraceStatement(statement);
        AppendItem(record, list, statement, CDMLStmtItem::kInsert, head + u" (" + logValues + u")");
        reached = 8;
        return S_OK;
    } catch (long) {
        if ((GetTraceFlags() & kTraceStatements) != 0 && m_name.Length() != 0)
            DBTrace(
                base::FormatTextF("Insert: catching and throwing HRESULT in DBObjBase %s;local=%d",
                                  m_name.ToAnsi().c_str(), reached));
        // The bare throw passes on the original exception, whether or not it was traced.
        throw;
    } catch (const _com_error&) {
        if ((GetTraceFlags() & kTraceStatements) != 0 && m_name.Length() != 0)
            DBTrace(base::FormatTextF(
                "Insert: catching and throwing com_error in DBObjBase %s; local=%d",
                m_name.ToAnsi().c_str(), reached));
        throw;
    } catch (...) {
        // Other exceptions, such as a failed allocation, end here as E_FAIL; Update logs and
        // rethrows them instead.
        errplog(2044, "Unhandled Exeption in CDBObjDefBasetable::Insert,local=%d", reached);
        return E_FAIL;
    }
}
