/*
 * Answers calls on a configured type from its list of modules and its symbol map. Function and
 * menu calls look for the first module that knows the name and hand the call on to it. The finders
 * are virtual, so a derived kind that overrides one also changes which module these bodies call.
 * Symbol queries can go on up the parent chain, and the last few methods give fixed default
 * answers.
 */
#include "types/module_container.h"

#include "base/ansi_case.h"
#include "types/object_rights.h"

namespace {

// A symbol key: the name upper-cased.
std::string SymbolKey(const char* name) {
    std::string key = name ? name : "";
    base::ansi_upper(key);
    return key;
}

} // namespace

CModuleContainer::CModuleContainer(ISession* session) : m_session(session) {}

CModuleContainer::~CModuleContainer() = default;

int CModuleContainer::CallFunction(VTL_DB_WD* context, const char* name, const char* argument,
                                   const char* text) {
    CModuleBase* module = FindFunction(context, name);
    return module ? module->CallFunction(context, name, argument, text) : -1;
}

CModuleBase* CModuleContainer::FindFunction(VTL_DB_WD* context, const char* name) {
    for (const auto& module : m_modules)
        if (module->FindFunction(context, name))
            return module.get();
    return nullptr;
}

int CModuleContainer::CheckFunction(VTL_DB_WD* context, const char* name, const char* argument) {
    CModuleBase* module = FindFunction(context, name);
    return module ? module->CheckFunction(context, name, argument) : -1;
}

CModuleBase* CModuleContainer::FindMenu(VTL_DB_WD* context, const char* name) {
    for (const auto& module : m_modules)
        if (module->FindMenu(context, name))
            return module.get();
    return nullptr;
}

int CModuleContainer::BuildMenu(VTL_DB_WD* context, const char* name, IMenu** first,
                                menu_stack& menus) {
    CModuleBase* module = FindMenu(context, name);
    // A result of -1 may also come from the module itself, whose default BuildMenu returns it.
    return module ? module->BuildMenu(context, name, first, menus) : -1;
}

bool CModuleContainer::GetSymbol(const char* name, std::string& value, bool searchParents) {
    const auto found = m_symbols.find(SymbolKey(name));
    if (found != m_symbols.end()) {
        value = found->second;
        return true;
    }
    // Reached only on a miss here, so the type's own value hides a parent's.
    return searchParents && m_parent != nullptr && m_parent->GetSymbol(name, value, true);
}

bool CModuleContainer::GetSymbolsByPrefix(const char* prefix,
                                          std::map<std::string, std::string>& out,
                                          bool includeParents) {
    // The parent writes into out first: with A=1 there and A=2 here, out ends with A=2.
    bool result = true;
    if (includeParents && m_parent != nullptr)
        result = m_parent->GetSymbolsByPrefix(prefix, out, true);
    const std::string wanted = SymbolKey(prefix);
    for (const auto& [key, value] : m_symbols) {
        std::string upper = key;
        base::ansi_upper(upper);
        // Prefix "col" becomes "COL" and matches COLOR but not the shorter key CO; an empty or
        // null prefix matches every symbol.
        if (upper.compare(0, wanted.size(), wanted) == 0)
            out[key] = value;
    }
    return result;
}

// Leaves supported unwritten, so a caller must test the result before reading it.
bool CModuleContainer::CheckMenuSupported(VTL_DB_WD*, const char*, bool&) {
    return false;
}

bool CModuleContainer::CheckFuncSupported(VTL_DB_WD*, const char*, bool&) {
    return false;
}

const CObjectRights* CModuleContainer::GetObjectRights() {
    return nullptr;
}

void CModuleContainer::DumpRights(std::FILE*) {}
