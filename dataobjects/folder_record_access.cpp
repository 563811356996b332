// The folder's record reads: by record id through the record cache and the prepared select by
// key (or the literal select), by key values through the key condition, and the cache's
// invalidation.
#include "dataobjects/vantrel_folder.h"

#include "base/error_log.h"
#include "base/hresult_check.h"
#include "base/recid_atom_list.h"
#include "database/ado_command.h"
#include "database/db_trace.h"
#include "database/vantrel_connection.h"
#include "dataobjects/ado_type_class.h"
#include "dataobjects/folder_record_cache.h"
#include "dataobjects/rec_id_key_helper.h"
#include "interfaces/session.h"
#include "platform/ado/ado_error.h"
#include "platform/com/code_page.h"
#include "platform/com/com_error.h"

#include <charconv>
#include <string>

namespace {

// The command timeout of the folder's own short-lived connections.
constexpr int kRecordCommandTimeout = 30;
// Database trace bit of the failed record reads.
constexpr int kTraceReadErrors = 0x800;

// The text between single quotes, each single quote in it doubled.
std::u16string QuotedWide(const std::string& ansi) {
    // Doubling the quote keeps it inside the SQL literal instead of ending it: O'Brien becomes
    // 'O''Brien'. An empty text gives ''.
    std::u16string quoted = u"'";
    for (const char16_t c : platform::com::AnsiToWide(ansi)) {
        quoted += c;
        if (c == u'\'')
            quoted += u'\'';
    }
    return quoted + u"'";
}

// The number in fixed notation with scale decimals, whatever the thread's locale.
std::u16string FixedNumber(double value, int scale) {
    // The largest double has 309 digits before the point, so with sign and point 89 decimals still
    // fit. 12.5 with scale 2 gives 12.50.
    char digits[400];
    const auto written =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, scale);
    // A conversion that does not fit leaves both ends of the range equal, so the text is empty
    // rather than cut short.
    const std::string text(digits, written.ec == std::errc() ? written.ptr : digits);
    return std::u16string(text.begin(), text.end());
}

// Closes the recordset only when it is open, and through raw_Close, which returns its failure
// instead of throwing it. The catch handlers below rely on this: cleaning up there must not raise
// a second exception.
void ClosePassively(_Recordset* recordset) {
    LONG state = adStateClosed;
    if (recordset != nullptr && SUCCEEDED(recordset->get_State(&state)) && state == adStateOpen)
        recordset->raw_Close();
}

// The failure a read that threw answers: the database's own, or E_FAIL where it gave none (a
// read that failed is never a read that found no record).
HRESULT ReadError(const _com_error& e) {
    // A _com_error may carry a success code; passing that on would tell the caller that a buffer
    // was delivered.
    return FAILED(e.Error()) ? e.Error() : E_FAIL;
}

// True when the recordset has no current row.
bool NoRow(_Recordset* recordset) {
    // The state is asked first because EOF and BOF raise an error on a closed recordset. Both
    // being true at once is how ADO marks an empty result.
    return recordset == nullptr || recordset->GetState() != adStateOpen ||
           (recordset->GetEOF() && recordset->GetBOF());
}

} // namespace

// Builds the parameterized select that GetRecordAtRecId fills and runs for each uncached record.
// For key fields A and B of view V the text is SELECT * FROM V WHERE A=? AND B=?. On failure
// m_selectByKey stays null, and the reads then take the literal select.
HRESULT CVantrelFolder::PrepareADOCommand() {
    const std::string view = m_viewName.ToAnsi();
    CVantrelConnection connection(m_session, view.c_str(), kRecordCommandTimeout);
    HRESULT result = E_FAIL;
    try {
        // The old command goes first, so a failure further down cannot leave a select that no
        // longer matches the key fields.
        m_selectByKey.Release();
        for (_ParameterPtr& parameter : m_keyParameters)
            parameter.Release();
        const int keyCount = GetKeyCount();
        if (keyCount > kKeptKeyNumbers) {
            // The command has room for ten key parameters; longer keys read by literal values.
            m_directSelect = true;
            // No command was made, yet this is a success: eleven or more key fields are served by
            // get_RecordAtRecIdSelectDirect.
            result = S_OK;
        } else {
            if (!connection.Reconnect())
                _com_issue_error(E_FAIL); // the failed connect is in the error log
            _CommandPtr command;
            platform::ado::Check(database::CreateCommandOn(connection.GetADOConnection(), command));
            command->PutPrepared(VARIANT_TRUE);
            std::u16string text =
                u"SELECT * FROM " +
                std::u16string(m_viewName.m_str ? m_viewName.m_str : u"", m_viewName.Length()) +
                u" WHERE ";
            for (int i = 0; i < keyCount; ++i) {
                const std::u16string& name = m_keyFieldNames[static_cast<size_t>(i)];
                if (i > 0)
                    text += u" AND ";
                // The question marks are bound by position, so text, parameter list and
                // m_keyParameters must all follow the same key order.
                text += name + u"=?";
                const LONG number = GetKeyFieldNo(i);
                FieldTypeEnum type = vtlEmpty;
                LONG length = 0, scale = 0;
                GetFieldType(number, &type);
                GetFieldLen(number, &length);
                GetFieldDec(number, &scale);
                // The parameter is created without a value; GetRecordAtRecId puts one in before
                // each execution.
                _ParameterPtr parameter = command->CreateParameter(
                    CComBSTR(name.c_str()), type, adParamInput, length, CComVariant());
                // ADO needs precision and scale for numeric parameters, as the size alone does not
                // describe them. Length 10 with scale 2 admits values up to 99999999.99.
                if (is_ado_numeric(type)) {
                    parameter->PutPrecision(static_cast<BYTE>(length));
                    parameter->PutNumericScale(static_cast<BYTE>(scale));
                }
                command->GetParameters()->Append(parameter);
                m_keyParameters[i] = parameter;
            }
            command->PutCommandText(CComBSTR(text.c_str()));
            // Set last, once every parameter is in place, because a non-null m_selectByKey is what
            // tells GetRecordAtRecId that the command can be used.
            m_selectByKey = command;
            result = S_OK;
        }
    } catch (const _com_error& e) {
        if (m_session)
            m_session->ReportComError(e, 4000);
    } catch (...) {
        errplog(4000, "Unhandled Exception in CVantrelSelection::PrepareADOCommand() Folder %s",
                m_name.ToAnsi().c_str());
    }
    // Reached after success and after either handler. The command outlives this connection, which
    // is why each read gives it a new one.
    connection.Close();
    return result;
}

// Answers true when the id has no key, the reverse of a validity test, so callers leave on true.
// The message is written only with trace flags above 1, but the answer does not depend on them.
bool CVantrelFolder::ReportInvalidRecId(LONG RecID) {
    BSTR blob = nullptr;
    if (recid_getkey(static_cast<ULONG>(RecID), &blob) == 0 && blob != nullptr)
        return false;
    if (GetTraceFlags() > 1)
        errplog(2030, "Ung\xfcltige RecID in CVantrelFolder::get_RecordAtRecId: Id ist %lu",
                static_cast<unsigned long>(static_cast<ULONG>(RecID)));
    return true;
}

// Shared last step of both reads by record id: fills a new buffer from the recordset's current
// row, caches it under the id and hands it out. The caller must have checked that there is a row,
// and closes the recordset itself.
HRESULT CVantrelFolder::CacheRecordFromRow(LONG RecID, _Recordset* recordset,
                                           IRecordBuffer** ppBuffer) {
    CRecordBuffer* created = nullptr;
    if (FAILED(CRecordBuffer::CreateInstance(&created)))
        return E_FAIL;
    const CComPtr<CRecordBuffer> record(created);
    if (!record->SetFolderAndInit(this, recordset, true))
        return E_FAIL;
    // Marked as stored before it enters the cache, so that whoever finds it there gets it in its
    // final state.
    record->SetStored();
    IRecordBuffer* face = record;
    if (m_recordCache)
        m_recordCache->Store(RecID, face);
    // This reference belongs to the caller; the one held by the local smart pointer ends with the
    // method.
    face->AddRef();
    *ppBuffer = face;
    return S_OK;
}

// Looks in the cache, then decodes the id into its key values and runs the prepared select with
// them. Without a usable command the whole request goes to get_RecordAtRecIdSelectDirect. On
// failure *ppBuffer stays null.
HRESULT CVantrelFolder::GetRecordAtRecId(LONG RecID, IRecordBuffer** ppBuffer) {
    if (ppBuffer == nullptr)
        return E_POINTER;
    *ppBuffer = nullptr;
    // The key parameters are shared by all reads of the folder, so setting their values and
    // executing must not interleave with another thread. The mutex is recursive because the direct
    // read locks it again.
    const std::lock_guard<std::recursive_mutex> lock(m_recordLock);
    // ReleaseResources drops the cache under this same lock; a folder released that way answers
    // E_FAIL here.
    if (m_recordCache == nullptr)
        return E_FAIL;
    if (m_directSelect || m_selectByKey == nullptr)
        return get_RecordAtRecIdSelectDirect(RecID, ppBuffer);
    // Detach passes the reference that Find returned on to the caller, so no further AddRef is
    // needed.
    if (CComPtr<IRecordBuffer> cached = m_recordCache->Find(RecID)) {
        *ppBuffer = cached.Detach();
        return S_OK;
    }
    if (ReportInvalidRecId(RecID))
        return E_FAIL;
    // Declared outside the try block so that the handlers can still close it.
    _RecordsetPtr recordset;
    try {
        BSTR blob = nullptr;
        recid_getkey(static_cast<ULONG>(RecID), &blob);
        RecIdKeyHelper reader;
        reader.AttachBlob(blob);
        for (int i = 0; i < GetKeyCount(); ++i) {
            // The key values are read in key field order. A null from NextString means the next
            // value is a number, which NextDouble then takes; skipping a value would shift all
            // that follow.
            const char* text = reader.NextString();
            m_keyParameters[i]->PutValue(text != nullptr ? CComVariant(std::string_view(text))
                                                         : CComVariant(reader.NextDouble()));
        }
        CVantrelConnection connection(m_session, m_connectionHandle, kRecordCommandTimeout);
        if (!connection.Reconnect())
            return E_FAIL; // the failed connect is in the error log
        // The prepared command is bound to this read's own connection, since the one it was built
        // on has been closed.
        m_selectByKey->PutRefActiveConnection(connection.GetADOConnection());
        recordset = m_selectByKey->Execute(nullptr, nullptr, adCmdText);
        // A record that is not found is not cached, so the next request for the id asks the
        // database again.
        if (NoRow(recordset)) {
            ClosePassively(recordset);
            return E_FAIL;
        }
        const HRESULT result = CacheRecordFromRow(RecID, recordset, ppBuffer);
        ClosePassively(recordset);
        return result;
    } catch (const _com_error& e) {
        ClosePassively(recordset);
        if (e.Error() == DB_E_CANTCONVERTVALUE) {
            // The key's values do not fit the parameters' types: read by literal values from now
            // on.
            m_directSelect = true;
            // Nothing was delivered yet, so the direct read can start over with the same
            // arguments. As the flag stays set, later reads skip the failing attempt.
            return get_RecordAtRecIdSelectDirect(RecID, ppBuffer);
        }
        if (m_session)
            m_session->ReportComError(e, 2059);
        if (GetTraceFlags() & kTraceReadErrors)
            DBTrace("Error: tried to get Recordbuffer from with RECID=" + std::to_string(RecID));
        return ReadError(e);
    } catch (...) {
        ClosePassively(recordset);
        if (GetTraceFlags() > 1)
            errplog(2059, "Unhandled Exception in get_RecordAtRecId Folder %s",
                    m_name.ToAnsi().c_str());
    }
    return E_FAIL;
}

// Does the same work as GetRecordAtRecId, but writes the key values into the statement and so
// needs no parameter types. It repeats the argument, lock and cache checks instead of relying on
// its caller.
HRESULT CVantrelFolder::get_RecordAtRecIdSelectDirect(LONG RecID, IRecordBuffer** ppBuffer) {
    if (ppBuffer == nullptr)
        return E_POINTER;
    *ppBuffer = nullptr;
    const std::lock_guard<std::recursive_mutex> lock(m_recordLock);
    if (m_recordCache == nullptr)
        return E_FAIL;
    // GetRecordAtRecId branches here before it has searched the cache, so without this lookup
    // direct reads would go to the database each time.
    if (CComPtr<IRecordBuffer> cached = m_recordCache->Find(RecID)) {
        *ppBuffer = cached.Detach();
        return S_OK;
    }
    if (ReportInvalidRecId(RecID))
        return E_FAIL;
    _RecordsetPtr recordset;
    try {
        BSTR blob = nullptr;
        recid_getkey(static_cast<ULONG>(RecID), &blob);
        RecIdKeyHelper reader;
        reader.AttachBlob(blob);
        std::u16string text =
            u"SELECT * FROM " +
            std::u16string(m_viewName.m_str ? m_viewName.m_str : u"", m_viewName.Length()) +
            u" WHERE ";
        for (int i = 0; i < GetKeyCount(); ++i) {
            if (i > 0)
                text += u" AND ";
            text += m_keyFieldNames[static_cast<size_t>(i)] + u"=";
            // Text is quoted and numbers are written with the field's own decimals: the text A'1
            // gives 'A''1', and 7 in a field with two decimals gives 7.00.
            if (const char* value = reader.NextString()) {
                text += QuotedWide(value);
            } else {
                LONG scale = 0;
                GetFieldDec(GetKeyFieldNo(i), &scale);
                text += FixedNumber(reader.NextDouble(), static_cast<int>(scale));
            }
        }
        CVantrelConnection connection(m_session, m_connectionHandle, kRecordCommandTimeout);
        if (!connection.Reconnect())
            return E_FAIL; // the failed connect is in the error log
        recordset =
            connection.GetADOConnection()->Execute(CComBSTR(text.c_str()), nullptr, adCmdText);
        if (NoRow(recordset)) {
            ClosePassively(recordset);
            return E_FAIL;
        }
        const HRESULT result = CacheRecordFromRow(RecID, recordset, ppBuffer);
        ClosePassively(recordset);
        return result;
    } catch (const _com_error& e) {
        ClosePassively(recordset);
        if (m_session)
            m_session->ReportComError(e, 2959);
        if (GetTraceFlags() & kTraceReadErrors)
            DBTrace("Error: tried to get Recordbuffer from with RECID=" + std::to_string(RecID));
        // The failure has been reported above; the caller still gets the database's code, with
        // *ppBuffer null.
        return ReadError(e);
    } catch (...) {
        if (GetTraceFlags() > 1)
            errplog(2959, "Unhandled Exception in get_RecordAtRecIdSelectDirect Folder %s",
                    m_name.ToAnsi().c_str());
    }
    // Only the catch-all handler arrives here; the other paths have returned by now.
    ClosePassively(recordset);
    return E_FAIL;
}

// Reads by the key values in pKey, going past the record cache in both directions. *pCount is 0
// for no match, 1 for exactly one and 2 for more than one, not a full count. No match is S_OK with
// a null buffer; with several matches the first row is returned.
HRESULT CVantrelFolder::GetRecordByKey(IRecordBuffer* pKey, IRecordBuffer** ppBuffer,
                                       LONG* pCount) {
    if (pKey == nullptr || ppBuffer == nullptr || pCount == nullptr)
        return E_INVALIDARG;
    *ppBuffer = nullptr;
    *pCount = 0;
    const std::lock_guard<std::recursive_mutex> lock(m_recordLock);
    _RecordsetPtr recordset;
    try {
        HResultCheck hr;
        CVantrelConnection connection(m_session, m_connectionHandle, kRecordCommandTimeout);
        if (!connection.Reconnect())
            return E_FAIL; // the failed connect is in the error log
        hr = recordset.CreateInstance("ADODB.Recordset");
        CComBSTR where;
        hr = buildwhere(pKey, &where);
        std::u16string text =
            u" SELECT * FROM " +
            std::u16string(m_viewName.m_str ? m_viewName.m_str : u"", m_viewName.Length());
        // An empty condition drops the WHERE clause, so the select then covers the whole view.
        if (where.Length() > 0)
            text += u" WHERE " + std::u16string(where.m_str, where.Length());
        // Passed as an object, the connection already open is used by Open; a string there would
        // be taken as a connection string.
        IDispatch* active = connection.GetADOConnection();
        // Forward-only and read-only is enough, as at most one step past the first row is made.
        hr = recordset->Open(CComVariant(text.c_str()), CComVariant(active), adOpenForwardOnly,
                             adLockReadOnly, adCmdText);
        if (recordset->GetEOF() || recordset->GetBOF()) {
            ClosePassively(recordset);
            return S_OK;
        }
        CRecordBuffer* created = nullptr;
        if (FAILED(CRecordBuffer::CreateInstance(&created))) {
            ClosePassively(recordset);
            return E_FAIL;
        }
        const CComPtr<CRecordBuffer> record(created);
        // The buffer must be filled before MoveNext, because the forward-only cursor cannot return
        // to the first row.
        if (!record->SetFolderAndInit(this, recordset, true)) {
            ClosePassively(recordset);
            return E_FAIL;
        }
        record->SetStored();
        *pCount = 1;
        // One step is enough to tell a unique match from an ambiguous one, without reading the
        // remaining rows.
        hr = recordset->MoveNext();
        if (!recordset->GetEOF())
            *pCount = 2;
        ClosePassively(recordset);
        IRecordBuffer* face = record;
        face->AddRef();
        *ppBuffer = face;
        return S_OK;
    } catch (...) {
        // The count may already be 1 or 2 when MoveNext or a later call throws, so it is reset.
        // *ppBuffer is assigned last and is still null here.
        ClosePassively(recordset);
        *pCount = 0;
        if (m_session)
            m_session->ReportErrorInfo(2025);
    }
    return E_FAIL;
}

// Succeeds also when there is no cache or the id is not in it. The view argument is ignored. A
// buffer already handed out stays with its holder; the next read by id fetches a new one.
HRESULT CVantrelFolder::InvalidateCacheAtRecId(IViewBase*, LONG RecID) {
    try {
        if (m_recordCache)
            m_recordCache->Invalidate(RecID);
        return S_OK;
    } catch (...) {
        errplog(2063, "Unhandled Exception in InvalidateCacheAtRecId Folder %s",
                m_name.ToAnsi().c_str());
    }
    return E_FAIL;
}

// Answers a failure code in either case and leaves *pResult unwritten, so callers must not read
// it.
HRESULT CVantrelFolder::TestKey(VARIANT, VARIANT_BOOL* pResult) {
    return pResult == nullptr ? E_POINTER : E_NOTIMPL;
}
