#include "script/subst_parts.h"

#include "base/error_log.h"
#include "base/heap_text.h"
#include "base/text_scan.h"
#include "interfaces/session.h"
#include "interfaces/vantrel_folder_interface.h"
#include "interfaces/vantrel_selection_interface.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_ptr.h"
#include "script/subst_scan.h"
#include "script/vtl_db_wd.h"

#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr const char* kPartCriterion = "RELATIONSHIP_ID='QEL.XREF.DOC.PART'";
// The test mask bits that all must be set for a missing record to be reported.
constexpr int kReportMissingRecord = 0x2C;

CComBSTR bstr(std::string_view text) {
    return CComBSTR(text);
}

// The recognised call: "(" and blanks, then one of the keywords; the closing parenthesis and the
// keyword found (its index), or no keyword.
struct PartCall {
    const char* close = nullptr;
    const char* after = nullptr; // right behind the keyword
    int keyword = -1;
};

PartCall recognise(void* context, const char* text, const std::string_view* keywords, int count) {
    PartCall call;
    if (text == nullptr || as_vtl_db_wd(context) == nullptr)
        return call;
    const char* open = skipspace(text);
    call.close = *open == '(' ? find_closing(open, '(', ')') : nullptr;
    if (call.close == nullptr)
        return call;
    const char* start = skipspace(open + 1);
    for (int i = 0; i < count && call.keyword < 0; ++i) {
        if (subst_starts_nocase(start, keywords[i])) {
            call.keyword = i;
            call.after = start + keywords[i].size();
        }
    }
    return call;
}

// The selection of XREF_ELEMENT for the current element, before its criteria: null (logged with
// the keyword) when the record, its key, the folder or the selection cannot be had; key receives
// the element's key as a number, none when it is no number (an element no link can name).
CComPtr<IVantrelSelection> link_selection(ISession* session, VTL_DB_WD& wd, const char* keyword,
                                          std::optional<std::string>& key) {
    const char* folderName = wd.getFolderName();
    if (wd.getIRecordBuffer() == nullptr) {
        if (session != nullptr &&
            (session->GetTestMask() & kReportMissingRecord) == kReportMissingRecord)
            errplog(4717, "(%s) #(%s): current Recordbuffer needed!", folderName, keyword);
        return nullptr;
    }
    char* value = wd.getFieldValueAt(wd.getFieldNo("QELKEY"));
    const std::string text = value != nullptr ? value : "";
    str_free(&value);
    if (empty(text.c_str())) {
        errplog(4717, "(%s) #(%s): Error getting QELKEY at current Element", folderName, keyword);
        return nullptr;
    }
    CComPtr<IVantrelFolder> folder;
    if (session == nullptr || FAILED(session->GetFolder(bstr("XREF_ELEMENT"), &folder)) ||
        folder == nullptr) {
        errplog(4717, "(%s) #(%s): Error getting Folder XREF_ELEMENT", folderName, keyword);
        return nullptr;
    }
    CComPtr<IVantrelSelection> selection;
    if (FAILED(folder->CreateSelection(&selection)) || selection == nullptr) {
        errplog(4717, "(%s) #(%s): Error creating SelectionObject", folderName, keyword);
        return nullptr;
    }
    key = subst_sql_number(text);
    selection->ClearCriteria();
    return selection;
}

// The relationship written after the keyword (its blanks and one colon with its blanks skipped)
// up to white space, a colon or the closing parenthesis, as an SQL text literal; a relationship
// written in single quotes is read as such a literal first. None when nothing is written.
std::optional<std::string> relationship(const char* after, const char* close) {
    const char* p = skipspace(after);
    if (*p == ':')
        p = skipspace(p + 1);
    const char* end = p;
    while (end < close && !subst_white(*end) && *end != ':')
        ++end;
    std::string_view written(p, static_cast<std::size_t>(end - p));
    if (written.empty())
        return std::nullopt;
    if (written.front() != '\'')
        return subst_sql_literal(written);
    std::string value;
    for (std::size_t i = 1; i < written.size(); ++i) {
        if (written[i] == '\'') {
            if (i + 1 >= written.size() || written[i + 1] != '\'')
                break;
            ++i;
        }
        value += written[i];
    }
    return subst_sql_literal(value);
}

} // namespace

SubstResult SubstHasPart::Substitute(void* context, const char* text, int* consumed) {
    if (consumed != nullptr)
        *consumed = 0;
    static constexpr std::string_view kKeywords[] = {"HasPart"};
    const PartCall call = recognise(context, text, kKeywords, 1);
    if (call.keyword < 0)
        return SubstResult::declined();
    if (consumed != nullptr)
        *consumed = static_cast<int>(call.close - text + 1);
    VTL_DB_WD& wd = *as_vtl_db_wd(context);
    std::optional<std::string> key;
    CComPtr<IVantrelSelection> selection = link_selection(getUser(), wd, "HasPart", key);
    if (selection == nullptr)
        return SubstResult::removed();
    LONG count = 0;
    const bool read =
        key && SUCCEEDED(selection->And(bstr(kPartCriterion))) &&
        SUCCEEDED(selection->AddANDCriterium(bstr("PARENT_QELKEY"), bstr(*key), bstr("="))) &&
        SUCCEEDED(selection->DoUpdate()) && SUCCEEDED(selection->get_Count(&count));
    return SubstResult::replaced(read && count > 0 ? "1" : "0");
}

SubstResult SubstGetPartQELKEYs::Substitute(void* context, const char* text, int* consumed) {
    if (consumed != nullptr)
        *consumed = 0;
    static constexpr std::string_view kKeywords[] = {"GetPartQELKEYs", "GetChildQELKEYs",
                                                     "GetParentQELKEYs"};
    const PartCall call = recognise(context, text, kKeywords, 3);
    if (call.keyword < 0)
        return SubstResult::declined();
    if (consumed != nullptr)
        *consumed = static_cast<int>(call.close - text + 1);
    VTL_DB_WD& wd = *as_vtl_db_wd(context);
    const std::string keyword(kKeywords[call.keyword]);
    const bool parts = call.keyword == 0;
    const bool parents = call.keyword == 2;
    std::optional<std::string> key;
    CComPtr<IVantrelSelection> selection = link_selection(getUser(), wd, keyword.c_str(), key);
    if (selection == nullptr || !key)
        return SubstResult::removed();
    const std::optional<std::string> relation =
        parts ? std::nullopt : relationship(call.after, call.close);
    HRESULT hr = S_OK;
    if (parts)
        hr = selection->And(bstr(kPartCriterion));
    else if (relation)
        hr = selection->AddANDCriterium(bstr("RELATIONSHIP_ID"), bstr(*relation), bstr("="));
    const char* keyField = parents ? "CHILD_QELKEY" : "PARENT_QELKEY";
    const char* sortField = parents ? "PARENT_QELKEY" : "CHILD_QELKEY";
    LONG count = 0;
    if (FAILED(hr) || FAILED(selection->AddANDCriterium(bstr(keyField), bstr(*key), bstr("="))) ||
        FAILED(selection->SetSortFields(bstr(sortField), bstr("ASC"))) ||
        FAILED(selection->DoUpdate()) || FAILED(selection->get_Count(&count)))
        count = 0;
    std::string keys;
    for (LONG i = 0; i < count; ++i) {
        CComBSTR value;
        if (SUCCEEDED(selection->GetSortValueAt(i, &value)))
            keys += (keys.empty() ? "" : " ") + value.ToAnsi();
    }
    if (keys.empty())
        return SubstResult::removed();
    return SubstResult::replaced(std::move(keys));
}
