// "___OpenArchiv" and "___CloseArchiv": the client's archive views.
#include "functions/builtins/archive_funcs.h"

#include "interfaces/session.h"
#include "script/vtl_db_wd.h"

int COpenArcive_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char*) {
    ISession* session = GetUser();
    if (session == nullptr)
        return -1;
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    // The name goes to the client without substitution, and the call is made even when the context
    // gives no record buffer.
    return static_cast<int>(
        session->UIOpenArchive(argument, wd != nullptr ? wd->getIRecordBuffer() : nullptr));
}

int CCloseArcive_PubFunc::Execute(VTL_DB_WD* context, const char*, const char*) {
    ISession* session = GetUser();
    if (session == nullptr)
        return -1;
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    // The view alone tells the client what to close; without one it gets null and is still asked.
    return static_cast<int>(session->UICloseArchive(wd != nullptr ? wd->getIView() : nullptr));
}
