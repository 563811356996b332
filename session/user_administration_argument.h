#pragma once
// The arguments of ___ForRela with which the session runs a call for the user's own
// user-administration record. The user id is written into the record criterion's quoted literal
// itself, so that no id (O'Brien, an id holding "$") can end the literal or be read as a reference.

#include <string>

namespace session {

// "db=Folder_UserAdministration \"UPPER(USERID)=UPPER('<id>')\" <call>" with the id's single
// quotes doubled and each of its "$" written "$$".
std::string UserAdministrationForRela(const std::string& userId, const std::string& call);

// UserAdministrationForRela with the call "___Environment <statements>"; null statements as "".
std::string UserAdministrationForRelaArgument(const std::string& userId, const char* statements);

} // namespace session
