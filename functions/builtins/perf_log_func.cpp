// "___PerfLog": the session's performance trace.
#include "functions/builtins/perf_log_func.h"

#include "base/number_text.h"
#include "base/performance_manager.h"
#include "base/text_scan.h"
#include "interfaces/session.h"
#include "script/qelenv.h"

#include <cstdint>
#include <string>
#include <strings.h>

int CPerfLog_PubFunc::Execute(VTL_DB_WD*, const char* argument, const char*) {
    ISession* session = GetUser();
    if (empty(argument) || session == nullptr)
        return -1;
    const char* word = skipspace(argument);
    if ((*word >= '0' && *word <= '9') || *word == '+' || *word == '-') {
        // A number beyond the mask's 32 bits is refused: its low bits would switch on other
        // categories.
        std::uint32_t mask = 0;
        if (!word32_from_text(word, mask))
            return -1;
        session->GetPerformanceManager().SetMask(mask);
        session->GetEnvironment().putLong("_PERF_MASK_", static_cast<std::int32_t>(mask));
    } else if (strncasecmp(word, "write", 5) == 0) {
        session->GetPerformanceManager().WriteLog("VTLPerf.log");
    }
    return 0;
}
