// The selection's definition: criteria built from field conditions and free conditions, and the
// sort field with its direction. Each method holds the definition lock for its whole run.
#include "dataobjects/vantrel_selection.h"

#include "base/crit_sec_guard.h"
#include "base/error_log.h"
#include "dataobjects/selection_criteria.h"
#include "interfaces/vantrel_folder_interface.h"
#include "platform/com/code_page.h"

#include <algorithm>

namespace {

// A null BSTR reads as an empty text. The length comes from SysStringLen, not from a search for
// the terminator.
std::u16string Text(BSTR text) {
    return text != nullptr ? std::u16string(text, SysStringLen(text)) : std::u16string();
}

// The numeric ADO types whose values take a decimal comma as the point.
bool IsNumericType(LONG type) {
    return type == 131 || type == 4 || type == 5 || type == 14 || type == 139;
}

// Raises only a to z and involves no locale; other letters stay as they are. That is enough for
// comparing with ASC and DESC.
std::u16string AnsiUpper(const std::u16string& text) {
    std::u16string upper = text;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](char16_t c) {
        return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
    });
    return upper;
}

} // namespace

// Gives the sort text without its direction, so "NAME DESC" becomes "NAME". When no direction was
// given there is nothing to cut and the text passes unchanged.
std::u16string CVantrelSelection::GetSortFieldName() {
    const CritSecGuard guard(&m_definitionLock);
    const std::u16string sortText = GetSortText();
    if (m_directionGiven != 1)
        return sortText;
    // The search is case-sensitive, which works because SetSortFields stores the direction in
    // capitals. If neither word is found, end is npos and substr takes the whole text.
    size_t end = sortText.find(u" DESC");
    if (end == std::u16string::npos)
        end = sortText.find(u" ASC");
    std::u16string name = sortText.substr(0, end);
    // With two blanks before DESC the cut leaves one behind the name, which goes here. For a text
    // of blanks only, npos + 1 is 0 and the name becomes empty.
    name.erase(name.find_last_not_of(u' ') + 1);
    return name;
}

namespace {

// The steps shared by the AND and OR forms of a field condition.
HRESULT AddFieldCriterium(IVantrelFolder* folder, CComBSTR& criteria, BSTR Field, BSTR value,
                          BSTR Operator, std::u16string_view joiner) {
    // The caller must hold the definition lock, since criteria is its m_criteria. Without a folder
    // the type stays zero, which IsNumericType does not accept, so a comma in the value is kept.
    LONG fieldNo = -1;
    FieldTypeEnum type{};
    if (folder != nullptr) {
        folder->GetFieldNo(Field, &fieldNo);
        folder->GetFieldType(fieldNo, &type);
    }
    // Criteria "A = 1" with field B, operator ">", value "3,5" and the AND joiner become "A = 1
    // AND B > 3.5" if B is numeric. A null or empty value gives "B IS NULL" whatever the operator.
    std::u16string text = Text(criteria);
    dataobjects::AppendFieldCriterium(text, Text(Field), Text(value), Text(Operator),
                                      IsNumericType(static_cast<LONG>(type)), joiner);
    criteria = text.c_str();
    return S_OK;
}

} // namespace

// The catch-all turns a C++ exception, such as a failed allocation, into E_FAIL, so that none
// leaves through the COM method.
HRESULT CVantrelSelection::AddANDCriterium(BSTR Field, BSTR value, BSTR Operator) {
    try {
        const CritSecGuard guard(&m_definitionLock);
        return AddFieldCriterium(m_folder, m_criteria, Field, value, Operator, u" AND ");
    } catch (...) {
        errplog(2099, "Unhandled Exception in CVantrelSelection::AddANDCriterium");
        return E_FAIL;
    }
}

// Adds no parentheses, unlike Or: "A = 1 AND B = 2" becomes "A = 1 AND B = 2 OR C = 3", where SQL
// binds the AND first.
HRESULT CVantrelSelection::AddORCriterium(BSTR Field, BSTR value, BSTR Operator) {
    try {
        const CritSecGuard guard(&m_definitionLock);
        return AddFieldCriterium(m_folder, m_criteria, Field, value, Operator, u" OR ");
    } catch (...) {
        errplog(2102, "Unhandled Exception in CVantrelSelection::AddORCriterium");
        return E_FAIL;
    }
}

// Only the criteria go; the sort and the entries already read stay.
HRESULT CVantrelSelection::ClearCriteria() {
    const CritSecGuard guard(&m_definitionLock);
    m_criteria.Empty();
    return S_OK;
}

HRESULT CVantrelSelection::And(BSTR Criterium) {
    try {
        const CritSecGuard guard(&m_definitionLock);
        // The new text is composed in a local copy, so an exception while composing leaves the old
        // criteria in place. "A=1 OR B=2" joined with "C=" gives "(A=1 OR B=2) AND C IS NULL".
        std::u16string criteria = Text(m_criteria);
        dataobjects::AppendAndCriterium(criteria, Text(Criterium));
        m_criteria = criteria.c_str();
        return S_OK;
    } catch (...) {
        errplog(2103, "Unhandled Exception in CVantrelSelection::And");
        return E_FAIL;
    }
}

HRESULT CVantrelSelection::Or(BSTR Criterium) {
    try {
        const CritSecGuard guard(&m_definitionLock);
        std::u16string criteria = Text(m_criteria);
        // The old criteria are always enclosed: "A=1" and "B=2" give "( A=1 ) OR B=2". A trailing
        // "=" is not turned into IS NULL here as it is in And.
        dataobjects::AppendOrCriterium(criteria, Text(Criterium));
        m_criteria = criteria.c_str();
        return S_OK;
    } catch (...) {
        errplog(2104, "Unhandled Exception in CVantrelSelection::Or");
        return E_FAIL;
    }
}

HRESULT CVantrelSelection::SetSortFields(BSTR Fields, BSTR SortDirection) {
    try {
        const CritSecGuard guard(&m_definitionLock);
        // The old sort is dropped before the new field is checked, so a refused field leaves the
        // selection with no sort text.
        m_sortText.Empty();
        m_sortDirection.Empty();
        const std::string field = platform::com::BstrToAnsi(Fields);
        CComBSTR folderName;
        const bool named = m_folder != nullptr && SUCCEEDED(m_folder->get_Name(&folderName));
        const std::string folder = folderName.ToAnsi();
        LONG fieldNo = -1;
        if (m_folder != nullptr)
            m_folder->GetFieldNo(Fields, &fieldNo);
        // The number is still -1 when there is no folder to ask, so a sort field cannot be set
        // before the folder.
        if (fieldNo == -1) {
            if (named)
                errplog(2053, "DBOrder : Fieldname %s not found in Folder %s", field.c_str(),
                        folder.c_str());
            else
                errplog(2053, "DBOrder : Fieldname %s not found in Folder", field.c_str());
            return E_FAIL;
        }
        // Capitals are needed beyond this comparison: GetSortFieldName and GetPosNearSortValue
        // look for the direction in exactly this form.
        const std::u16string direction = AnsiUpper(Text(SortDirection));
        m_directionGiven = direction == u"ASC" || direction == u"DESC" ? 1 : 0;
        // A wrong direction is only logged. The field is still set, without a direction, and the
        // method succeeds.
        if (!direction.empty() && m_directionGiven == 0) {
            const std::string given = platform::com::BstrToAnsi(SortDirection);
            if (named)
                errplog(2053,
                        "DBOrder: Wrong Sort-Direction '%s' in Folder %s\nAccepted values are "
                        "'DESC' or 'ASC' (caseinsensitive)",
                        given.c_str(), folder.c_str());
            else
                errplog(2053,
                        "DBOrder: Wrong Sort-Direction '%s'\nAccepted values are 'DESC' or "
                        "'ASC' (caseinsensitive)",
                        given.c_str());
        }
        std::u16string sortText = Text(Fields);
        // "name" with "desc" is stored as "name DESC", and the direction is also kept by itself
        // for GetPosNearSortValue.
        if (m_directionGiven == 1) {
            sortText += u" " + direction;
            m_sortDirection = direction.c_str();
        }
        m_sortText = sortText.c_str();
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}
