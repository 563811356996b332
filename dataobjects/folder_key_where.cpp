// The folder's primary key: the field numbers of its key fields and the key condition of a
// record.
#include "dataobjects/vantrel_folder.h"

#include "base/error_log.h"
#include "base/hresult_check.h"
#include "database/sql_literal.h"
#include "dataobjects/ado_type_class.h"
#include "interfaces/session.h"
#include "platform/com/code_page.h"
#include "platform/com/com_error.h"
#include "platform/com/com_variant.h"

#include <string>

namespace {

bool EqualsIgnoringCase(const CComBSTR& text, std::u16string_view upper) {
    if (text.Length() != upper.size())
        return false;
    for (size_t i = 0; i < upper.size(); ++i) {
        const char16_t c = text.m_str[i];
        if ((c >= u'a' && c <= u'z' ? c - 32 : c) != upper[i])
            return false;
    }
    return true;
}

// True for the ADO string types, whose values are written between single quotes.
bool IsStringType(LONG type) {
    switch (type) {
    case vtlBSTR:
    case vtlChar:
    case vtlVarChar:
    case vtlLongVarChar:
    case vtlWChar:
    case vtlVarWChar:
    case vtlLongVarWChar:
        return true;
    default:
        return false;
    }
}

// True for the ADO integer types, whose values are written as plain decimal numbers.
bool IsIntegerType(LONG type) {
    switch (type) {
    case 2:  // adSmallInt
    case 3:  // adInteger
    case 16: // adTinyInt
    case 17: // adUnsignedTinyInt
    case 18: // adUnsignedSmallInt
    case 19: // adUnsignedInt
    case 20: // adBigInt
    case 21: // adUnsignedBigInt
        return true;
    default:
        return false;
    }
}

// The text between single quotes, each single quote in it doubled.
std::u16string Quoted(const std::u16string& text) {
    std::u16string quoted = u"'";
    for (const char16_t c : text) {
        quoted += c;
        if (c == u'\'')
            quoted += u'\'';
    }
    return quoted + u"'";
}

} // namespace

int CVantrelFolder::GetKeyFieldNo(int i) {
    if (i < 0 || i >= GetKeyCount())
        return -1;
    if (i >= kKeptKeyNumbers) {
        LONG number = -1;
        CComBSTR name(m_keyFieldNames[static_cast<size_t>(i)].c_str());
        GetFieldNo(name, &number);
        return number;
    }
    if (!m_keyNumbersCached) {
        for (int k = 0; k < kKeptKeyNumbers && k < GetKeyCount(); ++k) {
            LONG number = -1;
            CComBSTR name(m_keyFieldNames[static_cast<size_t>(k)].c_str());
            GetFieldNo(name, &number);
            m_keyFieldNumbers[k] = number;
        }
        m_keyNumbersCached = true;
    }
    return m_keyFieldNumbers[i];
}

int CVantrelFolder::FindKeyIndex(int fieldNo) {
    for (int i = 0; i < GetKeyCount(); ++i)
        if (GetKeyFieldNo(i) == fieldNo)
            return i;
    return -1;
}

HRESULT CVantrelFolder::buildwhere(IRecordBuffer* record, BSTR* out) {
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    try {
        HResultCheck hr;
        if (record == nullptr)
            hr = E_POINTER;
        std::u16string where;
        for (int i = 0; i < GetKeyCount(); ++i) {
            const LONG number = GetKeyFieldNo(i);
            const std::u16string& name = m_keyFieldNames[static_cast<size_t>(i)];
            if (i > 0)
                where += u" AND ";
            where += name + u"=";
            CComVariant value;
            hr = record->GetValue(CComVariant(number), &value);
            FieldTypeEnum type = vtlEmpty;
            GetFieldType(number, &type);
            bool missing = value.vt == VT_EMPTY || value.vt == VT_NULL;
            std::u16string text;
            // An integer key is written like a number: without its value the condition would end
            // at the "=" and no statement using it could run.
            const bool plainNumber = is_ado_numeric(type) || IsIntegerType(type);
            if (!missing && (IsStringType(type) || plainNumber)) {
                hr = value.ChangeType(VT_BSTR);
                text.assign(value.bstrVal, SysStringLen(value.bstrVal));
                missing = text.empty() && plainNumber;
            }
            if (missing) {
                // A missing numeric POSITION of XREF_ELEMENT counts as position 0.
                const bool position = is_ado_numeric(type) &&
                                      EqualsIgnoringCase(CComBSTR(name.c_str()), u"POSITION") &&
                                      EqualsIgnoringCase(m_viewName, u"XREF_ELEMENT");
                where += position ? u"0" : u"NULL";
            } else if (IsStringType(type)) {
                where += Quoted(text);
            } else if (plainNumber) {
                // Only a plain decimal number may stand in the condition; anything else (a
                // condition of its own, say) refuses the whole condition.
                std::u16string number;
                if (!database::OriginalNumber(text, number)) {
                    errplog(2038, "buildwhere: key field %s of Folder %s holds no number",
                            platform::com::WideToAnsi(name).c_str(), m_name.ToAnsi().c_str());
                    return E_INVALIDARG;
                }
                where += number;
            }
        }
        *out = SysAllocStringLen(where.data(), static_cast<UINT>(where.size()));
        return *out != nullptr ? S_OK : E_OUTOFMEMORY;
    } catch (const _com_error& e) {
        if (m_session)
            m_session->ReportComError(e, 2038);
    } catch (long) {
        if (m_session)
            m_session->ReportErrorInfo(2038);
    } catch (...) {
        errplog(2038, "Unhandled Exception in buildwhere Folder %s", m_name.ToAnsi().c_str());
    }
    return E_FAIL;
}
