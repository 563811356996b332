// The condition function isRecordInSelection.
#include "functions/builtins/record_in_selection.h"

#include "base/error_log.h"
#include "base/kernel_rights.h"
#include "dataobjects/named_selection.h"
#include "functions/builtins/selection_args.h"
#include "interfaces/read_result.h"
#include "interfaces/record_buffer_interface.h"
#include "interfaces/session.h"
#include "interfaces/vantrel_folder_interface.h"
#include "interfaces/vantrel_selection_interface.h"
#include "platform/com/com_ptr.h"
#include "platform/com/com_variant.h"
#include "script/cond_arg_text.h"
#include "script/cond_func_registry.h"
#include "script/expr_error.h"
#include "script/vtl_db_wd.h"

#include <optional>
#include <string>

namespace {

// Logs a lookup in the named selection that failed; a failed read.
ReadResult<bool> ReadFailed(const std::string& name) {
    errplog(999, "isRecordInSelection: the selection %s cannot be read", name.c_str());
    return ReadResult<bool>::Failed();
}

// Whether the named selection holds the record, by record id in the record's own folder, by
// QELKEY in another; failed when the selection cannot be read for it (logged 999), which is no
// "not held".
ReadResult<bool> Holds(ISession& session, NamedSelection& registry, const std::string& name,
                       IRecordBuffer* record) {
    const auto no = ReadResult<bool>::Of(false);
    if (name.empty()) {
        errplog(999, "isRecordInSelection: selection name empty");
        return no;
    }
    CComPtr<IVantrelSelection> selection;
    if (FAILED(registry.Clone(name.c_str(), &selection)) || selection == nullptr) {
        errplog(999, "isRecordInSelection: Could not retrieve selection");
        return no;
    }
    CComPtr<IVantrelFolder> recordFolder;
    CComPtr<IVantrelFolder> selectionFolder;
    if (FAILED(record->get_Folder(&recordFolder)) ||
        FAILED(selection->get_Folder(&selectionFolder)) || selectionFolder == nullptr)
        return no;
    CComPtr<IRecordBuffer> found;
    if (recordFolder == selectionFolder) {
        LONG recordId = 0;
        if (FAILED(record->get_RecID(&recordId)))
            return no;
        // A record the selection does not hold is answered S_OK without a record.
        if (FAILED(selection->GetRecordAtRecId(recordId, &found)))
            return ReadFailed(name);
        return ReadResult<bool>::Of(found != nullptr);
    }
    const CComVariant field(u"QELKEY");
    CComVariant key;
    CComPtr<IRecordBuffer> probe;
    if (FAILED(selectionFolder->CreateBuffer(&probe)) || probe == nullptr ||
        FAILED(record->GetValue(field, &key)))
        return no;
    {
        // The probe only carries the key to the lookup and is never written: a user who may
        // only read the folder's records may look one up by its key.
        const KernelRights guard(session.GetKernelRightsCounter());
        if (FAILED(probe->SetValue(field, key)))
            return no;
    }
    LONG count = 0;
    // The folder's record of the key, then the selection asked for it: each answers S_OK without
    // a record for one it does not hold, and fails only when it cannot be read.
    CComPtr<IRecordBuffer> stored;
    if (FAILED(selectionFolder->GetRecordByKey(probe, &stored, &count)))
        return ReadFailed(name);
    LONG recordId = 0;
    if (stored == nullptr)
        return no;
    if (FAILED(stored->get_RecID(&recordId)) ||
        FAILED(selection->GetRecordAtRecId(recordId, &found)))
        return ReadFailed(name);
    return ReadResult<bool>::Of(found != nullptr);
}

int isRecordInSelection(EvalState* state, const ExprNode* selection) {
    state->setResultBool(state, 0);
    VTL_DB_WD* context = builtin_context(state);
    ISession* session = context != nullptr ? context->getCU() : nullptr;
    IRecordBuffer* record = context != nullptr ? context->getIRecordBuffer() : nullptr;
    if (session == nullptr || record == nullptr)
        return 0;
    NamedSelection& registry = *session->GetNamedSelectionRegistry();
    std::string name = cond_string_value(state, selection, false).value_or("");
    const bool marked = builtins::IsMarkName(name);
    if (marked) {
        const char* generated = registry.CreateUnique(context->getIFolder());
        name = generated != nullptr ? generated : "";
        registry.Push(name.c_str(), context->getISelection());
    }
    ReadResult<bool> held = ReadResult<bool>::Of(false);
    try {
        held = Holds(*session, registry, name, record);
    } catch (...) {
        held = ReadResult<bool>::Of(false);
    }
    if (marked && !name.empty()) {
        registry.Pop(name.c_str());
        registry.Delete(name.c_str());
    }
    // A selection that cannot be read for the record decides nothing: the condition fails.
    if (held.failed())
        return script::kExprInvalidArgument;
    return state->setResultBool(state, held.valueOr(false) ? 1 : 0);
}

} // namespace

void RegisterIsRecordInSelection() {
    condfunc_register("isRecordInSelection", 1, cond_handler(&isRecordInSelection));
}
