/*
 * Runs a folder type on the shared module container: Init hands the base class the model's default
 * folder type, and function calls go on to the base, traced first except for CheckFunction. Menus
 * are the exception, as BuildMenu does not reach the base.
 */
#include "types/folder_type.h"

#include "interfaces/session.h"
#include "types/default_slot.h"
#include "types/type_trace.h"

CFolderType::CFolderType(ISession* session) : CModuleContainer(session) {}

bool CFolderType::Init(IConfigurationComponent* component, CModuleContainer* parent) {
    DefaultSlot slot(m_session, &CObjectModel::DefaultFolderType);
    return CModuleContainer::Init(component, parent, slot.Get());
}

int CFolderType::CallFunction(VTL_DB_WD* context, const char* name, const char* argument,
                              const char* text) {
    TraceTypeCall(m_session, kTraceCallFunction, *this, name);
    return CModuleContainer::CallFunction(context, name, argument, text);
}

CModuleBase* CFolderType::FindFunction(VTL_DB_WD* context, const char* name) {
    TraceTypeCall(m_session, kTraceFindFunction, *this, name);
    return CModuleContainer::FindFunction(context, name);
}

int CFolderType::CheckFunction(VTL_DB_WD* context, const char* name, const char* argument) {
    return CModuleContainer::CheckFunction(context, name, argument);
}

// Leaves *first and the menu stack untouched, so a caller has to go by the return value.
int CFolderType::BuildMenu(VTL_DB_WD*, const char*, IMenu**, menu_stack&) {
    return -1;
}
