#pragma once
// CModuleContainerMap, the session's configured types by upper-cased name (one name space for
// folders, application, document and element types), owned by the object model: the searches of
// a function or menu from a type up its parents, the applications of a document type, symbols,
// type lists, the type hierarchy and the rights records. The map owns its containers. It is used
// on its session's calling thread only; nothing here is locked.

#include "interfaces/vantrel_user_interface.h"
#include "types/menu_interface.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CDocumentType;
class CModuleBase;
class CModuleContainer;
class CObjectRights;
struct ISession;
struct IConfigurationComponent;
struct VTL_DB_WD;

// A search's result: the container and its module that define a name; both null when none does.
using FoundModule = std::pair<CModuleContainer*, CModuleBase*>;

// The configuration part of a kind or structure name (any case): "FOLDER", "FOLDER_STRUCTURE",
// "FILE_TYPE", "FILE_TYPE_STRUCTURE", "ENTITY_TYPE", "ENTITY_TYPE_STRUCTURE",
// "APPLICATION_TYPE", "APPLICATION_TYPE_STRUCTURE", "VIEW_DEFINITION" and "STATUS". Any other
// name gives CONFIGTYPE_None and false.
bool ConfigTypeFromName(const char* name, CONFIGTYPE& type);

class CModuleContainerMap {
public:
    CModuleContainerMap();
    virtual ~CModuleContainerMap();
    CModuleContainerMap(const CModuleContainerMap&) = delete;
    CModuleContainerMap& operator=(const CModuleContainerMap&) = delete;

    // A new container of the kind (any case): "APPLICATION_TYPE", "FOLDER", "FILE_TYPE" or
    // "ENTITY_TYPE"; null for any other name.
    static std::unique_ptr<CModuleContainer> CreateContainer(ISession* session,
                                                             const char* kindName);

    // Builds the map from the session's configuration: the document types, element types,
    // folders and application types, each kind with its hierarchy. A kind that cannot be read is
    // logged and has no containers; the others are built all the same.
    void Initialize(ISession* session);
    // One kind: its types component and its structure component from the session; false (code
    // 20014 logged) when they cannot be had. documentTypes, when given, receives the containers
    // made.
    bool InitializeSingleType(ISession* session, const char* kindName, const char* structureName,
                              std::vector<CDocumentType*>* documentTypes);
    // One structure level: each attribute (in upper-cased name order) names a type of the kind,
    // made below the previous one (the first below parent); each child structure continues
    // below the last type made. Missing types (20012) are skipped, a name taken before (20011)
    // keeps its first container. False when a container cannot be made or the structure cannot
    // be read.
    bool InternalRecursiveInitialize(const char* kindName, IConfigurationComponent* kindComponent,
                                     IConfigurationComponent* structureComponent,
                                     CModuleContainer* parent,
                                     std::vector<CDocumentType*>* documentTypes);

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
    // The first application of the document type (or of its nearest parent document type that
    // has applications; unknown names fall back to the default application type) that answers
    // "supported", searched with its parents: its result, found or not, with the context's base
    // application set to it. (null, null) when no application supports the name.
    FoundModule FindFunctionInApplications(const char* docTypeName, const char* name,
                                           VTL_DB_WD* context);
    FoundModule FindMenuInApplications(const char* docTypeName, const char* name,
                                       VTL_DB_WD* context);

    // The symbol of the type or of its nearest parent that has it: true and its value.
    bool GetTypeSymbol(const char* typeName, const char* symbol, std::string& value) const;
    // Writes an attribute of the type's component (CModuleContainer::WriteSymbol; mode 0 set,
    // 1 publish, 2 both): false for an unknown type.
    bool WriteTypeSymbol(const char* typeName, const char* symbol, const char* value, int mode);
    // The attribute of the types that the context stands for: its folder type, its base
    // application and document type (when it has a file type), then its element type, each
    // with its parents. Logs 20002/20003 when the context's folder or its name cannot be had.
    bool GetProperty(VTL_DB_WD* context, const char* attribute, std::string& value);
    // The symbols beginning with the prefix (any case) of the context's types, each with its
    // parents, added to properties: its entity type (the root entity, else the folder's entity
    // type), its file type, then its folder's type, a later one's value replacing an earlier
    // one's. True when one of them is a known type; false for a null context, and at once when
    // the context has neither a root entity nor a folder whose entity type can be read.
    bool GetPropertiesBeginningWith(VTL_DB_WD* context, const char* prefix,
                                    std::map<std::string, std::string>& properties);

    // Type lists, appended to the list given; the list's size afterwards.
    // (name, info text) of each document type that is not abstract and has an info text, in
    // creation order.
    int GetDocTypeNames(std::vector<std::pair<std::string, std::string>>& names);
    // The same, selected by the symbol itemName (with parents): a null itemValue selects empty
    // values, an empty one values above 0, any other the values equal to it (any case), or, with
    // a "*" at its end, containing it. An empty itemName with a non-empty itemValue is logged
    // (20004) and selects nothing.
    int GetDocTypeNamesWithInfo(std::vector<std::pair<std::string, std::string>>& names,
                                const char* itemName, const char* itemValue);
    // The containers of the kind (0: every kind), in name order; with attributeName only those
    // whose symbol (with parents) is not empty, or, with attributeValue, whose upper-cased symbol
    // equals it exactly.
    int CollectContainers(std::vector<CModuleContainer*>& out, int kind, const char* attributeName,
                          const char* attributeValue);
    // The names of the element types that are not abstract (with a description only when
    // asked), in upper-cased name order.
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
    FoundModule FindInApplications(Search search, const char* docTypeName, const char* name,
                                   VTL_DB_WD* context);
    // The object model's default container of a kind; null without an object model.
    CModuleContainer* DefaultOf(int kind) const;

    std::map<std::string, CModuleContainer*> m_containers; // by upper-cased name
    // Every container made, also one whose name was taken before; they own their modules.
    std::vector<std::unique_ptr<CModuleContainer>> m_owned;
    std::vector<CDocumentType*> m_documentTypes; // in creation order; not owned
    ISession* m_session = nullptr;
};
