// "___SelectDirectory": a directory chosen by the user.
#include "functions/builtins/select_directory_func.h"

#include "base/auto_char_ptr.h"
#include "interfaces/session.h"

int CSeleDirectory_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char* text) {
    ISession* session = GetUser();
    if (session == nullptr)
        return -1;
    const CAutoCharPtr substituted(Substitute(context, argument));
    const CAutoCharPtr message(Substitute(context, text));
    return session->SelectDirectoryDialog(substituted.text(), message.get());
}
