// "___ForTable": a function called in the context of another folder.
#include "functions/builtins/for_table_func.h"

#include "base/error_log.h"
#include "base/heap_text.h"
#include "base/text_scan.h"
#include "dataobjects/folder_by_name.h"
#include "functions/builtins/loop_args.h"
#include "interfaces/session.h"
#include "interfaces/vantrel_folder_interface.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_ptr.h"
#include "script/vtl_db_wd.h"

#include <new>
#include <string>

int CForTable_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char* text) {
    constexpr int kFailed = -1;
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    // A null context is accepted and leaves wd null, so each use of wd below has to allow for
    // that.
    if (context != nullptr && wd == nullptr) {
        errplog(3660, "___ForTable(): Context invalid ");
        return kFailed;
    }
    // Without a context the log lines name no folder.
    const std::string caller = wd != nullptr ? wd->getFolderName() : "";
    if (empty(argument)) {
        errplog(3660, "(%s)___ForTable() without arguments ", caller.c_str());
        return kFailed;
    }
    ISession* session = GetUser();
    if (session == nullptr)
        return kFailed;
    try {
        builtins::LoopArguments args;
        // The context's folder name is handed over for a "db=" without a name. Without a context
        // it is null, and a folder name that stays empty is refused below.
        const int read = ForTable_ParseArgs(
            argument, wd != nullptr ? wd->getFolderName() : nullptr,
            [this, wd](const char* word) {
                // The heap text is copied and freed here; a failed substitution gives an empty
                // word.
                char* substituted = heap_text_failure_as_none(Substitute(wd, word));
                const std::string result = substituted != nullptr ? substituted : "";
                str_free(&substituted);
                return result;
            },
            args);
        if (read != 0) {
            errplog(3660, "(%s)___ForTable() unknown ArgumentSyntax \"%s\"", caller.c_str(),
                    argument);
            return kFailed;
        }
        if (args.folder.empty()) {
            errplog(3660, "(%s)___ForTable() FolderName empty", caller.c_str());
            return kFailed;
        }
        if (args.function.empty()) {
            errplog(3660, "(%s)___ForTable() FunctionName empty", caller.c_str());
            return kFailed;
        }
        CComPtr<IVantrelFolder> folder;
        // Success without a folder counts as failure too, since the pointer is used below without
        // another check. The CComPtr holds its reference until the called function has returned.
        if (FAILED(GetFolderA(session, args.folder, &folder)) || folder == nullptr) {
            errplog(3660, "(%s)___ForTable() FolderName not valid \"%s\"", caller.c_str(),
                    args.folder.c_str());
            return kFailed;
        }
        // The child starts from the caller's context; record, selection and element are then
        // cleared, because they would belong to the caller's folder and not to the one set here.
        VTL_DB_WD child(wd);
        child.setCU(session);
        child.setIRecordBuffer(nullptr);
        child.setIFolder(folder);
        child.setISelection(nullptr);
        CComBSTR entityType;
        // An entity type that cannot be read does not stop the call: the child then gets an empty
        // root entity.
        if (FAILED(folder->get_EntityType(&entityType)))
            entityType.Empty();
        child.setRootEntity(entityType.ToAnsi().c_str());
        child.SetActElement(nullptr);
        // The result is passed on as it is, so a -1 can also come from the called function,
        // without a log line from here.
        return session->DispatchFunction(&child, args.function.c_str(), args.rest.c_str(), text);
    } catch (const std::bad_alloc&) {
        errplog(3660, "Out of Memory");
        return kFailed;
    }
}
