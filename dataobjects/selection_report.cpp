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
    const std::string folderName = folder != nullptr ? folder->GetNameRef().ToAnsi() : "";
    // The database's error that the failing call left on the thread: the session's report takes
    // it, and afterwards it is written to the error log and left for the caller of the method.
    CComPtr<IErrorInfo> databaseError;
    try {
        std::rethrow_exception(caught);
    } catch (const _com_error& e) {
        GetErrorInfo(0, &databaseError);
        SetErrorInfo(0, databaseError);
        if (session != nullptr)
            session->ReportComError(e, code);
    } catch (long) {
        GetErrorInfo(0, &databaseError);
        SetErrorInfo(0, databaseError);
        if (session != nullptr)
            session->ReportErrorInfo(code);
    } catch (...) {
        if (folder != nullptr)
            errplog(code, "Unhandled Exception in %s%sFolder=%s", what, separator,
                    folderName.c_str());
        else
            errplog(code, "Unhandled Exception in %s", what);
    }
    if (databaseError == nullptr)
        return;
    CComBSTR description;
    databaseError->GetDescription(&description);
    if (folder != nullptr)
        errplog(code, "Error in %s%sFolder=%s: %s", what, separator, folderName.c_str(),
                description.ToAnsi().c_str());
    else
        errplog(code, "Error in %s: %s", what, description.ToAnsi().c_str());
    SetErrorInfo(0, databaseError);
}

} // namespace dataobjects
