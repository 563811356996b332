// "___PerfLog": the session's performance trace.
#include "functions/builtins/perf_log_func.h"

#include "base/performance_manager.h"
#include "base/text_scan.h"
#include "interfaces/session.h"
#include "script/qelenv.h"

#include <cstdlib>
#include <string>
#include <strings.h>

int CPerfLog_PubFunc::Execute(VTL_DB_WD*, const char* argument, const char*) {
    ISession* session = GetUser();
    if (empty(argument) || session == nullptr)
        return -1;
    const char* word = skipspace(argument);
    if ((*word >= '0' && *word <= '9') || *word == '+' || *word == '-') {
        const long mask = std::strtol(word, nullptr, 10);
        session->GetPerformanceManager().SetMask(static_cast<DWORD>(mask));
        session->GetEnvironment().putLong("_PERF_MASK_", mask);
    } else if (strncasecmp(word, "write", 5) == 0) {
        session->GetPerformanceManager().WriteLog("VTLPerf.log");
    }
    return 0;
}
