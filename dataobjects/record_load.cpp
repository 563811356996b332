// The record's whole-record operations: Load (the defaults of a new record, or the stored row read
// again), Merge (another record's values taken over) and Duplicate (an unsaved copy). Load and
// Merge hold the values lock and change fields in kernel-rights mode, so that the rights check of
// SetValue does not stand in their way.
#include "dataobjects/record_buffer.h"

#include "base/ansi_case.h"
#include "base/comma_list.h"
#include "base/crit_sec_guard.h"
#include "base/error_log.h"
#include "base/hresult_check.h"
#include "base/kernel_rights.h"
#include "base/text_scan.h"
#include "database/db_trace.h"
#include "database/vantrel_connection.h"
#include "dataobjects/vantrel_folder.h"
#include "interfaces/session.h"
#include "platform/com/code_page.h"
#include "platform/com/com_error.h"
#include "types/object_rights.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Database trace bit of the statement that reads a record again.
constexpr int kTraceReread = 0x800;
// The right W, which Merge needs.
constexpr std::uint32_t kRightWrite = 0x02;

// Load's argument that asks for the defaults of a new record: the pointer with all bits set.
IRecordBuffer* const kNewRecordDefaults =
    reinterpret_cast<IRecordBuffer*>(~static_cast<std::uintptr_t>(0));

// The fields that Merge never takes over: who owns the record, who may do what, and where it
// was made and replicated to.
constexpr std::string_view kNotMerged[] = {"RIGHTS", "OWNER_GROUP",  "WORLD_GROUP",
                                           "OWNER",  "FILE_ORIG_AT", "FILE_ORIG_TO"};

bool IsNotMerged(const BSTR name) {
    std::string upper = platform::com::BstrToAnsi(name);
    base::ansi_upper(upper);
    for (const std::string_view skipped : kNotMerged)
        if (upper == skipped)
            return true;
    return false;
}

bool IsNullOrEmpty(const VARIANT& value) {
    return value.vt == VT_NULL || value.vt == VT_EMPTY ||
           (value.vt == VT_BSTR && SysStringLen(value.bstrVal) == 0);
}

// A default of the entity type, expanded in the record's context, as the field's value. A blank
// default, and one whose expansion fails, sets nothing; the field's own answer is not looked at
// (a folder without the field simply does not get it).
void SetExpandedDefault(CRecordBuffer& record, const char16_t* field, const std::string& text) {
    if (empty(text.c_str()))
        return;
    CComBSTR source{std::string_view(text)};
    CComBSTR expanded;
    if (FAILED(record.Substitute(source, &expanded)))
        return;
    record.SetValue(CComVariant(field), CComVariant(expanded.m_str ? expanded.m_str : u""));
}

void ClosePassively(_Recordset* recordset) {
    LONG state = adStateClosed;
    if (recordset != nullptr && SUCCEEDED(recordset->get_State(&state)) && state == adStateOpen)
        recordset->raw_Close();
}

} // namespace

HRESULT CRecordBuffer::Load(IRecordBuffer* pRec) {
    CritSecGuard values(&m_valuesLock);
    CVantrelFolder* folder = FolderObject();
    ISession* session = Session();
    if (folder == nullptr || session == nullptr)
        return E_FAIL;
    if (pRec != nullptr && pRec != kNewRecordDefaults)
        return S_OK;
    _RecordsetPtr recordset;
    try {
        KernelRights kernel(session->GetKernelRightsCounter());
        if (pRec == kNewRecordDefaults) {
            RefreshRights();
            if (const CObjectRights* defaults = GetEntityTypeRights()) {
                SetExpandedDefault(*this, u"OWNER_GROUP", defaults->GetDefaultGroup());
                SetExpandedDefault(*this, u"WORLD_GROUP", defaults->GetDefaultWorldGroup());
                SetExpandedDefault(*this, u"OWNER", defaults->GetDefaultOwner());
                if (const std::uint32_t rights = defaults->GetDefaultRightBits(); rights != 0)
                    SetValue(CComVariant(u"RIGHTS"), CComVariant(static_cast<LONG>(rights)));
            }
            const std::string location = session->GetEnvString("LOCATION");
            SetValue(CComVariant(u"FILE_ORIG_AT"), CComVariant(std::string_view(location)));
            return S_OK;
        }

        DiscardRights();
        const LONG fieldCount = m_fieldCount;
        CComBSTR viewName;
        CComBSTR keyList;
        folder->GetViewNameBstr(viewName);
        folder->GetKeyFieldList(keyList);
        // A record without its whole key cannot be found again.
        for (const std::string& key : splitcommalist(keyList.ToAnsi().c_str())) {
            CComVariant value;
            if (FAILED(GetValue(CComVariant(std::string_view(key)), &value)) ||
                value.vt == VT_NULL || value.vt == VT_EMPTY)
                return E_FAIL;
        }
        CComBSTR keyWhere;
        HResultCheck hr;
        hr = get_KeyWhere(&keyWhere);

        CVantrelConnection connection(session, folder->GetConnectionHandle());
        if (!connection.Reconnect())
            return E_FAIL; // the failed connect is in the error log
        const std::u16string text = u"SELECT * FROM " +
                                    std::u16string(viewName.m_str ? viewName.m_str : u"") +
                                    u" WHERE " + (keyWhere.m_str ? keyWhere.m_str : u"");
        const CComBSTR statement(text.c_str());
        if (folder->GetTraceFlags() & kTraceReread)
            DBTraceBstr(statement);
        recordset = connection.GetADOConnection()->Execute(statement, nullptr, adCmdText);
        if (recordset->GetEOF() && recordset->GetBOF()) {
            ClosePassively(recordset);
            return E_FAIL;
        }

        // The row's values as a record made from it would hold them, without making one.
        std::vector<RowValue> row;
        ReadRowValues(recordset, row);
        const size_t count =
            std::min(row.size(), static_cast<size_t>(std::max<LONG>(fieldCount, 0)));
        for (size_t i = 0; i < count; ++i) {
            hr = row[i].read;
            CComVariant name;
            name.vt = VT_BSTR;
            name.bstrVal = row[i].name.Detach();
            // SetValue keeps the field's earlier value as its original value when the field was
            // not modified; the re-read value then counts as unchanged.
            SetValue(name, row[i].value);
            put_ModifiedFlag(name, 0);
        }
        ClosePassively(recordset);
        return S_OK;
    } catch (const _com_error& e) {
        session->ReportComError(e, 2401);
    } catch (long) {
        session->ReportErrorInfo(2401);
    } catch (...) {
        errplog(2401, "Unhandled Exception in CRecordbuffer::Load");
    }
    ClosePassively(recordset);
    return E_FAIL;
}

HRESULT CRecordBuffer::Merge(IRecordBuffer* pRec) {
    CritSecGuard values(&m_valuesLock);
    if (pRec == nullptr)
        return E_INVALIDARG;
    if ((GetRights() & kRightWrite) == 0)
        return E_ACCESSDENIED;
    ISession* session = Session();
    if (FolderObject() == nullptr || session == nullptr)
        return E_FAIL;
    try {
        KernelRights kernel(session->GetKernelRightsCounter());
        HResultCheck hr;
        LONG count = 0;
        hr = pRec->get_FieldCount(&count);
        for (LONG i = 0; i < count; ++i) {
            CComPtr<IWydField> field;
            hr = pRec->GetField(CComVariant(i), &field);
            CComVariant name;
            name.vt = VT_BSTR;
            hr = field->get_Name(&name.bstrVal);
            CComVariant value;
            hr = field->get_value(&value);
            // A field this record lacks is refused by SetValue and passed over.
            if (!IsNullOrEmpty(value) && !IsNotMerged(name.bstrVal))
                SetValue(name, value);
            put_ModifiedFlag(name, 0);
        }
        return S_OK;
    } catch (const _com_error& e) {
        session->ReportComError(e, 2129);
    } catch (long) {
        session->ReportErrorInfo(2129);
    } catch (...) {
        errplog(2129, "Unhandled Exception in CRecordBuffer::Merge");
    }
    return E_FAIL;
}

HRESULT CRecordBuffer::Duplicate(IRecordBuffer** ppBuffer) {
    if (ppBuffer == nullptr)
        return E_POINTER;
    *ppBuffer = nullptr;
    try {
        CRecordBuffer* created = nullptr;
        HResultCheck hr;
        hr = CreateInstance(&created);
        const CComPtr<CRecordBuffer> copy(created);
        copy->SetFolder(m_folder);
        if (!copy->CopyFieldsFrom(&m_fields))
            hr = E_FAIL;
        return copy->QueryInterface(IRecordBuffer::kIid, reinterpret_cast<void**>(ppBuffer));
    } catch (long) {
        if (ISession* session = Session())
            session->ReportErrorInfo(2013);
    } catch (...) {
        errplog(2013, "Unhandled Exception in CRecordBuffer::Duplicate");
    }
    return E_FAIL;
}
