#include "functions/framework/builtin_log.h"

#include "base/error_log.h"
#include "interfaces/session.h"
#include "script/vtl_db_wd.h"

#include <cstdarg>
#include <string>

namespace builtins {

void LogCallLine(int code, ISession* session, VTL_DB_WD* context, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = base::FormatText(format, args);
    va_end(args);
    errplog(code, "(%d(%d):%s)%s", session != nullptr ? session->GetSessionNumber() : 0,
            session != nullptr ? static_cast<int>(session->GetReferenceCount()) : 0,
            context != nullptr ? context->getFolderName() : "", text.c_str());
}

} // namespace builtins
