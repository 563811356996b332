// The folder's field information: the description of its view's fields, read once from the
// template record, and the IVantrelFolder methods that answer from it.
#include "dataobjects/vantrel_folder.h"

#include "base/error_log.h"
#include "base/hresult_check.h"
#include "database/vantrel_connection.h"
#include "interfaces/session.h"
#include "platform/com/com_error.h"
#include "platform/com/com_variant.h"

#include <string>

namespace {

// Database trace bit of the range messages of the field methods.
constexpr int kTraceFieldRange = 0x10000;

// The ADO types whose length is their precision.
bool LengthIsPrecision(LONG type) {
    return type == vtlNumeric || type == vtlDecimal || type == vtlDouble || type == vtlVarNumeric;
}

} // namespace

// Fills vectors that run in parallel, so one field number picks the type, length, scale and name
// of the same field, plus the index from name to number. Once this has succeeded, later calls
// return true at once. After a failure the next call starts again from the beginning, so callers
// must test the result before they use any value.
bool CVantrelFolder::field_info_cache::Init(CVantrelFolder& folder) {
    if (m_initialised)
        return true;
    // Progress mark for the log line of the last handler: 0 while the template is obtained, 1 once
    // that step is over, 2 when the vectors are sized, 3 + i when field i is finished. A logged 5
    // therefore means that field 2 was complete.
    int reached = 0;
    try {
        m_index.clear();
        m_index.reserve(97);
        // The recordset is local and goes with this block; what counts afterwards is whether
        // m_templateRecord is set, which is tested again below.
        if (folder.m_templateRecord == nullptr) {
            CVantrelConnection connection(folder.m_session, folder.m_connectionHandle, 30);
            if (!connection.Reconnect())
                return false; // the failed connect is in the error log
            _RecordsetPtr recordset;
            folder.OpenRecordset(connection, recordset);
        }
        reached = 1;
        HResultCheck hr;
        // No test follows the assignments to hr, so the code relies on a failed HRESULT leaving by
        // an exception; otherwise the next call would go through a null pointer.
        if (folder.m_templateRecord == nullptr)
            hr = E_FAIL;
        LONG count = 0;
        hr = folder.m_templateRecord->get_FieldCount(&count);
        // A negative count becomes 0, because the cast would turn it into a huge size. With no
        // fields the read still succeeds, and every field number is then out of range.
        const size_t size = count > 0 ? static_cast<size_t>(count) : 0;
        m_types.assign(size, 0);
        m_lengths.assign(size, 0);
        m_scales.assign(size, 0);
        m_names.assign(size, CComBSTR());
        m_count = static_cast<int>(size);
        reached = 2;
        for (size_t i = 0; i < size; ++i) {
            CComPtr<IWydField> field;
            hr = folder.m_templateRecord->GetField(CComVariant(static_cast<LONG>(i)), &field);
            LONG definedSize = 0;
            BYTE precision = 0;
            LONG type = 0;
            BYTE scale = 0;
            hr = field->get_Name(&m_names[i]);
            hr = field->get_DefinedSize(&definedSize);
            hr = field->get_Precision(&precision);
            hr = field->get_Type(&type);
            hr = field->get_NumericScale(&scale);
            m_types[i] = type;
            // A vtlNumeric field with precision 10 and defined size 19 gets length 10; a type
            // outside LengthIsPrecision would get 19.
            m_lengths[i] = LengthIsPrecision(type) ? precision : definedSize;
            // 255 means that the field has no scale and is kept as 0; a scale of 2 stays 2.
            m_scales[i] = scale == 255 ? 0 : scale;
            const BSTR name = m_names[i];
            // If two fields share a name, the later one overwrites the entry, so the name leads to
            // the higher number.
            m_index[std::u16string(name, SysStringLen(name))] = static_cast<int>(i);
            reached = 3 + static_cast<int>(i);
        }
        // Set only after the last field, so an exception on the way can't leave a partly filled
        // cache marked as ready.
        m_initialised = true;
        return true;
    } catch (const _com_error& e) {
        if (folder.m_session)
            folder.m_session->ReportComError(e, 2033);
    } catch (long) {
        if (folder.m_session)
            folder.m_session->ReportErrorInfo(2033);
    } catch (...) {
        errplog(2034, "(%s)Unhandled Exception in CVantrelFolder::field_info_cache::Init,%d ",
                folder.m_name.ToAnsi().c_str(), reached);
    }
    return false;
}

// Zero is a valid field number, so "not found" has to be -1. Init must have succeeded before.
int CVantrelFolder::field_info_cache::find(const std::u16string& fieldName) const {
    const auto found = m_index.find(fieldName);
    return found != m_index.end() ? found->second : -1;
}

// Zero stands both for a view without fields and for a failed read.
int CVantrelFolder::GetFieldCount() {
    return m_fieldInfo.Init(*this) ? m_fieldInfo.count() : 0;
}

void CVantrelFolder::TraceFieldNoOutOfRange(int code, const char* method, LONG fieldNo) {
    const int mask = GetTraceFlags();
    // A mask of -1 has all bits set and would pass the bit test, so it is excluded separately and
    // gives no message.
    if ((mask & kTraceFieldRange) == 0 || mask == -1)
        return;
    // With 5 fields the message names the range 0 to 4; the count is valid because callers run
    // Init first.
    const std::string text = std::string("Fehler in ") + method + " in Folder " + m_name.ToAnsi() +
                             " Argument FldNo: " + std::to_string(fieldNo) +
                             " FldNo muss zwischen 0 und " +
                             std::to_string(m_fieldInfo.count() - 1) + " liegen";
    dw_errplog(code, "%s", text.c_str());
}

HRESULT CVantrelFolder::GetFieldLen(LONG FieldNo, LONG* pLen) {
    if (pLen == nullptr)
        return E_POINTER;
    *pLen = 0;
    if (!m_fieldInfo.Init(*this))
        return E_FAIL;
    // The range can only be checked after Init, which supplies the count.
    if (FieldNo < 0 || FieldNo >= m_fieldInfo.count()) {
        TraceFieldNoOutOfRange(2954, "get_FieldLen", FieldNo);
        return E_FAIL;
    }
    *pLen = m_fieldInfo.length(FieldNo);
    return S_OK;
}

// Unlike GetFieldLen, this leaves *pLen untouched on failure. Callers that ignore the result must
// preset it, as buildwhere does with vtlEmpty.
HRESULT CVantrelFolder::GetFieldType(LONG FieldNo, FieldTypeEnum* pLen) {
    if (pLen == nullptr)
        return E_POINTER;
    if (!m_fieldInfo.Init(*this))
        return E_FAIL;
    if (FieldNo < 0 || FieldNo >= m_fieldInfo.count()) {
        TraceFieldNoOutOfRange(2953, "get_FieldType", FieldNo);
        return E_FAIL;
    }
    *pLen = static_cast<FieldTypeEnum>(m_fieldInfo.type(FieldNo));
    return S_OK;
}

HRESULT CVantrelFolder::GetFieldDec(LONG FieldNo, LONG* pLen) {
    if (pLen == nullptr)
        return E_POINTER;
    *pLen = 0;
    if (!m_fieldInfo.Init(*this))
        return E_FAIL;
    if (FieldNo < 0 || FieldNo >= m_fieldInfo.count()) {
        TraceFieldNoOutOfRange(2952, "get_FieldDec", FieldNo);
        return E_FAIL;
    }
    *pLen = m_fieldInfo.scale(FieldNo);
    return S_OK;
}

HRESULT CVantrelFolder::GetFieldName(LONG FieldNo, BSTR* pName) {
    if (pName == nullptr)
        return E_POINTER;
    if (!m_fieldInfo.Init(*this))
        return E_FAIL;
    if (FieldNo < 0 || FieldNo >= m_fieldInfo.count()) {
        TraceFieldNoOutOfRange(2951, "get_FieldName", FieldNo);
        return E_FAIL;
    }
    return m_fieldInfo.name(FieldNo).CopyTo(pName);
}

// An unknown name is no error: the result is S_OK with -1, so callers must look at the number and
// not at the HRESULT. GetKeyFieldNo depends on this.
HRESULT CVantrelFolder::GetFieldNo(BSTR FieldName, LONG* pFieldNo) {
    if (pFieldNo == nullptr)
        return E_POINTER;
    *pFieldNo = -1;
    if (!m_fieldInfo.Init(*this))
        return E_FAIL;
    const int number =
        FieldName ? m_fieldInfo.find(std::u16string(FieldName, SysStringLen(FieldName))) : -1;
    // A null FieldName has already given -1, so the first test keeps the second from reading
    // through it. An empty name is refused even if a nameless field is in the index.
    if (number >= 0 && FieldName[0] != u'\0') {
        *pFieldNo = number;
        return S_OK;
    }
    const int mask = GetTraceFlags();
    if ((mask & kTraceFieldRange) != 0 && mask != -1) {
        const std::string name = FieldName ? CComBSTR(FieldName).ToAnsi() : "ist NULL";
        const std::string text = "Fehler in get_FieldNo in Folder " + m_name.ToAnsi() +
                                 " Argument FldName: " + name + " Feld wird nicht gefunden";
        dw_errplog(2950, "%s", text.c_str());
    }
    return S_OK;
}
