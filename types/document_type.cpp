/*
 * Loads a document type's INFO text and application names from its configuration component in
 * Init; the getters then serve these stored values. Calls for functions and menus go on to the
 * base class, traced first except for CheckFunction.
 */
#include "types/document_type.h"

#include "base/number_text.h"
#include "types/component_text.h"
#include "types/default_slot.h"
#include "types/type_trace.h"

#include <map>

CDocumentType::CDocumentType(ISession* session) : CModuleContainer(session) {}

bool CDocumentType::Init(IConfigurationComponent* component, CModuleContainer* parent) {
    DefaultSlot slot(m_session, &CObjectModel::DefaultDocumentType);
    CModuleContainer::Init(component, parent, slot.Get());
    GetSymbol("INFO", m_info, false);

    CComPtr<IConfigurationComponent> applications = OwnChildComponent(component, "Applications");
    if (applications == nullptr)
        return true;
    // Set before the iteration, so an "Applications" child without usable entries still counts as
    // present, with an empty list.
    m_hasApplications = true;
    CComPtr<IConfigurationComponentIterator> iterator;
    if (FAILED(applications->GetComponentIterator(VARIANT_TRUE, &iterator)) || iterator == nullptr)
        return false;
    // A later application with the same number replaces the earlier one.
    std::map<int, std::string> ordered;
    // The iterator already stands on its first entry, so Next is called only after each pass. The
    // loop ends when Next fails or no component comes back.
    for (HRESULT step = S_OK; SUCCEEDED(step); step = iterator->Next()) {
        CComPtr<IConfigurationComponent> child;
        if (FAILED(iterator->get_Component(&child)) || child == nullptr)
            break;
        std::string name;
        std::string number;
        // The number is compared as an integer: 9 comes before 10, where text order would put "10"
        // first.
        if (ReadComponentName(child, name) && ReadOwnAttribute(child, "SequenceNumber", number))
            ordered[bounded_atoi(number.c_str())] = name;
    }
    for (const auto& [number, name] : ordered)
        m_applications.push_back(name);
    return true;
}

int CDocumentType::CallFunction(VTL_DB_WD* context, const char* name, const char* argument,
                                const char* text) {
    TraceTypeCall(m_session, kTraceCallFunction, *this, name);
    return CModuleContainer::CallFunction(context, name, argument, text);
}

CModuleBase* CDocumentType::FindFunction(VTL_DB_WD* context, const char* name) {
    TraceTypeCall(m_session, kTraceFindFunction, *this, name);
    return CModuleContainer::FindFunction(context, name);
}

int CDocumentType::CheckFunction(VTL_DB_WD* context, const char* name, const char* argument) {
    return CModuleContainer::CheckFunction(context, name, argument);
}

int CDocumentType::BuildMenu(VTL_DB_WD* context, const char* name, IMenu** first,
                             menu_stack& menus) {
    TraceTypeCall(m_session, kTraceBuildMenu, *this, name);
    return CModuleContainer::BuildMenu(context, name, first, menus);
}

int CDocumentType::GetApplications(std::vector<std::string>& names) const {
    // Assigns instead of appending, so whatever the caller's list held is gone.
    names = m_applications;
    return static_cast<int>(names.size());
}
