// The record writes: the folder's database object definition turns the record into a statement
// list, which a connection on the folder's entry runs as one unit.
#include "dataobjects/record_buffer.h"

#include "base/crit_sec_guard.h"
#include "base/error_log.h"
#include "database/dml_stmt_item.h"
#include "database/vantrel_connection.h"
#include "dataobjects/dml_stmt_list.h"
#include "dataobjects/first_native_error.h"
#include "dataobjects/vantrel_folder.h"
#include "platform/com/com_error.h"
#include "session/vantrel_user.h"

namespace {

struct WriteKind {
    int logCode;
    const char* unhandledText;
};

WriteKind KindOf(int kind) {
    switch (kind) {
    case CDMLStmtItem::kInsert:
        return {2014, "Unhandled Exception in CRecordBuffer::Insert ()"};
    case CDMLStmtItem::kUpdate:
        return {2015, "Unhandled Exception in Recordbuffer::Update"};
    default:
        return {2016, "Unhandled Exception in CRecordBuffer::Delete"};
    }
}

} // namespace

HRESULT CRecordBuffer::Insert() {
    return WriteRecord(CDMLStmtItem::kInsert);
}

HRESULT CRecordBuffer::Update() {
    return WriteRecord(CDMLStmtItem::kUpdate);
}

HRESULT CRecordBuffer::Delete() {
    return WriteRecord(CDMLStmtItem::kDelete);
}

HRESULT CRecordBuffer::WriteRecord(int kind) {
    CritSecGuard values(&m_valuesLock);
    CVANTRELUser* session = Session();
    // The record's rights are not computed yet: only kernel-rights mode grants a write.
    if (session == nullptr || !session->HasKernelRights())
        return E_ACCESSDENIED;
    CVantrelFolder* folder = FolderObject();
    if (folder == nullptr)
        return E_FAIL;
    const WriteKind write = KindOf(kind);
    CVantrelConnection connection(session, folder->GetConnectionHandle());
    HRESULT result = E_FAIL;
    try {
        CDMLStmtList list(kind);
        switch (kind) {
        case CDMLStmtItem::kInsert:
            result = folder->GenerateInsert(this, list);
            break;
        case CDMLStmtItem::kUpdate:
            result = folder->GenerateUpdate(this, list);
            break;
        default:
            result = folder->GenerateDelete(this, list);
        }
        if (SUCCEEDED(result))
            result = connection.Reconnect() ? connection.ExecuteStmtList(list) : E_FAIL;
        if (result == S_OK && kind == CDMLStmtItem::kInsert)
            SetStored();
    } catch (long) {
        result = E_FAIL;
        session->ReportErrorInfo(write.logCode);
    } catch (const _com_error& e) {
        session->ReportComError(e, write.logCode);
        // The database's own number, when the error came from the database.
        const LONG native = GetFirstNativeError(connection.GetADOConnection());
        result = native != 0 ? native : E_FAIL;
    } catch (int thrown) {
        // The statement generation of a view throws its error numbers as ints; a delete throws
        // none and takes an int like any other exception.
        if (kind == CDMLStmtItem::kDelete) {
            result = E_FAIL;
            errplog(write.logCode, "%s", write.unhandledText);
        } else {
            if (kind == CDMLStmtItem::kUpdate)
                session->ReportErrorInfo(write.logCode);
            result = thrown;
        }
    } catch (...) {
        result = E_FAIL;
        errplog(write.logCode, "%s", write.unhandledText);
    }
    return connection.MapNativeError(result);
}
