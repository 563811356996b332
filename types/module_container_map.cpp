#include "types/module_container_map.h"

#include "base/error_log.h"
#include "script/ansi_case.h"
#include "script/vtl_db_wd.h"
#include "types/module_container.h"
#include "types/object_model.h"
#include "types/object_rights.h"

namespace {

std::string UpperName(const char* name) {
    std::string key = name ? name : "";
    script::ansi_upper(key);
    return key;
}

const char* Text(const char* text) {
    return text ? text : "";
}

} // namespace

CModuleContainerMap::CModuleContainerMap() = default;

CModuleContainerMap::~CModuleContainerMap() = default;

void CModuleContainerMap::Initialize(CVANTRELUser* session) {
    m_session = session;
}

CModuleContainer* CModuleContainerMap::FindContainer(const char* name,
                                                     CModuleContainer* defaultContainer) const {
    CModuleContainer* found = FindContainerExact(name);
    return found ? found : defaultContainer;
}

CModuleContainer* CModuleContainerMap::FindContainerExact(const char* name) const {
    const auto found = m_containers.find(UpperName(name));
    return found == m_containers.end() ? nullptr : found->second;
}

FoundModule CModuleContainerMap::FindInChain(Search search, const char* typeName, const char* name,
                                             VTL_DB_WD* context,
                                             CModuleContainer* defaultContainer) {
    if (context == nullptr)
        return {nullptr, nullptr};
    // A search from inside a type starts above it.
    CModuleContainer* container = context->GetActElement()
                                      ? context->GetActElement()->GetParent()
                                      : FindContainer(typeName, defaultContainer);
    while (container != nullptr) {
        context->SetActElement(container);
        CModuleBase* module = search == Search::Function ? container->FindFunction(context, name)
                                                         : container->FindMenu(context, name);
        if (module != nullptr)
            return {container, module};
        container = container->GetParent();
        if (container != nullptr)
            CObjectModel::TraceDebug(nullptr, 0,
                                     search == Search::Function
                                         ? "Suche nach Funktion %s beim Parent: %s\n"
                                         : "Suche nach Men\xFC %s beim Parent: %s\n",
                                     Text(name), container->GetName().c_str());
    }
    return {nullptr, nullptr};
}

FoundModule CModuleContainerMap::FindFunction(const char* typeName, const char* name,
                                              VTL_DB_WD* context,
                                              CModuleContainer* defaultContainer) {
    return FindInChain(Search::Function, typeName, name, context, defaultContainer);
}

FoundModule CModuleContainerMap::FindMenu(const char* typeName, const char* name,
                                          VTL_DB_WD* context, CModuleContainer* defaultContainer) {
    return FindInChain(Search::Menu, typeName, name, context, defaultContainer);
}

FoundModule CModuleContainerMap::FindFunctionInApplications(const char*, const char*, VTL_DB_WD*) {
    return {nullptr, nullptr};
}

FoundModule CModuleContainerMap::FindMenuInApplications(const char*, const char*, VTL_DB_WD*) {
    return {nullptr, nullptr};
}

bool CModuleContainerMap::GetTypeSymbol(const char* typeName, const char* symbol,
                                        std::string& value) const {
    for (CModuleContainer* container = FindContainerExact(typeName); container != nullptr;
         container = container->GetParent())
        if (container->GetSymbol(symbol, value, false))
            return true;
    return false;
}

bool CModuleContainerMap::WriteTypeSymbol(const char*, const char*, const char*, int) {
    return false;
}

bool CModuleContainerMap::GetProperty(VTL_DB_WD*, const char*, std::string&) {
    return false;
}

bool CModuleContainerMap::GetPropertiesBeginningWith(VTL_DB_WD*, const char*,
                                                     std::map<std::string, std::string>&) {
    return false;
}

int CModuleContainerMap::GetDocTypeNames(std::vector<std::pair<std::string, std::string>>& names) {
    return static_cast<int>(names.size());
}

int CModuleContainerMap::GetDocTypeNamesWithInfo(
    std::vector<std::pair<std::string, std::string>>& names, const char*, const char*) {
    return static_cast<int>(names.size());
}

int CModuleContainerMap::GetEntityTypeNames(std::vector<std::string>& names, bool) {
    return static_cast<int>(names.size());
}

bool CModuleContainerMap::EntityTypeIsParentOf(const char* parent, const char* child,
                                               bool anyKind) {
    const auto parentEntry = m_containers.find(UpperName(parent));
    if (parentEntry == m_containers.end()) {
        errplog(20005,
                "Parent entity not found in EntityTypeIsParentOf(\"%s\"[parent],\"%s\"[child])",
                Text(parent), Text(child));
        return false;
    }
    CModuleContainer* parentContainer = parentEntry->second;
    if (parentContainer == nullptr) {
        errplog(20006,
                "Parent entity invalid in EntityTypeIsParentOf(\"%s\"[parent],\"%s\"[child])",
                Text(parent), Text(child));
        return false;
    }
    if (!anyKind && parentContainer->GetKind() != CModuleContainer::kElementType) {
        errplog(20007,
                "Invalid Parent entity found in EntityTypeIsParentOf(\"%s\"[parent],\"%s\"[child])."
                "\nParent is not an Elementtype",
                Text(parent), Text(child));
        return false;
    }
    const auto childEntry = m_containers.find(UpperName(child));
    if (childEntry == m_containers.end()) {
        errplog(20008,
                "Child entity not found in EntityTypeIsParentOf(\"%s\"[parent],\"%s\"[child])",
                Text(parent), Text(child));
        return false;
    }
    if (childEntry->second == nullptr) {
        errplog(20009, "Child entity invalid in EntityTypeIsParentOf(\"%s\"[parent],\"%s\"[child])",
                Text(parent), Text(child));
        return false;
    }
    for (CModuleContainer* type = childEntry->second; type != nullptr; type = type->GetParent())
        if (type == parentContainer)
            return true;
    return false;
}

const CObjectRights* CModuleContainerMap::GetObjectRights(const char* typeName) const {
    for (CModuleContainer* container = FindContainerExact(typeName); container != nullptr;
         container = container->GetParent())
        if (const CObjectRights* rights = container->GetObjectRights())
            return rights;
    return &CObjectRights::Default();
}

void CModuleContainerMap::DumpAll(std::FILE* stream) {
    for (const auto& entry : m_containers)
        entry.second->dump(stream);
}

void CModuleContainerMap::DumpRights(std::FILE* stream) {
    for (const auto& entry : m_containers)
        entry.second->DumpRights(stream);
}
