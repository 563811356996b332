#pragma once
// CElementType, the module container of an element (entity) type, with the current user's rights
// record for elements of the type: default owner and groups, the default rights word and the
// user's rights, inherited down the element types and computed once, on the first request, from
// the user's groups (ALL_GROUPS). The record is owned by the type and stays valid as long as it.
// Used on its session's calling thread only.

#include "types/module_container.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CElementType : public CModuleContainer {
public:
    explicit CElementType(ISession* session);
    ~CElementType() override;

    // The base initialisation with the object model's default element type, then the rights
    // attributes ("DefaultGroup", "DefaultWorldGroup", "DefaultOwner" substituted;
    // "OwnerRights", "GroupRights", "DefaultRights"; the groups' rights of the "Rights" child).
    bool Init(IConfigurationComponent* component, CModuleContainer* parent) override;
    int CallFunction(VTL_DB_WD* context, const char* name, const char* argument,
                     const char* text) override;
    CModuleBase* FindFunction(VTL_DB_WD* context, const char* name) override;
    int CheckFunction(VTL_DB_WD* context, const char* name, const char* argument) override;
    int BuildMenu(VTL_DB_WD* context, const char* name, IMenu** first, menu_stack& menus) override;
    // The rights record, computed on the first request; never null.
    const CObjectRights* GetObjectRights() override;
    // Prints the type's name and its rights record; nothing without a stream.
    void DumpRights(std::FILE* stream) override;
    int GetKind() override { return kElementType; }

    // The default rights word of the type's record.
    std::uint32_t GetDefaultRightBits();

private:
    // The record of the type for the user's groups, computed after the parent's when not made
    // yet.
    const CObjectRights* ComputeRights(const std::vector<std::string>& groups);
    // A rights attribute's value; empty when the type has none.
    std::string RightsAttribute(const char* name) const;
    bool ReadRightsAttributes(IConfigurationComponent* component);

    std::map<std::string, std::string> m_rightsAttributes;
    // Granted and denied bits per upper-cased group name, from the "Rights" child.
    std::map<std::string, std::pair<std::uint32_t, std::uint32_t>> m_groupRights;
    std::unique_ptr<CObjectRights> m_rights;
    // Each group's rights bits accumulated down to this type (upper-cased names), kept with
    // m_rights for the records of the derived types.
    std::map<std::string, std::uint32_t> m_accumulated;
};
