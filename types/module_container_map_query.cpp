// The container map's answers about types: symbols and properties, type lists, the hierarchy and
// the rights records.
#include "types/module_container_map.h"

#include "base/ansi_case.h"
#include "base/error_log.h"
#include "base/number_text.h"
#include "interfaces/vantrel_folder_interface.h"
#include "platform/com/code_page.h"
#include "platform/com/com_bstr.h"
#include "script/vtl_db_wd.h"
#include "types/document_type.h"
#include "types/module_container.h"
#include "types/object_rights.h"

namespace {

// Must give the same key as the one used when the map was built. A null name becomes an empty
// string.
std::string UpperName(const char* name) {
    std::string key = name ? name : "";
    base::ansi_upper(key);
    return key;
}

// Keeps null pointers away from the %s arguments of the log calls and from std::string, neither of
// which accepts them.
const char* Text(const char* text) {
    return text ? text : "";
}

} // namespace

bool CModuleContainerMap::GetTypeSymbol(const char* typeName, const char* symbol,
                                        std::string& value) const {
    // The loop climbs the parents itself, so GetSymbol is asked with false, for the container's
    // own symbols only. The nearest definition wins: a symbol set on both the type and its parent
    // gives the type's value.
    for (CModuleContainer* container = FindContainerExact(typeName); container != nullptr;
         container = container->GetParent())
        if (container->GetSymbol(symbol, value, false))
            return true;
    return false;
}

bool CModuleContainerMap::WriteTypeSymbol(const char* typeName, const char* symbol,
                                          const char* value, int mode) {
    // An exception from the lookup or the write is turned into false, the same answer as for an
    // unknown type.
    try {
        CModuleContainer* container = FindContainerExact(typeName);
        return container != nullptr && container->WriteSymbol(symbol, value, mode);
    } catch (...) {
        return false;
    }
}

bool CModuleContainerMap::GetProperty(VTL_DB_WD* context, const char* attribute,
                                      std::string& value) {
    // The pointer is checked with is_vtl_db_wd before the first call through it; a context that
    // does not pass gives false without a log entry.
    if (context == nullptr || !script::is_vtl_db_wd(context))
        return false;
    IVantrelFolder* folder = context->getIFolder();
    if (folder == nullptr) {
        errplog(20002,
                "Cannot retrieve Folder  from Context in CModuleContainerMap::GetProperty "
                "(Attribut=%s)",
                Text(attribute));
        return false;
    }
    CComBSTR folderName;
    if (FAILED(folder->get_Name(&folderName))) {
        errplog(20003,
                "Cannot retrieve FolderName from Context in CModuleContainerMap::GetProperty "
                "(Attribut=%s)",
                Text(attribute));
        return false;
    }
    // The folder's name serves as the name of its type. From here on the first source with the
    // attribute ends the search, so the order is the precedence: folder type, base application,
    // document type, element type.
    if (GetTypeSymbol(platform::com::BstrToAnsi(folderName).c_str(), attribute, value))
        return true;
    const std::string fileType = context->getFileType();
    if (!fileType.empty()) {
        // The base application is consulted only when the context has a file type, and before the
        // document type, so its value hides one of the same name there.
        if (context->GetBaseApp() != nullptr &&
            context->GetBaseApp()->GetSymbol(attribute, value, true))
            return true;
        if (GetTypeSymbol(fileType.c_str(), attribute, value))
            return true;
    }
    // The root entity takes precedence; the folder's entity type is read only when there is none.
    std::string entityType = Text(context->getRootEntity());
    if (entityType.empty()) {
        CComBSTR text;
        if (FAILED(folder->get_EntityType(&text)))
            return false;
        entityType = platform::com::BstrToAnsi(text);
    }
    return GetTypeSymbol(entityType.c_str(), attribute, value);
}

bool CModuleContainerMap::GetPropertiesBeginningWith(
    VTL_DB_WD* context, const char* prefix, std::map<std::string, std::string>& properties) {
    if (context == nullptr || !script::is_vtl_db_wd(context))
        return false;
    IVantrelFolder* folder = context->getIFolder();
    // The list is ordered from weakest to strongest, because a later type's value replaces an
    // earlier one's. With a symbol on both the entity type and the folder type, the folder's value
    // remains. GetProperty reaches the same preference by asking the folder first and stopping.
    // The base application is not asked here.
    std::vector<std::string> types{Text(context->getRootEntity())};
    if (types.front().empty()) {
        CComBSTR text;
        // A missing folder matters only here, where the root entity is empty. With a root entity
        // the search goes on without the folder's type.
        if (folder == nullptr || FAILED(folder->get_EntityType(&text)))
            return false;
        types.front() = platform::com::BstrToAnsi(text);
    }
    const std::string fileType = context->getFileType();
    if (!fileType.empty())
        types.push_back(fileType);
    CComBSTR folderName;
    // A folder name that cannot be read just leaves that type out, whereas GetProperty logs it and
    // returns false.
    if (folder != nullptr && SUCCEEDED(folder->get_Name(&folderName)))
        types.push_back(platform::com::BstrToAnsi(folderName));
    bool found = false;
    for (const std::string& type : types) {
        CModuleContainer* container = FindContainer(type.c_str(), nullptr);
        if (container != nullptr && container->GetSymbolsByPrefix(prefix, properties, true))
            found = true;
    }
    return found;
}

int CModuleContainerMap::GetDocTypeNames(std::vector<std::pair<std::string, std::string>>& names) {
    for (CDocumentType* type : m_documentTypes)
        if (!type->IsAbstract() && !type->GetInfo().empty())
            names.emplace_back(type->GetName(), type->GetInfo());
    return static_cast<int>(names.size());
}

int CModuleContainerMap::GetDocTypeNamesWithInfo(
    std::vector<std::pair<std::string, std::string>>& names, const char* itemName,
    const char* itemValue) {
    // Without an item name there is nothing to select by: a value alone is refused and the list
    // stays as it was, while neither name nor value means the unfiltered list.
    if (itemName == nullptr || *itemName == '\0') {
        if (itemValue != nullptr && *itemValue != '\0') {
            errplog(20004, "GetDocTypeNamesWithInfo(): Invalid input. Empty Itemname but "
                           "nonempty Itemvalue !!");
            return static_cast<int>(names.size());
        }
        return GetDocTypeNames(names);
    }
    // A value whose first "*" is its last character is a pattern: the values containing the rest.
    std::string wanted = Text(itemValue);
    // "inv*" is a pattern and, cut and upper-cased, finds "MYINVOICE". "A*B*" is not, since its
    // first star is at 1 and its last character at 3; it is compared as a whole, stars included. A
    // lone "*" leaves an empty text, which every symbol contains.
    const bool pattern = !wanted.empty() && wanted.find('*') == wanted.size() - 1;
    if (pattern)
        wanted.pop_back();
    base::ansi_upper(wanted);
    for (CDocumentType* type : m_documentTypes) {
        if (type->IsAbstract() || type->GetInfo().empty())
            continue;
        std::string symbol;
        // A type for which GetSymbol returns false is passed over for each kind of itemValue. A
        // null itemValue therefore selects types that have the symbol with an empty value, not
        // those without it.
        if (!type->GetSymbol(itemName, symbol, true))
            continue;
        bool selected = false;
        // Null and empty are different requests, so itemValue itself is tested; in wanted both
        // have become an empty string.
        if (itemValue == nullptr) {
            selected = symbol.empty();
        } else if (*itemValue == '\0') {
            // The symbol is read as a number: "3" selects the type, "0" does not.
            selected = bounded_atoi(symbol.c_str()) > 0;
        } else {
            base::ansi_upper(symbol);
            selected = symbol == wanted || (pattern && symbol.find(wanted) != std::string::npos);
        }
        if (selected)
            names.emplace_back(type->GetName(), type->GetInfo());
    }
    return static_cast<int>(names.size());
}

int CModuleContainerMap::CollectContainers(std::vector<CModuleContainer*>& out, int kind,
                                           const char* attributeName, const char* attributeValue) {
    for (const auto& [key, container] : m_containers) {
        if (kind != 0 && kind != container->GetKind())
            continue;
        // attributeValue has an effect only together with attributeName; without a name only the
        // kind filters.
        if (attributeName != nullptr) {
            std::string symbol;
            container->GetSymbol(attributeName, symbol, true);
            base::ansi_upper(symbol);
            // Only the symbol was upper-cased, so the caller must pass the value in upper case:
            // "TRUE" matches a symbol "true", but "true" matches nothing.
            if (attributeValue == nullptr ? symbol.empty() : symbol != attributeValue)
                continue;
        }
        out.push_back(container);
    }
    return static_cast<int>(out.size());
}

int CModuleContainerMap::GetEntityTypeNames(std::vector<std::string>& names,
                                            bool withDescriptionOnly) {
    std::vector<CModuleContainer*> types;
    // With a name and a null value CollectContainers drops the types whose symbol is empty, which
    // is the description filter. Passing a null name turns that filter off. Abstract types are
    // still in the result and are removed below.
    CollectContainers(types, CModuleContainer::kElementType,
                      withDescriptionOnly ? "Description" : nullptr, nullptr);
    for (CModuleContainer* type : types)
        if (!type->IsAbstract())
            names.push_back(type->GetName());
    return static_cast<int>(names.size());
}

bool CModuleContainerMap::EntityTypeIsParentOf(const char* parent, const char* child,
                                               bool anyKind) {
    // Searches the map directly instead of using FindContainerExact, which returns null both for
    // an unknown name and for a null entry; the two are logged under different codes here.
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
    // Only the parent's kind is tested. A child of another kind is accepted and simply gives false
    // if its parents do not lead to the parent container.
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
    // Starts at the child itself, so a type counts as its own parent. Containers are compared by
    // address, which works because both names were resolved through the same map.
    for (CModuleContainer* type = childEntry->second; type != nullptr; type = type->GetParent())
        if (type == parentContainer)
            return true;
    return false;
}

const CObjectRights* CModuleContainerMap::GetObjectRights(const char* typeName) const {
    // The first record on the way up is returned whole; records of several levels are not merged.
    // An unknown type name skips the loop and gets the default record, so callers need no null
    // test.
    for (CModuleContainer* container = FindContainerExact(typeName); container != nullptr;
         container = container->GetParent())
        if (const CObjectRights* rights = container->GetObjectRights())
            return rights;
    return &CObjectRights::Default();
}
