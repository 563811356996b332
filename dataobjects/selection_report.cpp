// The report of a failure caught by a selection method.
#include "dataobjects/selection_report.h"

#include "base/error_log.h"
#include "dataobjects/vantrel_folder.h"
#include "interfaces/session.h"
#include "platform/com/com_error.h"

namespace dataobjects {

void ReportSelectionFailure(std::exception_ptr caught, ISession* session,
                            const CVantrelFolder* folder, int code, const char* what,
                            const char* separator) {
    try {
        std::rethrow_exception(caught);
    } catch (const _com_error& e) {
        if (session != nullptr)
            session->ReportComError(e, code);
    } catch (long) {
        if (session != nullptr)
            session->ReportErrorInfo(code);
    } catch (...) {
        if (folder != nullptr)
            errplog(code, "Unhandled Exception in %s%sFolder=%s", what, separator,
                    folder->GetNameRef().ToAnsi().c_str());
        else
            errplog(code, "Unhandled Exception in %s", what);
    }
}

} // namespace dataobjects
