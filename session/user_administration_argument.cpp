#include "session/user_administration_argument.h"

namespace session {

std::string UserAdministrationForRela(const std::string& userId, const std::string& call) {
    // The literal is read twice: as an environment text, where "$$" gives "$", and as SQL, where
    // a doubled quote is one quote inside the literal.
    std::string literal;
    for (const char c : userId) {
        if (c == '\'' || c == '$')
            literal += c;
        literal += c;
    }
    return "db=Folder_UserAdministration \"UPPER(USERID)=UPPER('" + literal + "')\" " + call;
}

std::string UserAdministrationForRelaArgument(const std::string& userId, const char* statements) {
    return UserAdministrationForRela(userId, std::string("___Environment ") +
                                                 (statements ? statements : ""));
}

} // namespace session
