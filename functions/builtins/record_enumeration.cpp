// The per-record enumeration of a named selection through the callback object.
#include "functions/builtins/record_enumeration.h"

#include "base/error_log.h"
#include "base/text_scan.h"
#include "dataobjects/named_selection.h"
#include "functions/builtins/rec_buf_function.h"
#include "interfaces/session.h"
#include "platform/com/com_ptr.h"
#include "script/vtl_db_wd.h"

namespace {

// The test-mask bits under which stopped enumerations are traced.
constexpr int kTraceBits = 0x2C;

} // namespace

int call_pub_func_for_Selection(VTL_DB_WD* context, const char* name, const char* function,
                                const char* argument, const char* text) {
    constexpr int kRefused = -1;
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    ISession* session = wd != nullptr ? wd->getCU() : nullptr;
    if (session == nullptr || empty(name) || empty(function))
        return kRefused;
    VTL_DB_WD child(*wd);
    child.setIRecordBuffer(nullptr);
    child.setIFolder(nullptr);
    child.setISelection(nullptr);
    CRecBufFunction* object = nullptr;
    if (FAILED(CRecBufFunction::Create(&child, function, argument, text, &object)))
        return kRefused;
    const CComPtr<CRecBufFunction> callback(object);

    session->SetBreakEnum(0);
    const int walked = session->GetNamedSelectionRegistry()->EnumSelection(name, callback);
    session->SetBreakEnum(0);
    // The first failure of the calls; else a walk that could not read a record fails; else the
    // stop value.
    int result = callback->GetAnswer();
    if (result == 0 && walked != -1 && FAILED(walked)) {
        errplog(3689, "call_pub_func_for_Selection(): a record of the selection %s cannot be read",
                name);
        result = kRefused;
    }
    if (result == 0)
        result = callback->GetStop();
    if (result != 0 && (session->GetTestMask() & kTraceBits) == kTraceBits)
        errplog(3689, "call_pub_func_for_Selection(): Selection_Enum() -> %d. SelectionId=%s",
                result, name);
    return result;
}
