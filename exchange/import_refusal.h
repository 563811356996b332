#pragma once
// How the import tells why it refuses a package, or a part of one it goes on without: a line in
// the error log (code 7501), the reason on the client's status line and, unless the import is
// silent, the client's message box with the stop icon, both through the session's user
// interaction; and the words a failed database call gives as its reason. The session's calling
// thread.

#include "functions/framework/public_func_vtl.h"
#include "platform/com/com_error.h"

#include <string>

namespace exchange {

// The dictionary text of the id substituted in the context, one blank and the detail as it
// stands (a path or a name, which is never substituted).
std::string RefusalReason(const CPublicFuncVTL& function, VTL_DB_WD* context, const char* textId,
                          const std::string& detail);

// Writes "<title>: <reason>" to the error log, the title being the dictionary's text of the id
// substituted in the context, and shows the reason to the user.
void TellImportProblem(const CPublicFuncVTL& function, VTL_DB_WD* context, const char* titleId,
                       const std::string& reason, bool silent);
// The server's reason of a failed database call: the error's description, else its message.
std::string ServerReason(const _com_error& error);

// The server's reason of the failed call that left the thread's current error information (a
// record's write): its description, else a general text; the information is taken.
std::string CurrentErrorReason();

// TellImportProblem under the title "#TxIMP1102" (the import is refused).
void TellImportRefusal(const CPublicFuncVTL& function, VTL_DB_WD* context,
                       const std::string& reason, bool silent);

} // namespace exchange
