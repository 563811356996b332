#pragma once
// CObjectModel, the session's function and menu dispatcher: a name with a working-data context
// goes to the built-in public functions ("___" names) or to the first module found along the
// context's folder type, document type's applications, document type and element type (each with
// its parents); "Super." asks from above the running type. It owns the session's container map,
// the two result caches and the document-type definitions, and forwards the scripts' type
// questions to the map. One per session, made by the login, used on the session's calling
// thread; the trace stack level and last trace category are process-wide atomics.

#include "interfaces/type_model.h"
#include "types/doc_type_definitions.h"
#include "types/menu_interface.h"
#include "types/module_cache.h"
#include "types/module_container_map.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CObjectRights;
struct ISession;
struct VTL_DB_WD;

class CObjectModel : public ITypeModel {
public:
    // Registers itself with the session (SetObjectModel), builds the container map, then makes
    // the document-type definitions.
    explicit CObjectModel(ISession* session);
    // Deletes the container map (with its containers and modules), unregisters itself, then
    // deletes the document-type definitions.
    virtual ~CObjectModel();
    CObjectModel(const CObjectModel&) = delete;
    CObjectModel& operator=(const CObjectModel&) = delete;

    // Dispatch. The context may be null or untagged (then only the built-in functions are
    // reached); it is copied, never changed. Names are 8-bit texts.
    // The function's result: a module's, else the built-in list's (99 for an unknown name);
    // -1 for a null name.
    int CallFunction(VTL_DB_WD* context, const char* name, const char* argument, const char* text);
    // Whether a module or the built-in list knows the name; false for a null name.
    bool FunctionExists(VTL_DB_WD* context, const char* name);
    // The function's state bits for menus; -117 when nothing knows the name.
    int CheckCondition(VTL_DB_WD* context, const char* name, const char* argument);
    // The defining module builds the menu into *first (0 built, 1 refused, 2 already being
    // built); -1 when no module defines the menu.
    int BuildMenu(VTL_DB_WD* context, const char* name, IMenu** first);
    // The same within a request that is building the menus named in menus.
    int BuildMenuEx(VTL_DB_WD* context, const char* name, IMenu** first, menu_stack& menus);
    // The cached searches, and the searches themselves. They change the context given (its
    // active type, base application and possibly its record): callers pass a copy.
    FoundModule ResolveFunction(VTL_DB_WD* context, const char* name);
    FoundModule ResolveMenu(VTL_DB_WD* context, const char* name);
    FoundModule SearchFunction(VTL_DB_WD* context, const char* name);
    FoundModule SearchMenu(VTL_DB_WD* context, const char* name);

    // Forwards to the container map.
    bool GetTypeSymbol(const char* typeName, const char* symbol, std::string& value) override;
    bool GetProperty(VTL_DB_WD* context, const char* attribute, std::string& value) override;
    bool GetPropertiesBeginningWith(VTL_DB_WD* context, const char* prefix,
                                    std::map<std::string, std::string>& properties) override;
    // False also when writing throws. A successful write empties both caches, since the searches
    // read type symbols that decide where a name is found.
    bool WriteTypeSymbol(const char* typeName, const char* symbol, const char* value, int mode);
    int GetDocTypeNames(std::vector<std::pair<std::string, std::string>>& names);
    int GetDocTypeNamesWithInfo(std::vector<std::pair<std::string, std::string>>& names,
                                const char* itemName, const char* itemValue);
    int GetEntityTypeNames(std::vector<std::string>& names, bool withDescriptionOnly);
    bool EntityTypeIsParentOf(const char* parent, const char* child, bool anyKind) override;
    // Never null; the record stays owned by the object model (or is the process-wide default).
    const CObjectRights* GetObjectRights(const char* typeName);
    // The user's rights on the type (null: ""); 1023, every right, when the type's record has
    // no rights set for the user.
    int GetElementTypeRights(const char* typeName) override;
    // Nothing without a stream.
    void DumpModules(std::FILE* stream);
    void DumpElementTypeRights(std::FILE* stream);

    // Each argument that is not -1 replaces its setting (low 4 bits); returns
    // level | outputFlags << 4 | categoryMask << 8.
    int SetTraceOptions(int level, int outputFlags, int categoryMask);
    // The module trace. code: bits 0-3 the line's level, bits 4-7 its category (15: the last one
    // used), 0x100 one stack level up before the line, 0x200 one down after it. With output flag
    // 2 the line goes to the error log (8100) with the stack level.
    void Trace(int code, const char* name, const char* message);
    // Trace with the name in two parts, joined only when the line is written.
    void Trace(int code, const char* name, const std::string& nameRest, const char* message);
    // printf-style text, cut at 8192 characters, to the debugger output; the first two
    // arguments are not used.
    static void TraceDebug(CObjectModel* objectModel, int code, const char* format, ...)
        __attribute__((format(printf, 3, 4)));

    ISession* GetSession() const { return m_session; }
    CModuleContainerMap* GetContainerMap() const { return m_containerMap.get(); }
    // The session's document-type definitions, owned by the object model; never null.
    CDTY_VTL* GetDty() const { return m_docTypes.get(); }
    CDTY_VTL* GetDocTypes() const override { return GetDty(); }
    // The default containers of each kind, set by the first type of the kind that declares
    // itself default while the map is built.
    CModuleContainer*& DefaultElementType() { return m_defaultElementType; }
    CModuleContainer*& DefaultApplicationType() { return m_defaultApplicationType; }
    CModuleContainer*& DefaultDocumentType() { return m_defaultDocumentType; }
    CModuleContainer*& DefaultFolderType() { return m_defaultFolderType; }

private:
    enum class Search { Function, Menu };
    FoundModule Resolve(Search search, VTL_DB_WD* context, const char* name);
    FoundModule SearchTypes(Search search, VTL_DB_WD* context, const char* name);
    // The folder type's switch to the same record in the root entity's identity folder
    // (types/object_model_identity.cpp): the context takes that record when the folder type
    // asks for it. False when the switch failed and the whole search ends (logged, 3000).
    bool SwitchIdentity(Search search, VTL_DB_WD* context, const std::string& folder);
    // Forgets every cached search result (a new generation of the caches).
    void ClearCaches();

    int m_traceLevel = 0;
    int m_traceOutput = 0;
    int m_traceCategories = 0;
    std::unique_ptr<CModuleContainerMap> m_containerMap;
    ISession* m_session;
    std::unique_ptr<CDTY_VTL> m_docTypes;
    std::unique_ptr<mapMepp> m_functionCache;
    std::unique_ptr<mapMepp> m_menuCache;
    unsigned m_cacheGeneration = 0; // counts ClearCaches
    CModuleContainer* m_defaultElementType = nullptr;
    CModuleContainer* m_defaultApplicationType = nullptr;
    CModuleContainer* m_defaultDocumentType = nullptr;
    CModuleContainer* m_defaultFolderType = nullptr;
};
