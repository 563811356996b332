// The record writes: after the record's rights allow the write, the folder's database object
// definition turns the record into a statement list, which a connection on the folder's entry
// runs as one unit; then the data-change notifications the run queued, the event log, the
// folder's record cache and the mapping of the database's error number into the system's.
// After a successful write the record holds what the database holds: its values are its original
// values, and a password of the user table is its cipher text.
#include "dataobjects/record_buffer.h"

#include "base/crit_sec_guard.h"
#include "base/error_log.h"
#include "base/kernel_rights.h"
#include "database/db_trace.h"
#include "database/dml_stmt_item.h"
#include "database/dml_stmt_list.h"
#include "database/operation_unit.h"
#include "database/password_form.h"
#include "database/vantrel_connection.h"
#include "dataobjects/first_native_error.h"
#include "dataobjects/vantrel_folder.h"
#include "interfaces/session.h"
#include "platform/ado/errors.h"
#include "platform/ado/recordset.h"
#include "platform/com/code_page.h"
#include "platform/com/com_error.h"
#include "platform/com/error_info.h"
#include "script/qelenv.h"
#include "script/vtl_db_wd.h"
#include "types/object_rights.h"

#include <optional>
#include <string>
#include <vector>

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
    if (result != S_OK)
        KeepFirstErrorAsCurrent(ado, result);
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

// What the event log answers for a row it did not write on purpose (the event or the logging
// off): anything below is a row the database refused.
constexpr int kLogNotWritten = -1;

// Writes the write's log event, unless the session is writing a log row itself (the write is
// that row's own) or the folder is an import's staging folder (its rows are the import's work,
// not elements; the import logs what arrives). The context holds the record when one is given.
// False when the database refused the row (the reason is in the error log): the write and its
// log row are one, so the caller takes the write back.
bool WriteEvent(ISession& session, const CVantrelFolder& folder, int eventId, IRecordBuffer* record,
                const CDMLStmtList& list) {
    if (session.IsWritingLog() || folder.IsStagingFolder())
        return true;
    const std::string text = platform::com::WideToAnsi(list.GetText());
    VTL_DB_WD context;
    context.setCU(&session);
    if (record != nullptr)
        context.setIRecordBuffer(record);
    return session.WriteLog(record != nullptr ? &context : nullptr, eventId, text.c_str()) >=
           kLogNotWritten;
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

// The user table keeps its passwords as cipher texts only: a password written through a record is
// enciphered before the statements are made, so that the login never takes a text written through
// the system for a plain password of its own to migrate (a cipher text copied from another row is
// too long to be a password and is refused). When the write fails the record gets the text given
// back, so that a second try enciphers that text and not its cipher text.
class StoredPassword {
public:
    StoredPassword() = default;
    StoredPassword(const StoredPassword&) = delete;
    StoredPassword& operator=(const StoredPassword&) = delete;
    ~StoredPassword() {
        if (m_field != nullptr)
            m_field->put_value(m_given);
    }

    // Enciphers the record's PASSWORD when its folder writes the user table and the write will
    // store it: a new record's non-empty value, a stored record's changed one. S_OK, also when
    // there is nothing to encipher; E_INVALIDARG for a password without a stored form, logged
    // with the code and told to the user, the record unchanged.
    HRESULT Encipher(CRecordBuffer& record, CVantrelFolder& folder, ISession& session,
                     bool newRecord, int logCode) {
        static const CComVariant kItem(u"PASSWORD");
        IWydField* field = record.FindFieldByItem(kItem);
        if (field == nullptr || !WritesUserTable(folder))
            return S_OK;
        short modified = 0;
        record.get_ModifiedFlag(kItem, &modified);
        CComVariant given;
        CComVariant original;
        field->get_value(&given);
        field->get_OriginalValue(&original);
        const std::u16string text = Text(given);
        if (text.empty() || (!newRecord && (modified == 0 || text == Text(original))))
            return S_OK;
        std::string cipher;
        const database::PasswordForm form = database::StoredPasswordForm(text, cipher);
        if (form != database::PasswordForm::kStored) {
            const char* rule = database::PasswordRule(form);
            CComBSTR view;
            folder.GetViewNameBstr(view);
            errplog(logCode, "The password of a record of %s is refused: %s.",
                    view.ToAnsi().c_str(), rule);
            session.ErrorMessageF("The password is refused: %s. The record was not written.", rule);
            return E_INVALIDARG;
        }
        if (FAILED(field->put_value(CComVariant(CComBSTR(std::string_view(cipher)).m_str))))
            return E_INVALIDARG;
        m_given = given;
        m_field = field;
        return S_OK;
    }
    // The write is done: the record keeps the cipher text, as the database does.
    void Keep() { m_field = nullptr; }

private:
    // Whether the folder's writes reach the user table (itself, or a view over it).
    static bool WritesUserTable(CVantrelFolder& folder) {
        std::vector<std::string> tables;
        folder.GetTableNames(tables);
        for (const std::string& table : tables)
            if (database::IsUserTable(table))
                return true;
        return false;
    }
    // A value as the statements take it: its text, empty for null and for no text form.
    static std::u16string Text(const CComVariant& value) {
        CComVariant text;
        if (value.vt == VT_NULL || value.vt == VT_EMPTY ||
            FAILED(text.ChangeType(VT_BSTR, &value)) || text.bstrVal == nullptr)
            return u"";
        return std::u16string(text.bstrVal, SysStringLen(text.bstrVal));
    }

    IWydField* m_field = nullptr; // the record's PASSWORD while it holds the cipher text
    CComVariant m_given;
};

// Reports a write's database error with the code and leaves its description the thread's current
// error, for the caller to tell: the write's first native error, or E_FAIL.
HRESULT ReportWriteError(ISession& session, CVantrelConnection& connection, const _com_error& error,
                         int code) {
    session.ReportComError(error, code);
    const CComBSTR description = error.Description();
    if (description.Length() > 0)
        SetErrorInfo(0, platform::com::ErrorInfoOf(
                            std::u16string_view(description.m_str, description.Length())));
    const LONG native = GetFirstNativeError(connection.GetADOConnection());
    return native != 0 ? native : E_FAIL;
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
    StoredPassword password;
    if (const HRESULT refused = password.Encipher(*this, *folder, *session, true, 2014);
        FAILED(refused))
        return refused;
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
        // The row and its log row are written together or not at all.
        COperationUnit unit(session, folder->GetConnectionHandle(), 2014);
        result = unit.IsOpen() && connection.Reconnect() ? RunList(connection, list) : E_FAIL;
        if (result != S_OK)
            return connection.MapNativeError(result);
        // Flushed before the log row's own write starts a queue of its own.
        session->FlushDeferredDBDataSync(EntityTypeOf(*this));
        // The log row takes the record's key and type as the statements gave them. A row the
        // database refused, or a commit that failed, leaves no record (the reason is in the error
        // log): the record is new again, without the key it was never stored under.
        local = 15;
        if (WriteEvent(*session, *folder, LogEvent::kDbInsert, this, list) && unit.Commit()) {
            SetStored();
            password.Keep();
            result = ReReadInserted(*this, *folder, connection, local);
            // A row read back left its fields unmodified already; one that was not found leaves
            // the values written.
            if (result == S_OK)
                KeepValuesAsOriginal();
            local = 24;
            folder->InvalidateCacheAtRecId(nullptr, -1);
            return connection.MapNativeError(result);
        }
        result = E_FAIL;
    } catch (long) {
        TraceCaught(*folder, "HRESULT", local);
        session->ReportErrorInfo(2014);
        result = E_FAIL;
    } catch (const _com_error& e) {
        TraceCaught(*folder, "com_error", local);
        result = ReportWriteError(*session, connection, e, 2014);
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
    StoredPassword password;
    if (const HRESULT refused = password.Encipher(*this, *folder, *session, false, 2015);
        FAILED(refused))
        return refused;
    CVantrelConnection connection(session, folder->GetConnectionHandle());
    session->ClearDeferredDBDataSync();
    try {
        CDMLStmtList list(CDMLStmtItem::kUpdate);
        result = folder->GenerateUpdate(this, list);
        if (FAILED(result))
            return connection.MapNativeError(result);
        // A record whose values are those read has nothing to write, and no write to log.
        if (list.GetCount() == 0)
            return S_OK;
        // The row and its log row are written together or not at all.
        COperationUnit unit(session, folder->GetConnectionHandle(), 2015);
        result = unit.IsOpen() && connection.Reconnect() ? RunList(connection, list) : E_FAIL;
        if (result != S_OK)
            return connection.MapNativeError(result);
        // Flushed before the log row's own write starts a queue of its own.
        session->FlushDeferredDBDataSync(EntityTypeOf(*this));
        if (!WriteEvent(*session, *folder, LogEvent::kDbUpdate, nullptr, list) || !unit.Commit())
            return connection.MapNativeError(E_FAIL);
        // The values written are what the next write of this record finds in the database.
        password.Keep();
        KeepValuesAsOriginal();
        DropFromCache(*folder, cached);
        return connection.MapNativeError(S_OK);
    } catch (long) {
        session->ReportErrorInfo(2015);
        result = E_FAIL;
    } catch (const _com_error& e) {
        result = ReportWriteError(*session, connection, e, 2015);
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
        // The row goes with its log row or not at all.
        COperationUnit unit(session, folder->GetConnectionHandle(), 2016);
        result = unit.IsOpen() && connection.Reconnect() ? RunList(connection, list) : E_FAIL;
        if (result != S_OK)
            return connection.MapNativeError(result);
        session->FlushDeferredDBDataSync(entityType);
        if (!WriteEvent(*session, *folder, LogEvent::kDbDelete, this, list) || !unit.Commit())
            return connection.MapNativeError(E_FAIL);
        DropFromCache(*folder, cached);
        return connection.MapNativeError(S_OK);
    } catch (long) {
        session->ReportErrorInfo(2016);
        result = E_FAIL;
    } catch (const _com_error& e) {
        result = ReportWriteError(*session, connection, e, 2016);
    } catch (...) {
        // The statement generation of a delete throws no numbers: an int is unexpected here.
        errplog(2016, "Unhandled Exception in CRecordBuffer::Delete");
        result = E_FAIL;
    }
    if (cached != 0)
        DropFromCache(*folder, cached);
    return connection.MapNativeError(result);
}
