// The container map's life, its lookups by name and its dumps.
#include "types/module_container_map.h"

#include "base/ansi_case.h"
#include "interfaces/session.h"
#include "types/module_container.h"
#include "types/object_model.h"

namespace {

// Keys are stored upper-cased, so a lookup must convert its name the same way. A null name is
// looked up as an empty one.
std::string UpperName(const char* name) {
    std::string key = name ? name : "";
    base::ansi_upper(key);
    return key;
}

} // namespace

CModuleContainerMap::CModuleContainerMap() = default;

// Defined here, where CModuleContainer is a complete type: the header only declares it, and
// destroying the unique_ptrs in m_owned needs the full class. The raw pointers in m_containers are
// not deleted.
CModuleContainerMap::~CModuleContainerMap() = default;

CModuleContainer* CModuleContainerMap::FindContainer(const char* name,
                                                     CModuleContainer* defaultContainer) const {
    CModuleContainer* found = FindContainerExact(name);
    return found ? found : defaultContainer;
}

CModuleContainer* CModuleContainerMap::FindContainerExact(const char* name) const {
    const auto found = m_containers.find(UpperName(name));
    return found == m_containers.end() ? nullptr : found->second;
}

CModuleContainer* CModuleContainerMap::DefaultOf(int kind) const {
    // The session is null until InitializeSingleType has stored one, so both steps are tested.
    CObjectModel* model = m_session != nullptr ? m_session->GetObjectModel() : nullptr;
    if (model == nullptr)
        return nullptr;
    switch (kind) {
    case CModuleContainer::kFolderType:
        return model->DefaultFolderType();
    case CModuleContainer::kApplicationType:
        return model->DefaultApplicationType();
    case CModuleContainer::kDocumentType:
        return model->DefaultDocumentType();
    // Any kind not listed above gets the default element type.
    default:
        return model->DefaultElementType();
    }
}

void CModuleContainerMap::DumpAll(std::FILE* stream) {
    // Walks the name map, not m_owned, so a container whose name was already taken is not printed.
    for (const auto& entry : m_containers)
        entry.second->dump(stream);
}

void CModuleContainerMap::DumpRights(std::FILE* stream) {
    for (const auto& entry : m_containers)
        entry.second->DumpRights(stream);
}
