// "___SelectDirectory": a directory chosen by the user.
#include "functions/builtins/select_directory_func.h"
#include "base/heap_text.h"

#include "base/auto_char_ptr.h"
#include "interfaces/session.h"

// Substitutes both texts and returns the session dialog's answer as it is, or -1 without a
// session. The substituted texts are owned here and outlive the dialog call.
int CSeleDirectory_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char* text) {
    ISession* session = GetUser();
    if (session == nullptr)
        return -1;
    const CAutoCharPtr substituted(heap_text_failure_as_none(Substitute(context, argument)));
    const CAutoCharPtr message(heap_text_failure_as_none(Substitute(context, text)));
    return session->SelectDirectoryDialog(substituted.text(), message.get());
}
