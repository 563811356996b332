/*
 * Answers a link-type call by substituting its inside first, so that nested calls are resolved
 * before the child type and the optional format are read, and then asking the session for the ids.
 * Up to the child type it declines with a consumed count of 0; from there on the call counts as
 * consumed even when nothing is inserted.
 */
#include "script/subst_link_type.h"

#include "base/error_log.h"
#include "base/text_scan.h"
#include "interfaces/session.h"
#include "platform/com/code_page.h"
#include "platform/com/com_bstr.h"
#include "script/subst_func_list.h"
#include "script/subst_keyword_call.h"
#include "script/subst_scan.h"
#include "script/vtl_db_wd.h"

#include <algorithm>
#include <string>

namespace {

constexpr std::string_view kKeyword = "LinkType";

} // namespace

SubstResult subst_LinkType::Substitute(void* context, const char* text, int* consumed) {
    if (consumed != nullptr)
        *consumed = 0;
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    const std::optional<SubstKeywordCall> call =
        wd != nullptr ? subst_keyword_call(text, kKeyword, true) : std::nullopt;
    if (!call)
        return SubstResult::declined();
    SubstFuncList* list = getList();
    // The outer parentheses are left out, so the list does not meet this same call again and
    // recurse.
    std::optional<std::string> substituted =
        list != nullptr ? list->Substitute(context, std::string(call->keyword, call->close).c_str())
                        : std::nullopt;
    if (!substituted) {
        errplog(4716, "Out of Memory");
        return SubstResult::declined();
    }
    // The bound keeps the cursor inside the text if substitution left it shorter than the keyword.
    char* cursor = skipspace(substituted->data() + std::min(kKeyword.size(), substituted->size()));
    if (*cursor == ':')
        cursor = skipspace(cursor + 1);
    const char* childType = getnextarg(&cursor);
    if (childType == nullptr || *childType == '\0')
        return SubstResult::declined();
    subst_consume_to(consumed, text, call->close);
    ISession* session = getUser();
    CComBSTR ids;
    // Attach takes ownership of the returned string without copying it, and ids frees it.
    if (session != nullptr)
        ids.Attach(session->GetRelationshipIds(wd->getIRecordBuffer(),
                                               platform::com::AnsiToWide(childType).c_str()));
    if (ids.m_str == nullptr)
        return SubstResult::removed();
    std::string result = platform::com::BstrToAnsi(ids);
    if (cursor != nullptr && *cursor == ':')
        subst_format(result, skipspace(cursor + 1));
    return SubstResult::replaced(std::move(result));
}
