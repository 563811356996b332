#include "functions/framework/dll_module.h"

#include "base/cur_dir_keeper.h"
#include "base/error_log.h"
#include "base/file_search.h"
#include "base/text_scan.h"
#include "functions/framework/dll_public_func.h"
#include "functions/framework/dll_public_func_list.h"
#include "interfaces/dll_callback_block.h"
#include "interfaces/session.h"
#include "platform/os/dynamic_library.h"
#include "platform/os/last_error.h"
#include "platform/os/process_environment.h"
#include "script/cond_func_registry.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

namespace {

bool is_name(const char* name, int length) {
    if (name == nullptr || length == 0)
        return false;
    for (const char* c = name; *c != '\0'; ++c) {
        if (*c != ' ' && *c != '\t')
            return true;
    }
    return false;
}

// The library's file: the name itself, else along VTLDLLPath, else along PATH; empty when
// there is none.
std::string FindLibrary(const char* name, ISession* session) {
    const std::string file = platform::os::LibraryFileName(name);
    const std::string libraryPath = session != nullptr ? session->GetEnvString("VTLDLLPath") : "";
    const std::optional<std::string> searchPath = platform::os::ProcessVariable("PATH");
    char found[PATH_MAX];
    if (f_search(found, file.c_str(), libraryPath.c_str(),
                 searchPath ? searchPath->c_str() : nullptr, sizeof found) == nullptr)
        return std::string();
    // dlopen looks for a name without a folder along the system's library folders only.
    const std::string path = found;
    return path.find('/') == std::string::npos ? "./" + path : path;
}

// The argument count of a condition-function kind; -1 for a value the registry refuses.
int ConditionArguments(std::uint32_t kind) {
    switch (kind) {
    case kDllCondition0:
        return 0;
    case kDllCondition1:
        return 1;
    case kDllCondition2:
        return 2;
    case kDllCondition3:
        return 3;
    default:
        return -1;
    }
}

// The descriptor's name without leading and trailing blanks.
std::string TrimmedName(const char* name) {
    std::string trimmed = name;
    const std::size_t first = trimmed.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    trimmed.erase(0, first);
    trimmed.erase(trimmed.find_last_not_of(" \t") + 1);
    return trimmed;
}

// Registers the descriptor's function: a condition function with the expression language (the
// library then stays loaded), else a public function of the table. A missing export is logged.
void Register(CDllPublicFuncList& list, const DllFunctionDescriptor& descriptor) {
    const std::string name = TrimmedName(descriptor.name);
    FARPROC address = GetProcAddress(list.GetLibrary(), name.c_str());
    if (address == nullptr) {
        errplog(8002, "%s: %s not found", list.GetPath().c_str(), name.c_str());
        return;
    }
    if (const std::uint32_t kind = descriptor.flags & kDllConditionKinds) {
        if (condfunc_register(name.c_str(), ConditionArguments(kind),
                              reinterpret_cast<CondFuncHandler>(address)) == 0)
            list.KeepLoaded();
        return;
    }
    auto function =
        std::make_unique<CPublicFuncDLL>(reinterpret_cast<DllPublicFunction>(address), &list,
                                         name.c_str(), static_cast<int>(descriptor.flags));
    if (list.add(function.get()) != 0)
        return;
    CPublicFuncDLL* added = function.release(); // the table owns it now
    if (!empty(descriptor.description))
        added->set_description(descriptor.description);
}

} // namespace

CPublicFuncList* dllmodule_load(const char* name, ISession* session) {
    const std::string path = FindLibrary(name, session);
    if (path.empty()) {
        if (session != nullptr && session->GetTestMask() != 0) {
            errno = ENOENT;
            errplog_errno(8000, name != nullptr ? name : "");
        }
        return nullptr;
    }
    HMODULE library = LoadLibrary(path.c_str());
    if (library == nullptr) {
        const DWORD code = GetLastError();
        errno = static_cast<int>(code);
        errplog(8000, "LoadLibrary(\"%s\") -> %ld", path.c_str(), static_cast<long>(code));
        errplog(8000, "%s : %s", path.c_str(), platform::os::LastLoadErrorText().c_str());
        return nullptr;
    }
    auto identify = reinterpret_cast<DllIdentify>(GetProcAddress(library, kDllIdentifyName));
    if (identify == nullptr) {
        errplog(8000, "%s: QEL_Identify() not found", path.c_str());
        FreeLibrary(library);
        return nullptr;
    }
    DllFunctionDescriptor** table = nullptr;
    void* reserved = nullptr;
    const char* title = nullptr;
    const char* information = nullptr;
    try {
        CurDirKeeper directory;
        identify(&table, &reserved, &title, &information);
    } catch (...) {
        errplog(8000, "%s: QEL_Identify() incorrect (Exception!)", path.c_str());
        FreeLibrary(library);
        return nullptr;
    }
    if (table == nullptr) {
        errplog(8000, "%s: QEL_Identify() incorrect (empty Dll-Module)", path.c_str());
        FreeLibrary(library);
        return nullptr;
    }
    auto* list =
        new (std::nothrow) CDllPublicFuncList(session, library, title, information, path.c_str());
    if (list == nullptr) {
        errplog(8001, "Out of Memory");
        FreeLibrary(library);
        return nullptr;
    }
    for (DllFunctionDescriptor** entry = table; *entry != nullptr && (*entry)->name != nullptr;
         ++entry)
        Register(*list, **entry);
    return list;
}

void dllmodule_free(CPublicFuncList* list) {
    delete list;
}

bool dllmodule_findfunc(CPublicFuncList* list, const char* name, int length) {
    return list != nullptr && is_name(name, length) && list->Find(name) != nullptr;
}

int dllmodule_callfunc(CPublicFuncList* list, VTL_DB_WD* context, const char* name, int length,
                       const char* argument, const char* text) {
    if (list == nullptr || !is_name(name, length))
        return -1;
    return list->Call(context, name, argument, text);
}

int dllmodule_checkcond(CPublicFuncList* list, VTL_DB_WD* context, const char* name, int length,
                        const char* argument) {
    if (list == nullptr || !is_name(name, length))
        return CPublicFuncList::kUnknownCondition;
    return list->CheckCondition(context, name, argument);
}

void dllmodule_dump(CPublicFuncList* list, std::FILE* stream) {
    if (list != nullptr && stream != nullptr)
        list->Print(stream);
}
