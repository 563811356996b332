#include "session/user_administration_argument.h"

namespace session {

std::string UserAdministrationForRelaArgument(const std::string& userId, const char* statements) {
    // The literal is read twice: as an environment text, where "$$" gives "$", and as SQL, where
    // a doubled quote is one quote inside the literal.
    std::string literal;
    for (const char c : userId) {
        if (c == '\'' || c == '$')
            literal += c;
        literal += c;
    }
    return "db=Folder_UserAdministration \"UPPER(USERID)=UPPER('" + literal +
           "')\" ___Environment " + (statements ? statements : "");
}

} // namespace session
