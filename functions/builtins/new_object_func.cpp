// "___New_Object": a new element of a type, made by the modules of the object model.
#include "functions/builtins/new_object_func.h"

#include "base/text_scan.h"
#include "functions/framework/pubfunc_callsource.h"
#include "functions/framework/public_func_list.h"
#include "interfaces/session.h"
#include "types/object_model.h"

namespace {

// The rights bits of the letters W and C.
constexpr int kRightWrite = 0x2;
constexpr int kRightCreate = 0x8;

} // namespace

int CNewObjectFact_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char* text) {
    const int source = pubfunc_callsource(text);
    if (source < 0) {
        ISession* session = GetUser();
        return session ? session->DispatchFunction(context, "New_Object", argument, text)
                       : CPublicFuncList::kUnknownName;
    }
    if (empty(argument))
        return 0;
    switch (source) {
    case kCallSourceCheckCond1:
        return 1;
    case kCallSourceCheckCond2: {
        CObjectModel* objectModel = GetObjectModel();
        if (objectModel == nullptr)
            return 0;
        constexpr int kNeeded = kRightWrite | kRightCreate;
        return (objectModel->GetElementTypeRights(argument) & kNeeded) == kNeeded ? 1 : 0;
    }
    default:
        return 0;
    }
}
