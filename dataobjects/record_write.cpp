// The record writes: after the record's rights allow the write, the folder's database object
// definition turns the record into a statement list, which a connection on the folder's entry
// runs as one unit; then the data-change notifications the run queued, the event log, the
// folder's record cache and the mapping of the database's error number into the system's.
#include "dataobjects/record_buffer.h"

#include "base/crit_sec_guard.h"
#include "base/error_log.h"
#include "base/kernel_rights.h"
#include "database/db_trace.h"
#include "database/dml_stmt_item.h"
#include "database/dml_stmt_list.h"
#include "database/vantrel_connection.h"
#include "dataobjects/first_native_error.h"
#include "dataobjects/vantrel_folder.h"
#include "interfaces/session.h"
#include "platform/ado/errors.h"
#include "platform/ado/recordset.h"
#include "platform/com/code_page.h"
#include "platform/com/com_error.h"
#include "script/qelenv.h"
#include "script/vtl_db_wd.h"
#include "types/object_rights.h"

#include <optional>
#include <string>

namespace {

constexpr std::uint32_t kWrite = 0x02;
constexpr std::uint32_t kDelete = 0x04;
constexpr std::uint32_t kCreate = 0x08;
// The bit of _DB_TRACE_ that traces the statements.
constexpr int kTraceStatements = 0x1;

bool IsBlank(const std::string& text) {
    return text.find_first_not_of(" \t") == std::string::npos;
}

// Sets a default of a new record in its field; when the record cannot take it (its folder has no
// such field), the list carries it to the base-table row instead.
void SetDefault(CRecordBuffer& record, CDMLStmtList& list, const char16_t* field,
                CDMLStmtList::DefaultField slot, const CComVariant& value) {
    if (FAILED(record.SetValue(CComVariant(field), value)))
        list.GetDefault(slot) = value;
}

// A default name of the entity type expanded by the record's substitution.
CComVariant Expanded(CRecordBuffer& record, const std::string& text) {
    CComBSTR in{std::string_view(text)};
    CComBSTR out;
    record.Substitute(in, &out);
    return CComVariant(out.m_str != nullptr ? out.m_str : u"");
}

// The defaults of a new record of its entity type, and the session's location as its origin.
// The caller holds a KernelRights guard: these are the server's own values, not the user's.
void SetNewRecordDefaults(CRecordBuffer& record, ISession& session, CDMLStmtList& list) {
    if (const CObjectRights* type = record.GetEntityTypeRights()) {
        if (!IsBlank(type->GetDefaultGroup()))
            SetDefault(record, list, u"OWNER_GROUP", CDMLStmtList::kOwnerGroup,
                       Expanded(record, type->GetDefaultGroup()));
        if (!IsBlank(type->GetDefaultWorldGroup()))
            SetDefault(record, list, u"WORLD_GROUP", CDMLStmtList::kWorldGroup,
                       Expanded(record, type->GetDefaultWorldGroup()));
        if (!IsBlank(type->GetDefaultOwner()))
            SetDefault(record, list, u"OWNER", CDMLStmtList::kOwner,
                       Expanded(record, type->GetDefaultOwner()));
        if (type->GetDefaultRightBits() != 0)
            SetDefault(record, list, u"RIGHTS", CDMLStmtList::kRights,
                       CComVariant(static_cast<LONG>(type->GetDefaultRightBits())));
    }
    const std::optional<std::string> location = session.GetEnvironment().get("LOCATION");
    if (location && !IsBlank(*location))
        SetDefault(record, list, u"FILE_ORIG_AT", CDMLStmtList::kFileOrigAt,
                   CComVariant(CComBSTR(std::string_view(*location)).m_str));
}

// Runs the list on the live connection. A list the database refused without a number of its own
// in the result takes the number of the provider error that refused it, so that the caller learns
// what went wrong (a taken key, a missing value) on either server.
HRESULT RunList(CVantrelConnection& connection, const CDMLStmtList& list) {
    _ConnectionPtr& ado = connection.GetADOConnection();
    if (ado != nullptr)
        ado->GetErrors()->Clear();
    HRESULT result = connection.ExecuteStmtList(list);
    if (result == E_FAIL) {
        if (const LONG native = GetFirstNativeError(ado); native != 0)
            result = native;
    }
    return result;
}

// Reads the inserted row back into the record, so that it holds what the database made of it
// (defaults, the new key as stored). S_OK, or E_FAIL when the fields cannot be rebuilt; a record
// whose row cannot be found keeps its fields.
HRESULT ReReadInserted(CRecordBuffer& record, CVantrelFolder& folder,
                       CVantrelConnection& connection, int& local) {
    HRESULT result = S_OK;
    local = 16;
    CComBSTR view;
    folder.GetViewNameBstr(view);
    CComBSTR where;
    if (FAILED(folder.buildwhere(&record, &where)))
        throw static_cast<long>(E_FAIL);
    local = 17;
    const std::u16string text =
        u"SELECT * FROM " + std::u16string(view.m_str ? view.m_str : u"", view.Length()) +
        u" WHERE " + std::u16string(where.m_str ? where.m_str : u"", where.Length());
    const CComBSTR query(static_cast<UINT>(text.size()), text.c_str());
    if ((folder.GetTraceFlags() & kTraceStatements) != 0)
        DBTraceBstr(query);
    local = 18;
    _RecordsetPtr rows = connection.GetADOConnection()->Execute(query, nullptr, adCmdText);
    local = 19;
    if (rows->GetBOF() && rows->GetEOF()) {
        rows->Close();
        local = 20;
        return S_OK;
    }
    local = 21;
    CComPtr<IVantrelFolder> face;
    record.get_Folder(&face);
    if (!record.SetFolderAndInit(face, rows, true)) {
        local = 23;
        result = E_FAIL;
    }
    if (rows->GetState() == adStateOpen)
        rows->Close();
    return result;
}

// Writes the write's log event, unless the session is writing a log row itself (the write is
// that row's own). The context holds the record when one is given.
void WriteEvent(ISession& session, int eventId, IRecordBuffer* record, const CDMLStmtList& list) {
    if (session.IsWritingLog())
        return;
    const std::string text = platform::com::WideToAnsi(list.GetText());
    VTL_DB_WD context;
    context.setCU(&session);
    if (record != nullptr)
        context.setIRecordBuffer(record);
    session.WriteLog(record != nullptr ? &context : nullptr, eventId, text.c_str());
}

// Drops the record id from the folder's record cache; -1, or a failure, clears the whole cache.
void DropFromCache(CVantrelFolder& folder, LONG recId) {
    if (FAILED(folder.InvalidateCacheAtRecId(nullptr, recId)))
        folder.InvalidateCacheAtRecId(nullptr, -1);
}

// Whether a key field of the record was set since it was read: its cached copy then sits under
// the id of the old key, which the record no longer names.
bool KeyFieldChanged(CVantrelFolder& folder, CRecordBuffer& record) {
    for (int i = 0; i < folder.GetKeyCount(); ++i) {
        short modified = 0;
        const int fieldNo = folder.GetKeyFieldNo(i);
        if (fieldNo >= 0 &&
            SUCCEEDED(
                record.get_ModifiedFlag(CComVariant(static_cast<LONG>(fieldNo)), &modified)) &&
            modified != 0)
            return true;
    }
    return false;
}

// The record's entity type as an 8-bit text; empty when it cannot be read.
std::string EntityTypeOf(CRecordBuffer& record) {
    CComBSTR type;
    if (FAILED(record.get_EntityType(&type)))
        return "";
    return type.ToAnsi();
}

void TraceCaught(CVantrelFolder& folder, const char* what, int local) {
    if ((folder.GetTraceFlags() & kTraceStatements) != 0)
        DBTrace(
            base::FormatTextF("Insert: catching and throwing %s in RecBuf; local=%d", what, local));
}

} // namespace

HRESULT CRecordBuffer::Insert() {
    CritSecGuard values(&m_valuesLock);
    if ((GetRights() & kCreate) == 0)
        return E_ACCESSDENIED;
    CVantrelFolder* folder = FolderObject();
    ISession* session = folder ? folder->GetUser() : nullptr;
    if (session == nullptr)
        return E_FAIL;
    CDMLStmtList list(CDMLStmtItem::kInsert);
    {
        const KernelRights guard(session->GetKernelRightsCounter());
        SetNewRecordDefaults(*this, *session, list);
    }
    // The progress of the insert, for the failure messages.
    int local = 2;
    HRESULT result = E_FAIL;
    CVantrelConnection connection(session, folder->GetConnectionHandle());
    // The connection queues the notifications of this write's statements alone.
    session->ClearDeferredDBDataSync();
    local = 5;
    try {
        result = folder->GenerateInsert(this, list);
        if (FAILED(result))
            return connection.MapNativeError(result);
        result = connection.Reconnect() ? RunList(connection, list) : E_FAIL;
        if (result != S_OK)
            return connection.MapNativeError(result);
        SetStored();
        session->FlushDeferredDBDataSync(EntityTypeOf(*this));
        result = ReReadInserted(*this, *folder, connection, local);
        WriteEvent(*session, LogEvent::kDbInsert, this, list);
        local = 24;
        folder->InvalidateCacheAtRecId(nullptr, -1);
        return connection.MapNativeError(result);
    } catch (long) {
        TraceCaught(*folder, "HRESULT", local);
        session->ReportErrorInfo(2014);
        result = E_FAIL;
    } catch (const _com_error& e) {
        TraceCaught(*folder, "com_error", local);
        session->ReportComError(e, 2014);
        const LONG native = GetFirstNativeError(connection.GetADOConnection());
        result = native != 0 ? native : E_FAIL;
    } catch (int thrown) {
        result = thrown;
    } catch (...) {
        errplog(2014, "Unhandled Exception in CRecordBuffer::Insert (); local=%d", local);
        result = E_FAIL;
    }
    {
        // The key the statements gave the record was never written. Cleared as the server's own
        // step: once set, the key would need W, and a user with C alone would keep it.
        const KernelRights guard(session->GetKernelRightsCounter());
        SetValue(CComVariant(u"QELKEY"), CComVariant(u""));
    }
    folder->InvalidateCacheAtRecId(nullptr, -1);
    return connection.MapNativeError(result);
}

HRESULT CRecordBuffer::Update() {
    CritSecGuard values(&m_valuesLock);
    if ((GetRights() & kWrite) == 0)
        return E_ACCESSDENIED;
    HRESULT result = E_FAIL;
    LONG recId = 0;
    get_RecID(&recId);
    CVantrelFolder* folder = FolderObject();
    ISession* session = folder ? folder->GetUser() : nullptr;
    if (session == nullptr)
        return E_FAIL;
    // Read before the statements take the changes over as the values read.
    const LONG cached = KeyFieldChanged(*folder, *this) ? -1 : recId;
    CVantrelConnection connection(session, folder->GetConnectionHandle());
    session->ClearDeferredDBDataSync();
    try {
        CDMLStmtList list(CDMLStmtItem::kUpdate);
        result = folder->GenerateUpdate(this, list);
        if (FAILED(result))
            return connection.MapNativeError(result);
        result = connection.Reconnect() ? RunList(connection, list) : E_FAIL;
        if (result != S_OK)
            return connection.MapNativeError(result);
        session->FlushDeferredDBDataSync(EntityTypeOf(*this));
        WriteEvent(*session, LogEvent::kDbUpdate, nullptr, list);
        DropFromCache(*folder, cached);
        return connection.MapNativeError(S_OK);
    } catch (long) {
        session->ReportErrorInfo(2015);
        result = E_FAIL;
    } catch (const _com_error& e) {
        session->ReportComError(e, 2015);
        const LONG native = GetFirstNativeError(connection.GetADOConnection());
        result = native != 0 ? native : E_FAIL;
    } catch (int thrown) {
        session->ReportErrorInfo(2015);
        result = thrown;
    } catch (...) {
        errplog(2015, "Unhandled Exception in Recordbuffer::Update");
        result = E_FAIL;
    }
    if (cached != 0)
        DropFromCache(*folder, cached);
    return connection.MapNativeError(result);
}

HRESULT CRecordBuffer::Delete() {
    CritSecGuard values(&m_valuesLock);
    if ((GetRights() & kDelete) == 0)
        return E_ACCESSDENIED;
    if (IsNew())
        return S_OK;
    CVantrelFolder* folder = FolderObject();
    ISession* session = folder ? folder->GetUser() : nullptr;
    if (session == nullptr || !folder->CheckConnection())
        return E_FAIL;
    HRESULT result = E_FAIL;
    CVantrelConnection connection(session, folder->GetConnectionHandle());
    LONG recId = 0;
    get_RecID(&recId);
    const LONG cached = KeyFieldChanged(*folder, *this) ? -1 : recId;
    session->ClearDeferredDBDataSync();
    // Read before the row goes: the notifications of the delete carry it.
    const std::string entityType = EntityTypeOf(*this);
    try {
        CDMLStmtList list(CDMLStmtItem::kDelete);
        result = folder->GenerateDelete(this, list);
        if (FAILED(result))
            return connection.MapNativeError(result);
        result = connection.Reconnect() ? RunList(connection, list) : E_FAIL;
        if (result != S_OK)
            return connection.MapNativeError(result);
        session->FlushDeferredDBDataSync(entityType);
        WriteEvent(*session, LogEvent::kDbDelete, this, list);
        DropFromCache(*folder, cached);
        return connection.MapNativeError(S_OK);
    } catch (long) {
        session->ReportErrorInfo(2016);
        result = E_FAIL;
    } catch (const _com_error& e) {
        session->ReportComError(e, 2016);
        const LONG native = GetFirstNativeError(connection.GetADOConnection());
        result = native != 0 ? native : E_FAIL;
    } catch (...) {
        // The statement generation of a delete throws no numbers: an int is unexpected here.
        errplog(2016, "Unhandled Exception in CRecordBuffer::Delete");
        result = E_FAIL;
    }
    if (cached != 0)
        DropFromCache(*folder, cached);
    return connection.MapNativeError(result);
}
