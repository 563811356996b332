#pragma once
// CObjectRights, the rights record of an element type: the default owner and groups for new
// records, the default rights word (owner, group and world fields of ten bits each) and the
// current user's rights on elements of the type. Records never change after construction, so a
// record may be read from any thread.

#include <cstdint>
#include <string>

class CObjectRights {
public:
    // The user rights word's bit 30: no rights are defined for the user on the type.
    static constexpr std::uint32_t kRightsNotSet = 0x40000000;

    CObjectRights(std::uint32_t defaultRights, std::uint32_t userRights, std::string defaultGroup,
                  std::string defaultOwner, std::string defaultWorldGroup);
    virtual ~CObjectRights() = default;

    std::uint32_t GetDefaultRightBits() const { return m_defaultRights; }
    std::uint32_t GetUserRights() const { return m_userRights; }
    const std::string& GetDefaultGroup() const { return m_defaultGroup; }
    const std::string& GetDefaultOwner() const { return m_defaultOwner; }
    const std::string& GetDefaultWorldGroup() const { return m_defaultWorldGroup; }

    // The process-wide record of types that define no rights: rights word 0, user rights
    // kRightsNotSet, empty names. Made on first use; lives until the process ends.
    static const CObjectRights& Default();

private:
    std::string m_defaultOwner;
    std::string m_defaultGroup;
    std::string m_defaultWorldGroup;
    std::uint32_t m_defaultRights;
    std::uint32_t m_userRights;
};
