// The names of the entity types that the session's object model describes.
#include "session/vantrel_user.h"

#include "types/object_model.h"

int CVANTRELUser::GetElementTypeNames(std::vector<CComBSTR>& names) {
    if (m_objectModel == nullptr)
        return 0;
    std::vector<std::string> found;
    m_objectModel->GetEntityTypeNames(found, true);
    for (const std::string& name : found)
        names.emplace_back(std::string_view(name));
    return static_cast<int>(found.size());
}
