/*
 * Checks the form of the call strictly, logging a wrong form once the keyword is seen, and then
 * asks the session for the id.
 */
#include "script/subst_autologin.h"

#include "base/error_log.h"
#include "base/text_scan.h"
#include "interfaces/session.h"
#include "script/subst_scan.h"

#include <string>
#include <string_view>

namespace {

constexpr std::string_view kKeyword = "AutologinId";

} // namespace

SubstResult subst_AutologinID::Substitute(void*, const char* text, int* consumed) {
    if (consumed != nullptr)
        *consumed = 0;
    if (text == nullptr)
        return SubstResult::declined();
    const char* open = skipspace(text);
    const char* close = nullptr;
    // Without "(" the keyword is still looked for at the first non-blank, so that its use without
    // parentheses can be logged.
    const char* name = open;
    if (*open == '(') {
        close = find_closing(open, '(', ')');
        name = skipspace(open + 1);
    }
    if (!subst_starts_nocase(name, kKeyword))
        return SubstResult::declined();
    if (close == nullptr) {
        errplog(4713, "#(AutologinId) always with ()");
        return SubstResult::declined();
    }
    if (skipspace(name + kKeyword.size()) != close) {
        errplog(4713, "#(AutologinId) always directly surrounded by ()");
        return SubstResult::declined();
    }
    // Counted from text, not from "(": " (AutologinId)" with one leading blank gives 14.
    if (consumed != nullptr)
        *consumed = static_cast<int>(close - text + 1);
    ISession* session = getUser();
    std::string id;
    if (session == nullptr || session->GetAutologinID(id) != 0 || id.empty())
        return SubstResult::removed();
    return SubstResult::replaced(std::move(id));
}
