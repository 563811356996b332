/*
 * Recognises the call by its context, closing parenthesis and keyword, declining with a count of 0
 * on a miss, and then answers with a fixed word for the session's role.
 */
#include "script/subst_app_role.h"

#include "base/text_scan.h"
#include "interfaces/application_role.h"
#include "interfaces/session.h"
#include "script/subst_scan.h"
#include "script/vtl_db_wd.h"

#include <string_view>

namespace {

constexpr std::string_view kKeyword = "AppRole";

// The first test that holds decides, so a role answering to two of them gets the earlier word. No
// role gives an empty text.
const char* role_name(const IApplicationRole* role) {
    if (role == nullptr)
        return "";
    if (role->IsOffice())
        return "office ";
    if (role->IsJobServer())
        return "jobserver ";
    if (role->IsReplicator())
        return "replicator ";
    return "";
}

} // namespace

SubstResult SubstAppRole::Substitute(void* context, const char* text, int* consumed) {
    if (consumed != nullptr)
        *consumed = 0;
    if (text == nullptr || *text != '(' || as_vtl_db_wd(context) == nullptr)
        return SubstResult::declined();
    const char* close = find_closing(text, '(', ')');
    if (close == nullptr)
        return SubstResult::declined();
    const char* start = skipspace(text + 1);
    if (!subst_starts_nocase(start, kKeyword))
        return SubstResult::declined();
    const char* after = start + kKeyword.size();
    // Looks past blanks, so "(AppRole : x)" and "(AppRole)" pass, while "(AppRoles)" is declined
    // as a longer word.
    const char follower = *skipspace(after);
    if (!subst_white(*after) && follower != ':' && follower != ')')
        return SubstResult::declined();
    if (consumed != nullptr)
        *consumed = static_cast<int>(close - text + 1);
    ISession* session = getUser();
    return SubstResult::replaced(
        role_name(session != nullptr ? session->GetApplicationRole() : nullptr));
}
