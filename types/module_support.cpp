/*
 * Stateless helpers for function modules: they obtain a module's name, prepare the context of a
 * call and trace its outcome. Missing sessions, callers and object models are tolerated.
 */
#include "types/module_support.h"

#include "base/heap_text.h"
#include "interfaces/session.h"
#include "script/vtl_db_wd.h"
#include "types/component_text.h"
#include "types/object_model.h"

#include <cstring>

bool ReadModuleName(IConfigurationComponent* component, ISession* session, std::string& name) {
    std::string value;
    // On this failure the caller's name is left untouched.
    if (!ReadOwnAttribute(component, "ModuleName", value))
        return false;
    if (session == nullptr) {
        name = value;
        return true;
    }
    // The substitution sees a temporary context that carries only the session, with no folder or
    // record set.
    VTL_DB_WD context;
    context.setCU(session);
    char* substituted =
        heap_text_failure_as_none(session->SubstituteFunctions(&context, value.c_str()));
    // A substitution without a result empties the name yet still returns true; CModuleNet::Create
    // then answers 0.
    name = substituted ? substituted : "";
    str_free(&substituted);
    return true;
}

int FunctionNameLength(const char* name) {
    return name ? static_cast<int>(std::strlen(name)) : 0;
}

void TakeOverCallerContext(VTL_DB_WD& copy, VTL_DB_WD* caller, bool withSession) {
    VTL_DB_WD* from = as_vtl_db_wd(caller);
    if (from == nullptr)
        return;
    copy.SetActElement(from->GetActElement());
    // The record buffer brings its folder; the caller's folder stands when it has none. The
    // folder-name cache belongs to the folder replaced.
    copy.setIFolder(from->getIFolder());
    copy.setIRecordBuffer(from->getIRecordBuffer());
    str_free(&copy.folderName);
    copy.setRootEntity(from->getRootEntity());
    copy.setISelection(from->getISelection());
    copy.setIView(from->getIView());
    copy.SetBaseApp(from->GetBaseApp());
    // Without the flag the copy keeps the session it already had.
    if (withSession)
        copy.setCU(from->getCU());
}

void TraceModule(ISession* session, int code, const char* what, const std::string& module,
                 const char* name) {
    CObjectModel* objectModel = session ? session->GetObjectModel() : nullptr;
    if (objectModel != nullptr)
        objectModel->Trace(code, what, module, name);
}
