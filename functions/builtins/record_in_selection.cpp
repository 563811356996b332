// The condition function isRecordInSelection.
#include "functions/builtins/record_in_selection.h"

#include "base/error_log.h"
#include "base/kernel_rights.h"
#include "dataobjects/named_selection.h"
#include "functions/builtins/selection_args.h"
#include "interfaces/record_buffer_interface.h"
#include "interfaces/session.h"
#include "interfaces/vantrel_folder_interface.h"
#include "interfaces/vantrel_selection_interface.h"
#include "platform/com/com_ptr.h"
#include "platform/com/com_variant.h"
#include "script/cond_arg_text.h"
#include "script/cond_func_registry.h"
#include "script/vtl_db_wd.h"

#include <optional>
#include <string>

namespace {

// Whether the named selection holds the record, by record id in the record's own folder, by
// QELKEY in another.
bool Holds(ISession& session, NamedSelection& registry, const std::string& name,
           IRecordBuffer* record) {
    if (name.empty()) {
        errplog(999, "isRecordInSelection: selection name empty");
        return false;
    }
    CComPtr<IVantrelSelection> selection;
    if (FAILED(registry.Clone(name.c_str(), &selection)) || selection == nullptr) {
        errplog(999, "isRecordInSelection: Could not retrieve selection");
        return false;
    }
    CComPtr<IVantrelFolder> recordFolder;
    CComPtr<IVantrelFolder> selectionFolder;
    if (FAILED(record->get_Folder(&recordFolder)) ||
        FAILED(selection->get_Folder(&selectionFolder)) || selectionFolder == nullptr)
        return false;
    CComPtr<IRecordBuffer> found;
    if (recordFolder == selectionFolder) {
        LONG recordId = 0;
        return SUCCEEDED(record->get_RecID(&recordId)) &&
               SUCCEEDED(selection->GetRecordAtRecId(recordId, &found)) && found != nullptr;
    }
    const CComVariant field(u"QELKEY");
    CComVariant key;
    CComPtr<IRecordBuffer> probe;
    if (FAILED(selectionFolder->CreateBuffer(&probe)) || probe == nullptr ||
        FAILED(record->GetValue(field, &key)))
        return false;
    {
        // The probe only carries the key to the lookup and is never written: a user who may
        // only read the folder's records may look one up by its key.
        const KernelRights guard(session.GetKernelRightsCounter());
        if (FAILED(probe->SetValue(field, key)))
            return false;
    }
    LONG count = 0;
    return SUCCEEDED(selection->GetRecordByKey(probe, &found, &count)) && found != nullptr;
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
    bool held = false;
    try {
        held = Holds(*session, registry, name, record);
    } catch (...) {
        held = false;
    }
    if (marked && !name.empty()) {
        registry.Pop(name.c_str());
        registry.Delete(name.c_str());
    }
    return state->setResultBool(state, held ? 1 : 0);
}

} // namespace

void RegisterIsRecordInSelection() {
    condfunc_register("isRecordInSelection", 1, cond_handler(&isRecordInSelection));
}
