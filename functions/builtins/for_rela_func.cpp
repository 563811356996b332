// The relation loops "___ForRela", "___ForAllRela", "___ForRelaH" and "___ForAllRelaH".
#include "functions/builtins/for_rela_func.h"

#include "base/calls_answer.h"
#include "base/error_log.h"
#include "base/heap_text.h"
#include "base/text_scan.h"
#include "dataobjects/folder_by_name.h"
#include "functions/builtins/loop_args.h"
#include "interfaces/record_buffer_interface.h"
#include "interfaces/session.h"
#include "interfaces/vantrel_folder_interface.h"
#include "interfaces/vantrel_selection_interface.h"
#include "interfaces/view_base_interface.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_ptr.h"
#include "script/vtl_db_wd.h"

#include <new>

namespace {

constexpr int kFailed = -1;
// Told apart only in the answer of ForRela_GetFolder; the walk turns it into a logged -1.
constexpr int kNoContext = -2;
constexpr int kHiddenRecords = -97;

// The caller's view when a first-only loop may pass it on: exactly one record matched and the
// view has exactly one selected record; else none.
IViewBase* FirstOnlyView(VTL_DB_WD* caller, LONG matched) {
    IViewBase* view = caller != nullptr ? caller->getIView() : nullptr;
    LONG selected = 0;
    if (view == nullptr || matched != 1 || FAILED(view->get_SelectedCount(&selected)) ||
        selected != 1)
        return nullptr;
    return view;
}

} // namespace

int ForRela_GetFolder(ISession* session, VTL_DB_WD* context, const std::string& name,
                      IVantrelFolder** folder) {
    if (folder == nullptr)
        return kFailed;
    *folder = nullptr;
    // A call that succeeds without giving a folder counts as failed, so 0 comes with a usable
    // pointer.
    if (!name.empty())
        return SUCCEEDED(GetFolderA(session, name, folder)) && *folder != nullptr ? 0 : kFailed;
    // The context's folder gets an additional reference here, so the caller releases it the same
    // way whether it was opened by name or taken from the context.
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    if (wd == nullptr)
        return kNoContext;
    *folder = wd->getIFolder();
    if (*folder == nullptr)
        return kFailed;
    (*folder)->AddRef();
    return 0;
}

int forrela_walk(CPublicFuncVTL& function, VTL_DB_WD* context, const char* argument,
                 const char* text, bool firstOnly, bool refuseHidden) {
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    // A null context may pass, a context of another kind may not; from here on a null wd means
    // that no context was given.
    if (context != nullptr && wd == nullptr) {
        errplog(3670, "___ForRela(): Context invalid ");
        return kFailed;
    }
    // Without a context the log lines name no folder.
    const std::string caller = wd != nullptr ? wd->getFolderName() : "";
    if (empty(argument)) {
        errplog(3670, "(%s)___ForRela() without arguments ", caller.c_str());
        return kFailed;
    }
    ISession* session = function.GetUser();
    if (session == nullptr)
        return kFailed;
    try {
        builtins::LoopArguments args;
        // Fixes the kind of substitution and returns a callable that expands one word with it. The
        // callables hold the function by reference, so they must not outlive this call.
        const auto substituteAs = [&function, wd](SubstLineKind kind) {
            return builtins::WordSubstitution([&function, wd, kind](const char* word) {
                // The substituted text is heap memory: it is copied into a string and freed before
                // the return, and null turns into an empty word.
                char* substituted = heap_text_failure_as_none(function.Substitute(wd, word, kind));
                const std::string result = substituted != nullptr ? substituted : "";
                str_free(&substituted);
                return result;
            });
        };
        // The criterion is an SQL condition: a value it takes in is SQL data.
        const builtins::WordSubstitution criterion = substituteAs(SubstLineKind::SqlStatement);
        // The parser gets two callables: the SQL kind, by pointer, for the criterion and the plain
        // text kind beside it.
        const int read =
            ForRela_ParseArgs(argument, substituteAs(SubstLineKind::Text), args, &criterion);
        if (read != 0) {
            errplog(3670, "(%s)___ForRela() unknown ArgumentSyntax \"%s\"", caller.c_str(),
                    argument);
            return kFailed;
        }
        if (args.function.empty()) {
            errplog(3670, "(%s)___ForRela() FunctionName missing \"%s\"", caller.c_str(), argument);
            return kFailed;
        }
        // A folder name alone or a criterion alone will do; with both empty nothing would say
        // which records are meant.
        if (args.folder.empty() && args.criterion.empty()) {
            errplog(3670, "(%s)___ForRela() FolderName and/or Where-Clause empty \"%s\"",
                    caller.c_str(), argument);
            return kFailed;
        }
        CComPtr<IVantrelFolder> folder;
        // Both -1 and -2 end in the same logged refusal. The CComPtr takes over the reference
        // handed out and drops it when the walk returns.
        if (ForRela_GetFolder(session, wd, args.folder, &folder) != 0 || folder == nullptr) {
            errplog(3670, "(%s)___ForRela() unknown Context \"%s\"", caller.c_str(), argument);
            return kFailed;
        }

        CComPtr<IVantrelSelection> matched;
        if (FAILED(folder->CreateSelection(&matched)) || matched == nullptr ||
            FAILED(matched->ClearCriteria()) ||
            FAILED(matched->And(CComBSTR(std::string_view(args.criterion)))))
            return kFailed;
        // Asked before the selection is read and before the first call, so a -97 from this check
        // means that no function has run.
        if (refuseHidden) {
            VARIANT_BOOL hidden = VARIANT_FALSE;
            if (FAILED(matched->HasHiddenElements(&hidden)))
                return kFailed;
            if (hidden != VARIANT_FALSE)
                return kHiddenRecords;
        }
        // The selection is read whole before the first call: a read that fails after its first
        // rows (its reason logged by the selection) fails the walk before anything is called.
        LONG count = 0;
        LONG wholeRead = -1;
        if (FAILED(matched->DoUpdate()) || FAILED(matched->GetPosAtRecId(-1, &wholeRead)) ||
            FAILED(matched->get_Count(&count)))
            return kFailed;
        if (count < 1)
            return 0;
        // Only the number of rounds is cut to one; count keeps the true number of matches for
        // FirstOnlyView. With 3 matches a first-only loop makes 1 round and passes no view on.
        const LONG walked = firstOnly ? 1 : count;

        // Every record is walked; the loop answers the first failure of its calls.
        CallsAnswer result;
        // A break request left over from earlier would end this loop before its first record.
        session->SetBreakEnum(0);
        // The flag is tested before each round: when the function called for the second of 5
        // records sets it, that call still finishes and counts, and the last three records are
        // left out.
        for (LONG position = 0; position < walked && session->GetBreakEnum() == 0; ++position) {
            CComPtr<IRecordBuffer> record;
            if (FAILED(matched->GetRecordAt(position, &record)) || record == nullptr) {
                errplog(3670, "(%s)___ForRela() record %d of \"%s\" cannot be read", caller.c_str(),
                        static_cast<int>(position), argument);
                result.Add(kFailed);
                continue;
            }
            // Each record gets a new child made from the caller's context, so the pointers set on
            // one child end with its round. The caller's element is dropped because the child
            // stands on a record of its own.
            VTL_DB_WD child(wd);
            child.setCU(session);
            child.setIFolder(folder);
            child.setIRecordBuffer(record);
            child.SetActElement(nullptr);
            if (firstOnly) {
                child.setIView(FirstOnlyView(wd, count));
                child.setISelection(matched);
            }
            result.Add(
                session->DispatchFunction(&child, args.function.c_str(), args.rest.c_str(), text));
        }
        // The request ends with this loop: an outer relation loop, which tests the same session
        // flag, goes on with its next record.
        session->SetBreakEnum(0);
        return result.Answer();
    } catch (const std::bad_alloc&) {
        errplog(3670, "Out of Memory");
        return kFailed;
    }
}

// The two switches are firstOnly and refuseHidden, in that order; the four functions differ in
// nothing else.
int CForRela_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char* text) {
    return forrela_walk(*this, context, argument, text, true, false);
}

int CForAllRela_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char* text) {
    return forrela_walk(*this, context, argument, text, false, false);
}

int CForRelaH_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char* text) {
    return forrela_walk(*this, context, argument, text, true, true);
}

int CForAllRelaH_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char* text) {
    return forrela_walk(*this, context, argument, text, false, true);
}
