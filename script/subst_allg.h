#pragma once
// subst_ALLG: the general function of the session's normal substitution list. It answers its 60
// keywords ("SYSDATE", "DBNAME", "INI:", "Tx:", "selection", ...) written after the sign, in
// parentheses or bare, and the escapes of control characters ("#(\t)"), with the format letters
// after a colon. Its recursion guards ("INI:" nesting, "Tx:" and "statusdesc:" calls, "subst"
// variables) belong to the calling thread, so that sessions on other threads never see them.
// Errors go to the error log, never out of the function.

#include "script/subst_func.h"

class subst_ALLG : public SubstFunc {
public:
    using SubstFunc::SubstFunc;

    SubstResult Substitute(void* context, const char* text, int* consumed) override;
    const char* name() const override { return "SubstALLG"; }

    // The error line of a keyword call: "#(keyword...): message" (or "Error !") and the call text
    // from the keyword on, at most 60 characters of it, with "..." when it is longer.
    static void keywordError(int code, const char* keyword, const char* message,
                             const char* callText);
    // keywordError with code 4719 and "recursive use not allowed! ", and with "Parenthesis ()
    // neccesary or not balanced! ".
    static void errRecursive(const char* keyword, const char* callText);
    static void errParenthesis(const char* keyword, const char* callText);
};
