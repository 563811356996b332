/*
 * Answers key and table questions for a folder on a single base table, where the table's key text
 * already is the folder's, so no key is translated. The name shortened at construction serves both
 * the table comparison and the statement text. Delete checks the numeric key values, lets the
 * folder build the condition, then traces the statement and appends it to the caller's list;
 * executing that list is not done here.
 */
#include "database/db_obj_def_basetable.h"

#include "base/error_log.h"
#include "base/hresult_check.h"
#include "base/text_scan.h"
#include "database/connection_base.h"
#include "database/db_trace.h"
#include "database/dml_stmt_item.h"
#include "database/dml_stmt_list.h"
#include "database/sql_literal.h"
#include "database/vantrel_connection.h"
#include "interfaces/db_folder.h"
#include "interfaces/record_buffer_interface.h"
#include "platform/com/code_page.h"
#include "platform/com/com_error.h"
#include "platform/com/com_ptr.h"

CDBObjDefBasetable::CDBObjDefBasetable(const CComBSTR& name, IDBFolder* folder)
    : CDBObjDef(name, folder) {
    // BaseTableInViewDef compares with this name and Name puts it into statements, so it is
    // shortened before either can run: "srv.db.dbo.orders" becomes "dbo.orders".
    DropServerAndDatabase();
}

int CDBObjDefBasetable::DBDataSyncConvertBasetabKey2FolderKey(std::string baseTable, std::string&) {
    return BaseTableInViewDef(baseTable) ? 1 : 0;
}

BOOL CDBObjDefBasetable::BaseTableInViewDef(const std::string& baseTable) {
    // Both sides must have the same form: with the name "dbo.orders", a question about plain
    // "orders" gives FALSE.
    return baseTable == m_name.ToAnsi() ? TRUE : FALSE;
}

HRESULT CDBObjDefBasetable::GetDBKeyFieldNames(CComBSTR& names) {
    const std::unique_ptr<CVantrelConnection> connection = NewConnection();
    if (!connection->Reconnect())
        return E_FAIL; // the failed connect is in the error log
    return connection->GetDBKeyFieldNames(names, m_name.ToAnsi());
}

int CDBObjDefBasetable::GetTableNames(std::vector<std::string>& names) {
    names.push_back(m_name.ToAnsi());
    // The size includes what the caller already had in the vector: two names before the call give
    // 3.
    return static_cast<int>(names.size());
}

// The early returns leave the list untouched. Exceptions of type long and _com_error reach the
// caller with their own code; anything else is logged and becomes E_FAIL.
HRESULT CDBObjDefBasetable::Delete(IRecordBuffer* record, CDMLStmtList& list) {
    try {
        HResultCheck hr;
        CComPtr<IVantrelFolder> folderInterface;
        IDBFolder* folder = RecordFolder(record, folderInterface);
        if (folder == nullptr)
            return E_FAIL;
        // Numeric key values stand in the condition as they are: only numbers may.
        for (int i = 0; i < folder->GetKeyCount(); ++i) {
            const LONG number = folder->GetKeyFieldNo(i);
            FieldTypeEnum type = vtlEmpty;
            folder->GetFieldType(number, &type);
            if (database::ClassOfAdoType(type) != database::ValueClass::kNumeric)
                continue;
            CComVariant value;
            hr = record->GetValue(CComVariant(number), &value);
            // An empty text passes this test and is left to buildwhere; a text such as "12a" in a
            // numeric key ends the delete before a condition is built from it.
            const std::u16string text = database::FieldValueText(value);
            if (!text.empty() && !database::IsNumberText(text)) {
                errplog(2045, "Delete of %s refused: the numeric key field %ld holds no number",
                        m_name.ToAnsi().c_str(), static_cast<long>(number));
                return E_INVALIDARG;
            }
        }
        CComBSTR where;
        hr = folder->buildwhere(record, &where);
        const std::u16string statement =
            u"DELETE FROM " + Name() + u" WHERE " +
            std::u16string(where.m_str ? where.m_str : u"", where.Length());
        TraceStatement(statement);
        AppendItem(record, list, statement, CDMLStmtItem::kDelete);
        return S_OK;
    } catch (long) {
        throw;
    } catch (const _com_error&) {
        throw;
    } catch (...) {
        errplog(2045, "Unhandled Exeption in CRecordBuffer::Delete");
        return E_FAIL;
    }
}

// The caller's smart pointer keeps the folder interface referenced while the plain pointer is in
// use, so it must live as long as that pointer.
IDBFolder* CDBObjDefBasetable::RecordFolder(IRecordBuffer* record,
                                            CComPtr<IVantrelFolder>& folderInterface) {
    if (record != nullptr)
        record->get_Folder(&folderInterface);
    return DBFolderOf(folderInterface);
}

std::u16string CDBObjDefBasetable::Name() const {
    return std::u16string(m_name.m_str ? m_name.m_str : u"", m_name.Length());
}

void CDBObjDefBasetable::TraceStatement(const std::u16string& statement) const {
    if ((GetTraceFlags() & kTraceStatements) != 0)
        DBTrace(platform::com::WideToAnsi(statement));
}

int CDBObjDefBasetable::ConvertKey(const std::string&, const std::string& baseKey,
                                   std::string& folderKey) {
    folderKey = baseKey;
    return 0;
}

// The record is used without a null test; Delete has already obtained a folder from it by then.
void CDBObjDefBasetable::AppendItem(IRecordBuffer* record, CDMLStmtList& list,
                                    const std::u16string& statement, int kind,
                                    const std::u16string& logText) const {
    HResultCheck hr;
    CComBSTR keyWhere;
    hr = record->get_KeyWhere(&keyWhere);
    list.Append(CDMLStmtItem(
        Name(), std::u16string(keyWhere.m_str ? keyWhere.m_str : u"", keyWhere.Length()), statement,
        kind, logText));
}

CComBSTR CDBObjDefBasetable::ReplaceSingleQuotes(BSTR text) {
    return CConnectionBase::ReplaceSingleQuotes(text);
}
