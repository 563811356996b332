/*
 * Formats trace lines for statements and results and hands them to errplog. Both writers ask
 * proc_log_on first, so a run without tracing does no formatting. The statement writer takes its
 * condition text from proc_condition_text, which itself does not look at the mask.
 */
#include "types/proc_trace.h"

#include "base/error_log.h"
#include "base/heap_text.h"
#include "interfaces/session.h"
#include "script/expr_symbols.h"
#include "script/vtl_db_wd.h"

#include <cstring>

namespace {

constexpr int kStatementTraceMask = 0x20 | 0x8 | 0x4;
// The most characters of a condition that a trace line shows.
constexpr std::size_t kConditionShown = 100;

const char* FolderOrNoDb(VTL_DB_WD* context) {
    const char* name = context != nullptr ? context->getFolderName() : "";
    return *name != '\0' ? name : "no DB";
}

} // namespace

bool proc_log_on(const PROC_CTX& run) {
    // All three bits must be set: a mask of 0x2C passes, 0x28 does not.
    return run.session != nullptr &&
           (run.session->GetTestMask() & kStatementTraceMask) == kStatementTraceMask;
}

// Cuts at the first '=' only, so a printed "c=a=b" yields "a=b".
std::string proc_condition_text(const PROC_CTX& run, const char* name) {
    char* printed = dumpfun(run.symbols, name);
    std::string text;
    const char* equals = printed != nullptr ? std::strchr(printed, '=') : nullptr;
    if (equals != nullptr)
        text = equals + 1;
    else if (name != nullptr)
        text = name;
    // equals points into this buffer, so it is freed only after the copy into text.
    mem_free(printed);
    return text;
}

void proc_log_statement(VTL_DB_WD* context, const PROC_CTX& run, const char* keyword,
                        const char* condition, const char* truth) {
    if (!proc_log_on(run))
        return;
    std::string printed;
    if (condition != nullptr)
        printed = proc_condition_text(run, condition);
    // The literal 100 in the format must match kConditionShown: 100 characters print whole, 101
    // print as the first 100 plus the dots.
    errplog(5162, "(%d(%d):%s)      %s%s%.100s%s%s%s%s", run.session->GetSessionNumber(),
            static_cast<int>(run.session->GetReferenceCount()), FolderOrNoDb(context), keyword,
            condition != nullptr ? "(" : "", printed.c_str(),
            printed.size() > kConditionShown ? "..." : "", condition != nullptr ? ")" : "",
            truth != nullptr ? " -> " : "", truth != nullptr ? truth : "");
}

void proc_log_result(VTL_DB_WD* context, const PROC_CTX& run, const char* keyword, int value) {
    if (!proc_log_on(run))
        return;
    errplog(5162, "(%s)      %s(%d);", FolderOrNoDb(context), keyword, value);
}
