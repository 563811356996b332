/*
 * Rethrows the current exception inside its own try block to sort it by type; with no exception
 * being handled, the bare throw would end the program.
 */
#include "database/caught_report.h"

#include "base/error_log.h"
#include "interfaces/session.h"
#include "platform/com/com_error.h"

namespace database {

void ReportCaught(ISession* session, int code, const char* unhandledText) {
    try {
        throw;
    } catch (long) {
        if (session)
            session->ReportErrorInfo(code);
    } catch (const _com_error& e) {
        if (session)
            session->ReportComError(e, code);
    } catch (...) {
        errplog(code, "%s", unhandledText);
    }
}

} // namespace database
