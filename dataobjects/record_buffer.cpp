/*
 * Holds the fields of one folder record and answers questions about them by position or name.
 * SetFolder binds the folder, then InitFields builds the fields from a recordset, or
 * CopyFieldsFrom takes them from another record; lookups by item go through FindFieldByItem, which
 * asks the folder for the position of a name. Symbols take a separate path through SetSymbol and
 * GetSymbol, with their own map and lock. Record id, key condition and session all come from the
 * folder object, so these depend on a folder being set. The methods that catch exceptions report
 * them through the folder's session or the error log and return a failure.
 */
#include "dataobjects/record_buffer.h"

#include "base/ansi_case.h"
#include "base/crit_sec_guard.h"
#include "base/error_log.h"
#include "base/hresult_check.h"
#include "dataobjects/field.h"
#include "dataobjects/vantrel_folder.h"
#include "interfaces/session.h"
#include "platform/com/code_page.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_error.h"
#include "platform/com/com_variant.h"
#include "types/object_rights.h"

#include <new>

namespace {

// The implementing field object of a field interface (no reference added), or null.
CField* FieldObject(IWydField* field) {
    void* object = nullptr;
    if (field == nullptr || FAILED(field->QueryInterface(IID_NULL, &object)))
        return nullptr;
    return static_cast<CField*>(object);
}

// The key of a symbol name: the name without its two dots, each character in upper case by the
// ANSI rules (characters outside code page 1252 stay as they are).
std::u16string SymbolKey(const OLECHAR* name) {
    // Skipping two characters relies on the IsSymbolName check that SetSymbol and GetSymbol make
    // first; "..Total" becomes "TOTAL".
    std::u16string key(name + 2);
    for (char16_t& c : key) {
        // Converting one character at a time confines a failed conversion to that character. A "?"
        // that was not a question mark in the name marks such a failure, and the original
        // character stays.
        std::string ansi = platform::com::WideToAnsi(std::u16string_view(&c, 1));
        if (ansi == "?" && c != u'?')
            continue;
        base::ansi_upper(ansi);
        c = platform::com::AnsiToWide(ansi)[0];
    }
    return key;
}

// Any item that is not a text gives null, which IsSymbolName answers with false.
const OLECHAR* TextOf(const VARIANT& item) {
    return item.vt == VT_BSTR ? item.bstrVal : nullptr;
}

} // namespace

CRecordBuffer::CRecordBuffer() {
    InitializeCriticalSection(&m_valuesLock);
    InitializeCriticalSection(&m_symbolsLock);
}

CRecordBuffer::~CRecordBuffer() {
    // Members are destroyed only after this body, so fields and folder reference are let go here,
    // while both locks still exist.
    m_fields.clear();
    m_folderReference.Release();
    DeleteCriticalSection(&m_symbolsLock);
    DeleteCriticalSection(&m_valuesLock);
}

HRESULT CRecordBuffer::CreateInstance(CRecordBuffer** out) {
    if (out == nullptr)
        return E_POINTER;
    *out = new (std::nothrow) CRecordBuffer();
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

CVantrelFolder* CRecordBuffer::FolderObject() const {
    // The cached object spares a lookup on each call; the interface is asked only when none was
    // resolved.
    return m_folderObject != nullptr ? m_folderObject : CVantrelFolder::FromInterface(m_folder);
}

ISession* CRecordBuffer::Session() const {
    const CVantrelFolder* folder = FolderObject();
    return folder ? folder->GetUser() : nullptr;
}

std::string CRecordBuffer::FolderName() const {
    const CVantrelFolder* folder = FolderObject();
    return folder ? folder->GetNameRef().ToAnsi() : std::string();
}

bool CRecordBuffer::SetFolderAndInit(IVantrelFolder* folder, _Recordset* recordset, bool fromRow) {
    // The folder comes first because a failure in InitFields finds its session and the folder name
    // for the log through it.
    SetFolder(folder);
    return InitFields(recordset, fromRow);
}

bool CRecordBuffer::InitFields(_Recordset* recordset, bool fromRow) {
    CComPtr<CField> building;
    try {
        HResultCheck hr;
        if (recordset == nullptr)
            hr = E_POINTER;
        m_fieldCollection = recordset->GetFields();
        m_fieldCount = m_fieldCollection->GetCount();
        // The old fields go only once the column count is known, so a recordset that fails earlier
        // leaves them in place.
        m_fields.clear();
        for (LONG i = 0; i < m_fieldCount; ++i) {
            // A LONG makes a VT_I4 variant, so the column is picked by its position and not by its
            // name.
            FieldPtr column = m_fieldCollection->GetItem(CComVariant(i));
            CField* created = nullptr;
            hr = CField::CreateInstance(&created);
            building = created;
            building->InitFromAdoField(column, this, fromRow);
            CComVariant value;
            building->get_value(&value);
            hr = building->PutOriginalValue(value);
            // The vector takes its own reference before building gives up its one. If a step above
            // throws, building still owns the unfinished field and frees it.
            m_fields.emplace_back(building.p);
            building.Release();
        }
        return true;
    } catch (...) {
        ReportInitFieldsFailure();
    }
    return false;
}

void CRecordBuffer::ReadRowValues(_Recordset* recordset, std::vector<RowValue>& values) {
    try {
        HResultCheck hr;
        if (recordset == nullptr)
            hr = E_POINTER;
        const FieldsPtr columns = recordset->GetFields();
        const LONG count = columns->GetCount();
        CField* created = nullptr;
        hr = CField::CreateInstance(&created);
        const CComPtr<CField> field(created);
        // The caller's vector may already hold entries, so the room is reckoned on top of them; a
        // negative count adds none.
        values.reserve(values.size() + static_cast<size_t>(count > 0 ? count : 0));
        for (LONG i = 0; i < count; ++i) {
            // The one field object is loaded anew for each column. This comes before the entry is
            // appended, so a column whose loading throws leaves no entry behind.
            field->InitFromAdoField(columns->GetItem(CComVariant(i)), this, true);
            RowValue& value = values.emplace_back();
            field->get_Name(&value.name);
            // The result is kept with the value, so a failing read does not end the loop by
            // itself.
            value.read = field->get_value(&value.value);
        }
    } catch (...) {
        ReportInitFieldsFailure();
    }
}

void CRecordBuffer::ReportInitFieldsFailure() {
    try {
        // Rethrows the exception in flight to sort it by type. It may therefore be called only
        // from within a catch block; elsewhere the bare throw ends the program.
        throw;
    } catch (long) {
        if (ISession* session = Session())
            session->ReportErrorInfo(2017);
    } catch (const _com_error& e) {
        if (ISession* session = Session())
            session->ReportComError(e, 2017);
    } catch (...) {
        const std::string folder = FolderName();
        if (folder.empty())
            errplog(2017, "Unhandled Exception in CRecordBuffer::InitFields");
        else
            errplog(2017, "Unhandled Exception in CRecordBuffer::InitFields; Folder=%s",
                    folder.c_str());
    }
}

bool CRecordBuffer::CopyFieldsFrom(const FieldVector* source) {
    if (source == nullptr)
        return false;
    // The source must not be this record's own vector, which is emptied here before the loop reads
    // it.
    m_fields.clear();
    m_fieldCount = 0;
    for (const CComPtr<IWydField>& from : *source) {
        CField* created = nullptr;
        if (FAILED(CField::CreateInstance(&created)))
            return false;
        const CComPtr<CField> copy(created);
        copy->FetchValue(from, this, true);
        m_fields.emplace_back(copy.p);
        // Counting along with each append keeps the count equal to the fields held, even when a
        // later creation fails.
        ++m_fieldCount;
    }
    return true;
}

void CRecordBuffer::KeepValuesAsOriginal() {
    // A critical section may be entered again by its owner, so a write that already holds the
    // values lock can call this.
    CritSecGuard values(&m_valuesLock);
    for (const CComPtr<IWydField>& field : m_fields) {
        if (CField* object = FieldObject(field))
            object->KeepValueAsOriginal();
    }
}

void CRecordBuffer::SetFolder(IVantrelFolder* folder) {
    // This member alone holds a reference; m_folder and m_folderObject below are borrowed and rely
    // on it, or on the folder owning the record.
    m_folderReference = folder;
    m_folder = folder;
    m_folderObject = CVantrelFolder::FromInterface(folder);
}

// The pointer returned is borrowed from m_fields and lasts only until the fields are rebuilt or
// replaced. Names work only while m_fields is in the folder's field order, since the folder
// supplies the position.
IWydField* CRecordBuffer::FindFieldByItem(const VARIANT& item) {
    try {
        LONG position = -1;
        if (item.vt == VT_I4) {
            position = item.lVal;
        } else if (item.vt == VT_BSTR) {
            if (m_folder == nullptr || FAILED(m_folder->GetFieldNo(item.bstrVal, &position)))
                return nullptr;
        }
        // An item of another type leaves position at -1 and ends here. The bound is the vector's
        // size, not m_fieldCount, which is -1 before the fields are built; with 5 fields, 4 is the
        // last valid position.
        if (position < 0 || static_cast<size_t>(position) >= m_fields.size())
            return nullptr;
        return m_fields[static_cast<size_t>(position)];
    } catch (...) {
        errplog(2019, "Unhandled Exception in CRecordBuffer::GetField()");
        return nullptr;
    }
}

bool CRecordBuffer::IsSymbolName(const OLECHAR* text) {
    // The tests run left to right, so an empty text fails on its first character and the second is
    // not read.
    return text != nullptr && text[0] == u'.' && text[1] == u'.';
}

HRESULT CRecordBuffer::SetSymbol(const OLECHAR* name, const OLECHAR* text) {
    if (!IsSymbolName(name))
        return E_FAIL;
    CritSecGuard guard(&m_symbolsLock);
    // The map is made with the first symbol. Names that differ only in letter case share one
    // entry, and a later text replaces the earlier one.
    if (m_symbols == nullptr) {
        m_symbols.reset(new (std::nothrow) std::map<std::u16string, std::u16string>());
        if (m_symbols == nullptr)
            return E_FAIL;
    }
    (*m_symbols)[SymbolKey(name)] = text != nullptr ? text : u"";
    return S_OK;
}

HRESULT CRecordBuffer::GetSymbol(const OLECHAR* name, VARIANT* out) {
    if (out == nullptr)
        return E_POINTER;
    // Clearing frees what the variant held, so it must be initialised on entry; GetValue sees to
    // that before it calls here.
    VariantClear(out);
    if (!IsSymbolName(name))
        return E_FAIL;
    CritSecGuard guard(&m_symbolsLock);
    if (m_symbols == nullptr)
        return E_FAIL;
    const auto found = m_symbols->find(SymbolKey(name));
    if (found == m_symbols->end())
        return E_FAIL;
    const BSTR text =
        SysAllocStringLen(found->second.data(), static_cast<UINT>(found->second.size()));
    if (text == nullptr)
        return E_OUTOFMEMORY;
    // The type is set only after the allocation succeeded, so a failure leaves an empty variant.
    // The caller gets its own copy, which later changes to the map do not touch.
    out->vt = VT_BSTR;
    out->bstrVal = text;
    return S_OK;
}

// Both handlers fall through to the E_FAIL at the end. The body runs before this returns, so the
// callers' lambdas may capture their arguments by reference.
HRESULT CRecordBuffer::Accessor(int code, const char* name, const std::function<HRESULT()>& body) {
    try {
        return body();
    } catch (long) {
        if (ISession* session = Session())
            session->ReportErrorInfo(code);
    } catch (...) {
        errplog(code, "Unhandled Exception in CRecordBuffer::%s", name);
    }
    // A failure is never reported as success.
    return E_FAIL;
}

// Gives the original value, unlike GetValue, which gives the current one and also answers symbols.
HRESULT CRecordBuffer::get_Value(VARIANT item, VARIANT* out) {
    return Accessor(2052, "get_Value", [&] {
        IWydField* field = FindFieldByItem(item);
        if (field == nullptr || out == nullptr)
            return E_FAIL;
        field->get_OriginalValue(out);
        return S_OK;
    });
}

HRESULT CRecordBuffer::put_OriginalValue(VARIANT item, VARIANT value) {
    return Accessor(2051, "put_OriginalValue", [&] {
        CField* field = FieldObject(FindFieldByItem(item));
        return field ? field->PutOriginalValue(value) : E_FAIL;
    });
}

HRESULT CRecordBuffer::get_ModifiedFlag(VARIANT item, short* out) {
    return Accessor(2051, "get_ModifiedFlag", [&] {
        CField* field = FieldObject(FindFieldByItem(item));
        if (field == nullptr || out == nullptr)
            return E_FAIL;
        short flag = 0;
        // Only -1 counts as modified: a field flag of 1 would be answered as 0.
        field->GetModifiedFlag(&flag);
        *out = flag == -1 ? -1 : 0;
        return S_OK;
    });
}

HRESULT CRecordBuffer::put_ModifiedFlag(VARIANT item, short flag) {
    return Accessor(2051, "put_ModifiedFlag", [&] {
        CField* field = FieldObject(FindFieldByItem(item));
        if (field == nullptr)
            return E_FAIL;
        field->SetModifiedFlag(flag);
        return S_OK;
    });
}

HRESULT CRecordBuffer::get_RecID(LONG* pVal) {
    if (pVal == nullptr)
        return E_INVALIDARG;
    *pVal = 0;
    try {
        CVantrelFolder* folder = FolderObject();
        if (folder == nullptr) {
            errplog(2018, "CRecordBuffer::get_RecID(): could not get Folder-Class");
            return E_FAIL;
        }
        // The id is worked out from the record on each call and not kept here, so it follows
        // changes to the key.
        return folder->buildRecID(this, pVal);
    } catch (...) {
        errplog(2018, "Unhandled Exception in CRecordBuffer::get_RecID");
        *pVal = 0;
        return E_FAIL;
    }
}

HRESULT CRecordBuffer::put_RecID(LONG) {
    return E_NOTIMPL;
}

HRESULT CRecordBuffer::get_KeyWhere(BSTR* pVal) {
    try {
        CVantrelFolder* folder = FolderObject();
        if (folder == nullptr)
            return E_FAIL;
        HResultCheck hr;
        hr = folder->buildwhere(this, pVal);
        return S_OK;
    } catch (long) {
        if (ISession* session = Session())
            session->ReportErrorInfo(2031);
    } catch (...) {
        errplog(2031, "Unhandled Exception in CRecordBuffer::get_KeyWhere");
    }
    return E_FAIL;
}

// The count is -1 until InitFields or CopyFieldsFrom has set it.
HRESULT CRecordBuffer::get_FieldCount(LONG* pVal) {
    if (pVal == nullptr)
        return E_POINTER;
    *pVal = m_fieldCount;
    return S_OK;
}

HRESULT CRecordBuffer::GetField(VARIANT Item, IWydField** ppField) {
    if (ppField == nullptr)
        return E_POINTER;
    *ppField = nullptr;
    try {
        IWydField* field = FindFieldByItem(Item);
        CField* created = nullptr;
        if (field == nullptr || FAILED(CField::CreateInstance(&created)))
            return E_FAIL;
        // The caller gets a copy, so changing it leaves the record's field alone. QueryInterface
        // adds the caller's reference before this local one is dropped.
        const CComPtr<CField> copy(created);
        copy->FetchValue(field, this, true);
        return copy->QueryInterface(IWydField::kIid, reinterpret_cast<void**>(ppField));
    } catch (...) {
        errplog(2011, "Unhandled Exception in CRecordBuffer::get_Field ");
        return E_FAIL;
    }
}

HRESULT CRecordBuffer::GetValue(VARIANT Item, VARIANT* pVal) {
    if (pVal == nullptr)
        return E_POINTER;
    // Initialising does not free an earlier content, so the caller must pass a variant that owns
    // nothing.
    VariantInit(pVal);
    try {
        if (IsSymbolName(TextOf(Item)))
            return GetSymbol(Item.bstrVal, pVal);
        IWydField* field = FindFieldByItem(Item);
        if (field == nullptr)
            return E_FAIL;
        HResultCheck hr;
        hr = field->get_value(pVal);
        return S_OK;
    } catch (long) {
        if (ISession* session = Session())
            session->ReportErrorInfo(2052);
        return E_FAIL;
    } catch (...) {
        const std::string folder = FolderName();
        if (folder.empty())
            errplog(2052, "Unhandled Exception in CRecordBuffer::get_Value");
        else
            errplog(2052, "Unhandled Exception in CRecordBuffer::get_Value; Folder=%s",
                    folder.c_str());
        return E_FAIL;
    }
}

HRESULT CRecordBuffer::get_Folder(IVantrelFolder** pVal) {
    if (pVal == nullptr)
        return E_POINTER;
    *pVal = m_folder;
    // The caller owns the added reference. Without a folder the answer is null and still S_OK.
    if (m_folder != nullptr)
        m_folder->AddRef();
    return S_OK;
}

// The record's own ENTITY_TYPE field wins, and the folder is asked only when that read fails. A
// field that exists but is null or empty therefore gives "", not the folder's type.
HRESULT CRecordBuffer::get_EntityType(BSTR* pVal) {
    if (pVal == nullptr)
        return E_POINTER;
    *pVal = nullptr;
    CComVariant value;
    if (SUCCEEDED(GetValue(CComVariant(u"ENTITY_TYPE"), &value))) {
        if (value.vt != VT_NULL && value.vt != VT_EMPTY && SUCCEEDED(value.ChangeType(VT_BSTR)))
            *pVal = SysAllocString(value.bstrVal ? value.bstrVal : u"");
    } else if (m_folder != nullptr) {
        m_folder->get_EntityType(pVal);
    }
    if (*pVal == nullptr)
        *pVal = SysAllocString(u"");
    return S_OK;
}

void* CRecordBuffer::FindInterface(REFIID iid) {
    // The cast fixes which base the untyped pointer addresses; the receiver can turn it back only
    // into an IDBRecord.
    if (IsEqualGUID(iid, IID_IDBRecord))
        return static_cast<IDBRecord*>(this);
    return ComObject::FindInterface(iid);
}
