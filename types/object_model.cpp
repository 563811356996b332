// The object model's life and the services it forwards to the container map.
#include "types/object_model.h"

#include "interfaces/session.h"
#include "types/object_rights.h"

CObjectModel::CObjectModel(ISession* session) : m_session(session) {
    // Registered first, so that the containers being built can reach the object model.
    m_session->SetObjectModel(this);
    // The map is stored before Initialize runs, so containers that reach back through the session
    // during the build get it from GetContainerMap. The caches and the document-type definitions
    // are still null at that point, so Resolve needs the constructor to have finished.
    m_containerMap = std::make_unique<CModuleContainerMap>();
    m_containerMap->Initialize(session);
    m_functionCache = std::make_unique<mapMepp>();
    m_menuCache = std::make_unique<mapMepp>();
    m_docTypes = std::make_unique<CDTY_VTL>(this);
}

CObjectModel::~CObjectModel() {
    // The map goes while the session still points here and the definitions still exist, so modules
    // being destroyed can reach both. reset() nulls the pointer before deleting, so
    // GetContainerMap gives null meanwhile.
    m_containerMap.reset();
    // An object model that registered itself later keeps its registration.
    if (m_session->GetObjectModel() == this)
        m_session->SetObjectModel(nullptr);
    m_docTypes.reset();
    m_functionCache.reset();
    m_menuCache.reset();
}

bool CObjectModel::GetTypeSymbol(const char* typeName, const char* symbol, std::string& value) {
    return m_containerMap->GetTypeSymbol(typeName, symbol, value);
}

bool CObjectModel::GetProperty(VTL_DB_WD* context, const char* attribute, std::string& value) {
    return m_containerMap->GetProperty(context, attribute, value);
}

bool CObjectModel::GetPropertiesBeginningWith(VTL_DB_WD* context, const char* prefix,
                                              std::map<std::string, std::string>& properties) {
    return m_containerMap->GetPropertiesBeginningWith(context, prefix, properties);
}

bool CObjectModel::WriteTypeSymbol(const char* typeName, const char* symbol, const char* value,
                                   int mode) {
    bool written = false;
    try {
        written = m_containerMap->WriteTypeSymbol(typeName, symbol, value, mode);
    } catch (...) {
        return false;
    }
    // A false result or an exception leaves the caches and their generation as they were.
    if (written)
        ClearCaches();
    return written;
}

// Replacing the maps destroys their entries, so a pointer from an earlier Lookup must not be kept
// across this call. The counter lets a Resolve still in progress notice the change; it is compared
// for equality, so wrapping round does no harm.
void CObjectModel::ClearCaches() {
    m_functionCache = std::make_unique<mapMepp>();
    m_menuCache = std::make_unique<mapMepp>();
    ++m_cacheGeneration;
}

int CObjectModel::GetDocTypeNames(std::vector<std::pair<std::string, std::string>>& names) {
    return m_containerMap->GetDocTypeNames(names);
}

int CObjectModel::GetDocTypeNamesWithInfo(std::vector<std::pair<std::string, std::string>>& names,
                                          const char* itemName, const char* itemValue) {
    return m_containerMap->GetDocTypeNamesWithInfo(names, itemName, itemValue);
}

int CObjectModel::GetEntityTypeNames(std::vector<std::string>& names, bool withDescriptionOnly) {
    return m_containerMap->GetEntityTypeNames(names, withDescriptionOnly);
}

bool CObjectModel::EntityTypeIsParentOf(const char* parent, const char* child, bool anyKind) {
    return m_containerMap->EntityTypeIsParentOf(parent, child, anyKind);
}

const CObjectRights* CObjectModel::GetObjectRights(const char* typeName) {
    return m_containerMap->GetObjectRights(typeName);
}

int CObjectModel::GetElementTypeRights(const char* typeName) {
    // All ten rights bits.
    constexpr int kAllRights = 1023;
    // The result is used without a null check because GetObjectRights promises a record. When
    // kRightsNotSet is among the bits, the others are ignored and 1023 (bits 0 to 9) is returned;
    // otherwise the value passes through unchanged.
    const std::uint32_t rights = GetObjectRights(typeName ? typeName : "")->GetUserRights();
    return (rights & CObjectRights::kRightsNotSet) ? kAllRights : static_cast<int>(rights);
}

void CObjectModel::DumpModules(std::FILE* stream) {
    if (stream != nullptr)
        m_containerMap->DumpAll(stream);
}

void CObjectModel::DumpElementTypeRights(std::FILE* stream) {
    if (stream != nullptr)
        m_containerMap->DumpRights(stream);
}
