#include "types/object_rights.h"

#include <utility>

CObjectRights::CObjectRights(std::uint32_t defaultRights, std::uint32_t userRights,
                             std::string defaultGroup, std::string defaultOwner,
                             std::string defaultWorldGroup)
    : m_defaultOwner(std::move(defaultOwner)), m_defaultGroup(std::move(defaultGroup)),
      m_defaultWorldGroup(std::move(defaultWorldGroup)), m_defaultRights(defaultRights),
      m_userRights(userRights) {}

const CObjectRights& CObjectRights::Default() {
    // A function-local static: made once even when sessions on several threads ask at once.
    static const CObjectRights record(0, kRightsNotSet, "", "", "");
    return record;
}
