// "___DWFUpdateSync": the DWF file of a document container, made once across processes.
#include "functions/builtins/dwf_update_sync_func.h"

#include "base/error_log.h"
#include "base/file_ops.h"
#include "base/heap_text.h"
#include "base/number_text.h"
#include "base/path_text.h"
#include "base/semaphore_file.h"
#include "base/text_scan.h"
#include "interfaces/script_literal.h"
#include "interfaces/session.h"
#include "script/vtl_db_wd.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

namespace builtins {

namespace {

// The error-log code of a container path that cannot be handed over.
constexpr int kRefusedPath = 3497;

} // namespace

int CreateDwfUnderSemaphore(ISession& session, VTL_DB_WD* context, const char* containerPath,
                            int result) {
    // A semaphore older than this was left by a holder that died.
    constexpr std::int64_t kStaleSeconds = 43200;
    std::string semaphorePath(containerPath);
    strip_ext(semaphorePath.data(), semaphorePath.c_str());
    semaphorePath.resize(std::strlen(semaphorePath.c_str()));
    semaphorePath += ".semdwf";
    // A folder that cannot be made fails the semaphore's lock below.
    (void)f_mkpath(semaphorePath.c_str());

    SemaphoreFile semaphore(semaphorePath.c_str(), session.GetEnvString("USERID").c_str());
    semaphore.SetTimeout(kStaleSeconds);
    if (!semaphore.Lock())
        return result;
    // The container's path is data for "CreateDWF": one word, its markers escaped. A path that
    // holds both kinds of quote cannot be one word and is not handed over.
    const std::optional<std::string> word = subst_quoted_word(containerPath);
    if (word)
        result = session.DispatchFunction(context, "CreateDWF", word->c_str(), "");
    else
        errplog(kRefusedPath,
                "___DWFUpdateSync: the container \"%s\" holds both kinds of quote: "
                "CreateDWF is not called",
                containerPath);
    semaphore.Release();
    return result;
}

} // namespace builtins

int CDwfUpdateSync_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char*) {
    const int result = bounded_atoi(argument);
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    ISession* session = GetUser();
    if (wd == nullptr || wd->getIRecordBuffer() == nullptr || session == nullptr)
        return result;
    // The document type's container file for automatic DWF files.
    char* container = heap_text_failure_as_none(Substitute(wd, "#(DTY:ContainerAutoDWF)"));
    if (empty(container)) {
        str_free(&container);
        return result;
    }
    const int made = builtins::CreateDwfUnderSemaphore(*session, wd, container, result);
    str_free(&container);
    return made;
}
