/*
 * Builds a trace line's action text from the code and the container's name and passes it to the
 * session's object model.
 */
#include "types/type_trace.h"

#include "interfaces/session.h"
#include "types/module_container.h"
#include "types/object_model.h"

#include <string>

void TraceTypeCall(ISession* session, int code, const CModuleContainer& container,
                   const char* name) {
    CObjectModel* model = session != nullptr ? session->GetObjectModel() : nullptr;
    if (model == nullptr)
        return;
    // Any code other than the first two, not just kTraceBuildMenu, gets the menu text.
    const char* action = code == kTraceCallFunction   ? "CallFunction in "
                         : code == kTraceFindFunction ? "FindFunction in "
                                                      : "BuildMenu in ";
    model->Trace(code, (action + container.GetName()).c_str(), name);
}
