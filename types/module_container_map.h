#pragma once
// CModuleContainerMap, the session's configured types by upper-cased name (one name space for
// folders, application, document and element types), owned by the object model: the searches of
// a function or menu from a type up its parents, the applications of a document type, symbols,
// type lists, the type hierarchy and the rights records. The map owns its containers. It is used
// on its session's calling thread only; nothing here is locked.

#include "types/menu_interface.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CModuleBase;
class CModuleContainer;
class CObjectRights;
class CVANTRELUser;
struct VTL_DB_WD;

// A search's result: the container and its module that define a name; both null when none does.
using FoundModule = std::pair<CModuleContainer*, CModuleBase*>;

class CModuleContainerMap {
public:
    CModuleContainerMap();
    virtual ~CModuleContainerMap();
    CModuleContainerMap(const CModuleContainerMap&) = delete;
    CModuleContainerMap& operator=(const CModuleContainerMap&) = delete;

    // Builds the map from the session's configuration. The configured types are not read yet:
    // the map stays empty.
    void Initialize(CVANTRELUser* session);

    // The container of the name (any case), or defaultContainer when the map has none.
    CModuleContainer* FindContainer(const char* name, CModuleContainer* defaultContainer) const;
    CModuleContainer* FindContainerExact(const char* name) const;

    // From the context's active type's parent (or, without one, the type of the name or the
    // default) up the parents: the first container whose modules define the function or menu.
    // The context's active type is left at the last container tried. (null, null) without a
    // context or when none defines it.
    FoundModule FindFunction(const char* typeName, const char* name, VTL_DB_WD* context,
                             CModuleContainer* defaultContainer);
    FoundModule FindMenu(const char* typeName, const char* name, VTL_DB_WD* context,
                         CModuleContainer* defaultContainer);
    // The first application of the document type that supports the function or menu, searched
    // with its parents. No type knows its applications yet: (null, null).
    FoundModule FindFunctionInApplications(const char* docTypeName, const char* name,
                                           VTL_DB_WD* context);
    FoundModule FindMenuInApplications(const char* docTypeName, const char* name,
                                       VTL_DB_WD* context);

    // The symbol of the type or of its nearest parent that has it: true and its value.
    bool GetTypeSymbol(const char* typeName, const char* symbol, std::string& value) const;
    // Writes an attribute of the type's component (mode 0 set, 1 publish, 2 both): false, as no
    // type's component can be written yet.
    bool WriteTypeSymbol(const char* typeName, const char* symbol, const char* value, int mode);
    // The attribute of the types that the context stands for: false until types carry
    // attributes for contexts.
    bool GetProperty(VTL_DB_WD* context, const char* attribute, std::string& value);
    bool GetPropertiesBeginningWith(VTL_DB_WD* context, const char* prefix,
                                    std::map<std::string, std::string>& properties);

    // Type lists: the list's size afterwards; nothing is appended until the map knows the
    // document and element types' details.
    int GetDocTypeNames(std::vector<std::pair<std::string, std::string>>& names);
    int GetDocTypeNamesWithInfo(std::vector<std::pair<std::string, std::string>>& names,
                                const char* itemName, const char* itemValue);
    int GetEntityTypeNames(std::vector<std::string>& names, bool withDescriptionOnly);
    // Whether the child type is the parent type or lies below it. Unknown or unfit types are
    // logged (20005 to 20009) and give false; the parent must be an element type unless
    // anyKind is set.
    bool EntityTypeIsParentOf(const char* parent, const char* child, bool anyKind);
    // The rights record of the type or of its nearest parent that has one, else the process-wide
    // default record; never null.
    const CObjectRights* GetObjectRights(const char* typeName) const;

    // Every container's dump, or its rights, in name order.
    void DumpAll(std::FILE* stream);
    void DumpRights(std::FILE* stream);

private:
    // Which of the two searches FindInChain runs.
    enum class Search { Function, Menu };
    FoundModule FindInChain(Search search, const char* typeName, const char* name,
                            VTL_DB_WD* context, CModuleContainer* defaultContainer);

    std::map<std::string, CModuleContainer*> m_containers; // by upper-cased name
    // Every container made, also one whose name was taken before; they own their modules.
    std::vector<std::unique_ptr<CModuleContainer>> m_owned;
    CVANTRELUser* m_session = nullptr;
};
