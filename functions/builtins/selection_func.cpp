// "___Selection": the session's named selections for scripts.
#include "functions/builtins/selection_func.h"

#include "base/error_log.h"
#include "base/heap_text.h"
#include "base/text_scan.h"
#include "dataobjects/named_selection.h"
#include "functions/builtins/record_enumeration.h"
#include "functions/builtins/record_in_selection.h"
#include "functions/builtins/selection_args.h"
#include "functions/builtins/selection_struct.h"
#include "interfaces/vantrel_selection_interface.h"
#include "interfaces/view_base_interface.h"
#include "platform/com/com_ptr.h"
#include "script/vtl_db_wd.h"

#include <functional>
#include <new>
#include <optional>
#include <string>

namespace {

using builtins::SelectionAction;
using builtins::SelectionSource;
using builtins::SelectionWords;

// Runs one selection command against the session's registry of named selections. Execute reads
// action and name, refuses the special name where the action cannot take it, and branches. Add and
// Remove go to AddOrRemove, which asks SourceSelection for the records unless the source is the
// context's record or everything. Enum and EnumStruct hand their walk as a callback to
// OnSelection, which decides what entry is walked. One word reader is passed along, so each step
// continues where the previous one stopped.
constexpr int kFailed = -1;

// What one call works on: its context, the registry, the argument line as logged and the
// context's module name that the log lines begin with.
struct Call {
    // The members refer to Execute's own objects, so a Call must not outlive the Execute that
    // built it.
    VTL_DB_WD& context;
    NamedSelection& registry;
    const std::string& line;
    const char* module;
};

// The source of Add and Remove named by the source words; null (logged) when it is refused or
// missing.
CComPtr<IVantrelSelection> SourceSelection(const Call& call, SelectionSource source, bool adding,
                                           SelectionWords& words) {
    if (source == SelectionSource::Mark)
        return call.context.getISelection();
    if (source == SelectionSource::Shown) {
        IViewBase* view = call.context.getIView();
        CComPtr<IVantrelSelection> shown;
        // A view that is missing or cannot answer gives a null selection without a log line;
        // AddOrRemove turns that into -1.
        if (view == nullptr || FAILED(view->get_Shown(view, &shown)))
            shown.Release();
        return shown;
    }
    // Just the "sele" source gets this far, since AddOrRemove settles Record, All and Other
    // itself. The next word is then the second selection's name, as in "Add list1 sele list2".
    const int code = adding ? 3652 : 3654;
    const std::optional<std::string> other = words.Next();
    if (!other || other->empty()) {
        errplog(code,
                adding ? "%s:Selection(): add sele: No 2nd SelectionId \"%s\" "
                       : "%s:Selection(): Remove sele: No SelectionId \"%s\" ",
                call.module, call.line.c_str());
        return {};
    }
    if (builtins::IsMarkName(*other))
        return call.context.getISelection();
    NamedSelectionEntry* entry = call.registry.Find(other->c_str());
    if (entry == nullptr) {
        errplog(code,
                adding ? "%s:Selection(): add sele: 2nd SelectionId unknown \"%s\" "
                       : "%s:Selection(): Remove sele: 2nd SelectionId unknown \"%s\" ",
                call.module, call.line.c_str());
        return {};
    }
    return entry->GetCurrent();
}

// Add and Remove: the last append's or removal's result; -1 when the named selection, the source
// or its records are missing.
int AddOrRemove(const Call& call, const std::string& name, bool adding, SelectionWords& words) {
    // A missing word and a word substituted to nothing both become "", which FindSelectionSource
    // maps to Record. So "Add list1" adds the context's record.
    const std::string sourceWord = words.Next().value_or("");
    SelectionSource source = builtins::FindSelectionSource(sourceWord);
    // "all" has a meaning for Remove alone. Mapping it to Other makes "Add list1 all" end as an
    // unknown subaction (3653) and keeps the Clear below out of reach of Add.
    if (source == SelectionSource::All && adding)
        source = SelectionSource::Other;
    switch (source) {
    case SelectionSource::Record:
        return adding ? call.registry.AddRecord(name.c_str(), call.context.getIRecordBuffer())
                      : call.registry.RemoveRecord(name.c_str(), call.context.getIRecordBuffer());
    case SelectionSource::All:
        return call.registry.Clear(name.c_str());
    case SelectionSource::Other:
        if (adding)
            errplog(3653, "%s:Selection(%s): add: unknown subaction \"%s\" ", call.module,
                    call.line.c_str(), sourceWord.c_str());
        else
            errplog(3655, "%s:Selection(): Remove: unknown subaction \"%s\" ", call.module,
                    call.line.c_str());
        return kFailed;
    default:
        break;
    }
    const CComPtr<IVantrelSelection> selection = SourceSelection(call, source, adding, words);
    LONG count = 0;
    // The null test has to come before get_Count uses the pointer. An empty source counts as a
    // failure, not as nothing to do, and so does a target name the registry does not know.
    if (selection == nullptr || FAILED(selection->get_Count(&count)) || count < 1 ||
        call.registry.Find(name.c_str()) == nullptr)
        return kFailed;
    return adding ? call.registry.AddSelection(name.c_str(), selection)
                  : call.registry.RemoveSelection(name.c_str(), selection);
}

// Runs the walk over the named selection; for "__MARK__" over the records selected in the
// calling view, through a generated entry of the context's folder that is removed afterwards.
// The walk's result; -1 when the entry cannot be made, or cannot be restored after the walk.
int OnSelection(const Call& call, const std::string& name,
                const std::function<int(const char* walked)>& walk) {
    if (!builtins::IsMarkName(name))
        return walk(name.c_str());
    // The walks take a registry name, so the view's selected records need an entry of their own
    // for the time of the walk.
    const char* generated = call.registry.CreateUnique(call.context.getIFolder());
    if (generated == nullptr)
        return kFailed;
    // A copy: the walk may delete the entry, and its name with it.
    const std::string temporary = generated;
    call.registry.Push(temporary.c_str(), call.context.getISelection());
    const int result = walk(temporary.c_str());
    // Pop has to come before Delete, while the name can still be looked up. Its result, if not 0,
    // replaces the walk's: a walk that answered 0 followed by a pop that answered -1 gives -1.
    const int popped = call.registry.Pop(temporary.c_str());
    call.registry.Delete(temporary.c_str());
    return popped != 0 ? popped : result;
}

} // namespace

CSelection_PubFunc::CSelection_PubFunc(CPublicFuncList* owner, const char* name, int flags)
    : CPublicFuncVTL(owner, name, flags) {
    RegisterIsRecordInSelection();
}

int CSelection_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char* text) {
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    NamedSelection* registry = GetNamedSelections();
    if (wd == nullptr || registry == nullptr)
        return kFailed;
    const char* module = wd->getModuleName();
    if (empty(argument)) {
        errplog(3650, "%s:___Selection(): No Argument ", module);
        return kFailed;
    }
    // The strings and callbacks built from here on allocate; running out of memory is caught below
    // and answered with -1, so that std::bad_alloc does not reach the caller.
    try {
        const std::string line = skipspace(argument);
        const Call call{*wd, *registry, line, module};
        // Substitute hands back heap text that has to be released with str_free, hence the copy
        // into a string first. A failed substitution comes out as "", the same as one that yields
        // nothing.
        SelectionWords words(line.c_str(), [this, wd](const char* word) {
            char* substituted = heap_text_failure_as_none(Substitute(wd, word));
            const std::string result = substituted != nullptr ? substituted : "";
            str_free(&substituted);
            return result;
        });
        const std::optional<std::string> actionWord = words.Next();
        // Two cases are refused: no word at all, and a word that was there but became empty by
        // substitution. The name and the function below are tested the same way.
        if (!actionWord || actionWord->empty()) {
            errplog(3650, "%s:___Selection(): No Action \"%s\" ", module, line.c_str());
            return kFailed;
        }
        const std::optional<std::string> name = words.Next();
        if (!name || name->empty()) {
            errplog(3650, "%s:___Selection(): No SelectionId \"%s\" ", module, line.c_str());
            return kFailed;
        }
        // The action is looked up after the name is read, so a line with an unknown action and no
        // name is logged as a missing SelectionId.
        const SelectionAction action = builtins::FindSelectionAction(*actionWord);
        // Standing before the switch, this keeps the special name away from the registry calls of
        // Create, Add, Remove and Destroy. An unknown action with "__MARK__" is also reported here
        // (3658) and not as unknown (3657).
        if (builtins::IsMarkName(*name) && action != SelectionAction::Enum &&
            action != SelectionAction::EnumStruct) {
            errplog(3658,
                    "%s:___Selection(): special Name \"%s\" only with Action \"Enum or "
                    "EnumStruct\"",
                    module, name->c_str());
            return kFailed;
        }

        switch (action) {
        case SelectionAction::Create: {
            const int created = registry->Selection_Create(wd->getIFolder(), name->c_str());
            if (created != 0)
                errplog(3651, "%s:___Selection(%s): Create: %s ", module, line.c_str(),
                        wd->getIFolder() == nullptr
                            ? "no folder to select from: the call has no element"
                            : "the folder makes no selection");
            return created;
        }
        case SelectionAction::Add:
        case SelectionAction::Remove:
            return AddOrRemove(call, *name, action == SelectionAction::Add, words);
        case SelectionAction::Destroy:
            // Destroy answers 0 whatever Delete finds, so a script cannot tell from the result
            // whether the selection existed.
            registry->Delete(name->c_str());
            return 0;
        case SelectionAction::Enum: {
            const std::optional<std::string> function = words.Next();
            if (!function || function->empty()) {
                errplog(3656, "%s:Selection(): No Public Functionname \"%s\" ", module,
                        line.c_str());
                return kFailed;
            }
            // The rest of the line goes to the function as written, without substitution, because
            // it is taken from the cursor and not through Next. It is copied here for the callback
            // to use.
            const std::string rest = words.Rest() != nullptr ? words.Rest() : "";
            return OnSelection(call, *name, [&](const char* walked) {
                return call_pub_func_for_Selection(wd, walked, function->c_str(), rest.c_str(),
                                                   text);
            });
        }
        case SelectionAction::EnumStruct: {
            // Unlike Enum, this reads the line to its end through Next, so the arguments arrive
            // substituted and joined by blanks. The call's text is not passed on: the walk gives
            // the element function the arguments as its text too.
            const builtins::EnumStructWords read = builtins::ReadEnumStructWords(words);
            if (read.function.empty()) {
                errplog(3676, "%s:Selection(): No Public Functionname\"%s\" ", module,
                        line.c_str());
                return kFailed;
            }
            return OnSelection(call, *name, [&](const char* walked) {
                return Selection_EnumStruct(wd, walked, read.function.c_str(), read.pre.c_str(),
                                            read.down.c_str(), read.post.c_str(),
                                            read.arguments.c_str());
            });
        }
        case SelectionAction::None:
            break;
        }
        // The precision cuts the logged line to its first ten characters: "Rename list1" appears
        // as "Rename lis...".
        errplog(3657, "%s:Selection(): unknown Action \"%10.10s...\"", module, line.c_str());
        return kFailed;
    } catch (const std::bad_alloc&) {
        errplog(3650, "Out of Memory");
        return kFailed;
    }
}
