#include "functions/shell/shell_entry_functions.h"

#include "base/cur_dir_keeper.h"
#include "base/error_log.h"
#include "base/heap_text.h"
#include "base/text_scan.h"
#include "functions/framework/public_func_list.h"
#include "functions/shell/vtl_sh_call.h"
#include "interfaces/session.h"
#include "script/vtl_db_wd.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <strings.h>
#include <vector>

namespace {

// The function of that name in the table, looked up once and kept (the table never drops one).
CPublicFuncVTL* Cached(CPublicFuncList* table, CPublicFuncVTL*& cache, const char* name) {
    if (cache == nullptr && table != nullptr)
        cache = table->Find(name);
    return cache;
}

constexpr const char* kCommandWindow = "cmd.exe";
constexpr const char* kMarker = "vtlfunc(";

} // namespace

int CShell_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char* text) {
    int result = -2;
    std::string line;
    if (empty(argument)) {
        ISession* session = GetUser();
        const int prompt =
            session != nullptr
                ? session->StringPromptToBuffer("___Shell", m_lastLine, kLineBufferSize)
                : 0;
        if (prompt == 1) {
            std::vector<char> trimmed(std::strlen(m_lastLine) + 1);
            line = trim(trimmed.data(), m_lastLine);
        } else if (prompt == 0) {
            std::strcpy(m_lastLine, kCommandWindow);
            line = kCommandWindow;
        } else {
            errplog(3550, "___Shell: Argument is empty");
            return prompt;
        }
        result = 0;
    } else {
        line = skipspace(argument);
    }
    if (strncasecmp(line.c_str(), kMarker, std::strlen(kMarker)) == 0) {
        const std::size_t close = line.find(')', std::strlen(kMarker));
        line = close != std::string::npos ? line.substr(close + 1) : std::string();
        if (empty(line.c_str()))
            errplog(3550, "___Shell: Argument is empty ( behind vtlfunc())");
    }
    CPublicFuncVTL* xExecute = Cached(GetList(), m_xExecute, "___xExecute");
    if (xExecute == nullptr) {
        errplog(3510, "___Shell: internal Error ___xExecute not found ");
        return result;
    }
    return xExecute->Execute(context, line.c_str(), text);
}

int CXExecute_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char*) {
    if (empty(argument))
        return -1;
    // Each value the line takes in enters it as data of a shell line; a value it cannot carry
    // leaves no line (logged by the substitution) and nothing runs.
    const std::unique_ptr<char, void (*)(void*)> line(
        heap_text_failure_as_none(Substitute(context, argument, SubstLineKind::ShellLine)),
        mem_free);
    if (empty(line.get())) {
        errplog(3510, "___xExecute: Argument is empty");
        return -1;
    }
    CPublicFuncVTL* shellnoSubst = Cached(GetList(), m_shellnoSubst, "___ShellnoSubst");
    if (shellnoSubst == nullptr) {
        errplog(3510, "___xExecute: internal Error ___ShellnoSubst not found ");
        return -1;
    }
    return shellnoSubst->Execute(context, line.get(), nullptr);
}

int CExecute_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char* text) {
    if (empty(argument))
        return -2;
    CPublicFuncVTL* xExecute = Cached(GetList(), m_xExecute, "___xExecute");
    if (xExecute == nullptr) {
        errplog(3510, "___Execute: internal Error ___xExecute not found ");
        return -2;
    }
    VTL_DB_WD copy(as_vtl_db_wd(context));
    copy.setIRecordBuffer(nullptr);
    copy.setIFolder(nullptr);
    copy.setISelection(nullptr);
    str_free(&copy.folderName); // the name of the folder just removed
    return xExecute->Execute(&copy, argument, text);
}

CShellnoSubst_PubFunc::CShellnoSubst_PubFunc(CPublicFuncList* list, const char* name, int flags)
    : CPublicFuncVTL(list, name, flags),
      m_shellFuncs(list != nullptr ? list->GetOwner() : nullptr) {}

int CShellnoSubst_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char*) {
    if (empty(argument))
        return -2;
    std::vector<char> line;
    try {
        line.assign(argument, argument + std::strlen(argument) + 1);
    } catch (const std::bad_alloc&) {
        errplog(3559, "Out of Memory");
        return -2;
    }
    // Commands of the line may change the current directory; the caller keeps its own.
    CurDirKeeper keeper;
    return vtl_sh_call(m_shellFuncs, as_vtl_db_wd(context), line.data());
}
