// The folder's Substitute: the database-specific tokens give the dialect's SQL fragments of the
// folder's connection, every other text runs through the session's substitution lists.
#include "dataobjects/vantrel_folder.h"

#include "base/error_log.h"
#include "base/heap_text.h"
#include "database/vantrel_connection.h"
#include "interfaces/session.h"
#include "platform/com/code_page.h"
#include "script/vtl_db_wd.h"

#include <string>
#include <string_view>

namespace {

// Tokens that must be the whole input, and prefixes followed by their operand.
constexpr std::u16string_view kNullToken = u"#(DB_GET_NULL_STRING)";
constexpr std::u16string_view kYesterdayToken = u"#(DB_GET_YESTERDAY_STRING)";
constexpr std::u16string_view kTodayToken = u"#(DB_GET_TODAY_STRING)";
constexpr std::u16string_view kDatePrefix = u"#(DB_SPECIFIC_DATE ";
constexpr std::u16string_view kDBSpecificPrefix = u"#DB_SPECIFIC_ONLY ";
constexpr std::u16string_view kLockToken = u"#(DBSPEC_EXCLUSIVE_LOCK)";
constexpr std::u16string_view kLengthToken = u"#(DBSPEC_LEN_STRING)";
constexpr std::u16string_view kFileNamePrefix = u"DBSPEC_FILENAME ";
// The date operand is the eight characters of a YYYYMMDD date.
constexpr std::size_t kDateLength = 8;

CComBSTR Wide(std::u16string_view text) {
    return CComBSTR(static_cast<UINT>(text.size()), text.data());
}

// The date's literal in the dialect. Quotes are doubled first: the dialects paste the text
// between quotes as it is, and the text may come from substituted field values. Where the
// dialect gives no literal (no connection, a text it cannot read) the doubled text stays.
CComBSTR DateLiteral(CVantrelConnection& connection, std::u16string_view date) {
    std::u16string doubled;
    for (const char16_t c : date) {
        doubled += c;
        if (c == u'\'')
            doubled += u'\'';
    }
    CComBSTR literal = Wide(doubled);
    try {
        if (SUCCEEDED(connection.GetDateLiteral(literal)))
            return literal;
    } catch (...) {
    }
    return Wide(doubled);
}

} // namespace

HRESULT CVantrelFolder::SubstituteThroughList(const std::string& text, bool databaseSpecific,
                                              CComBSTR& out) {
    if (m_session == nullptr)
        return S_OK;
    VTL_DB_WD context;
    context.setIFolder(this);
    if (databaseSpecific) {
        char* result = m_session->SubstituteDBSpec(&context, text.c_str());
        out = CComBSTR(std::string_view(result != nullptr ? result : ""));
        str_free(&result);
        return S_OK;
    }
    // A call that failed leaves the text as it came and fails the substitution.
    const SubstitutionResult result = m_session->SubstituteFunctions(&context, text.c_str());
    out = CComBSTR(std::string_view(result.textOr(text).value_or("")));
    return result.failed() ? E_FAIL : S_OK;
}

HRESULT CVantrelFolder::Substitute(BSTR InputString, BSTR* pVal) {
    if (pVal == nullptr)
        return E_POINTER;
    *pVal = nullptr;
    try {
        CComBSTR result;
        HRESULT substituted = S_OK;
        if (InputString != nullptr) {
            const std::u16string_view input(InputString, SysStringLen(InputString));
            CVantrelConnection connection(m_session, m_connectionHandle);
            if (input == kNullToken) {
                result = connection.GetNullFunction();
            } else if (input == kYesterdayToken) {
                result = connection.GetDateCondition(false);
            } else if (input == kTodayToken) {
                result = connection.GetDateCondition(true);
            } else if (input.starts_with(kDatePrefix)) {
                result = DateLiteral(connection, input.substr(kDatePrefix.size(), kDateLength));
            } else if (input.starts_with(kDBSpecificPrefix)) {
                substituted = SubstituteThroughList(platform::com::WideToAnsi(input), true, result);
            } else if (input == kLockToken) {
                CComBSTR condition;
                result = connection.GetRightsCondition(condition);
            } else if (input == kLengthToken) {
                result = connection.GetLengthFunction();
            } else if (input.starts_with(kFileNamePrefix)) {
                CComBSTR pattern = Wide(input.substr(kFileNamePrefix.size()));
                result = connection.GetLikeCondition(pattern);
            } else {
                substituted =
                    SubstituteThroughList(platform::com::WideToAnsi(input), false, result);
            }
        }
        if (result.m_str == nullptr)
            result = CComBSTR(u"");
        const HRESULT copied = result.CopyTo(pVal);
        return FAILED(copied) ? copied : substituted;
    } catch (...) {
        // Whatever broke the substitution, its text is not an empty one: the input as it came,
        // and the failure.
        const HRESULT copied = CComBSTR(InputString).CopyTo(pVal);
        errplog(3651, "CVantrelFolder::Substitute: the substitution failed");
        return FAILED(copied) ? copied : E_FAIL;
    }
}
