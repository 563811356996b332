#pragma once
// CModuleContainer, one configured type (folder, application, document or element type): its
// parent type, its name, its modules (owned), its own attributes ("symbols", keyed by the
// upper-cased name without trailing blanks) and its configuration component. The four kinds
// derive from it; the pure slots 1 to 4 also have base bodies that the kinds call from their own.
// A container is used on its session's calling thread only.

#include "interfaces/configuration_interfaces.h"
#include "platform/com/com_ptr.h"
#include "types/menu_interface.h"
#include "types/module_base.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CObjectRights;
struct ISession;
struct VTL_DB_WD;

class CModuleContainer {
public:
    static constexpr int kFolderType = 1;
    static constexpr int kApplicationType = 2;
    static constexpr int kDocumentType = 3;
    static constexpr int kElementType = 4;

    explicit CModuleContainer(ISession* session);
    virtual ~CModuleContainer();
    CModuleContainer(const CModuleContainer&) = delete;
    CModuleContainer& operator=(const CModuleContainer&) = delete;

    // Reads the type's component and makes its modules, below the parent type.
    virtual bool Init(IConfigurationComponent* component, CModuleContainer* parent) = 0;
    // Base body: the module that FindFunction finds runs the function; -1 when none does.
    virtual int CallFunction(VTL_DB_WD* context, const char* name, const char* argument,
                             const char* text) = 0;
    // Base body: the first module, in list order, that defines the function; null when none.
    virtual CModuleBase* FindFunction(VTL_DB_WD* context, const char* name) = 0;
    // Base body: the state bits from the module that FindFunction finds; -1 when none does.
    virtual int CheckFunction(VTL_DB_WD* context, const char* name, const char* argument) = 0;
    // The first module, in list order, that defines the menu; null when none does.
    virtual CModuleBase* FindMenu(VTL_DB_WD* context, const char* name);
    // That module builds the menu (its result); -1 when no module defines it.
    virtual int BuildMenu(VTL_DB_WD* context, const char* name, IMenu** first, menu_stack& menus);
    // The symbol of the name (any case), from the parents too when asked: true and its value.
    virtual bool GetSymbol(const char* name, std::string& value, bool searchParents);
    // Adds the symbols whose key begins with the prefix (any case); the parents' first when asked,
    // so that the type's own values replace theirs. The parents' result.
    virtual bool GetSymbolsByPrefix(const char* prefix, std::map<std::string, std::string>& out,
                                    bool includeParents);
    // Whether the type's modules answer the support question: false (not answered).
    virtual bool CheckMenuSupported(VTL_DB_WD* context, const char* name, bool& supported);
    virtual bool CheckFuncSupported(VTL_DB_WD* context, const char* name, bool& supported);
    // Prints the type: its modules, its symbols and its hierarchy. Nothing without a stream.
    virtual void dump(std::FILE* stream);
    // The type's rights record: none.
    virtual const CObjectRights* GetObjectRights();
    virtual void DumpRights(std::FILE* stream);
    // kFolderType, kApplicationType, kDocumentType or kElementType.
    virtual int GetKind() = 0;

    CModuleContainer* GetParent() const { return m_parent; }
    const std::string& GetName() const { return m_name; }
    bool IsAbstract() const { return m_abstract; }
    // Writes the attribute into the type's component and its symbols. mode 0 sets the attribute,
    // 1 only saves and publishes the component, 2 does both. False when the component's
    // attributes cannot be read.
    bool WriteSymbol(const char* name, const char* value, int mode);
    // Prints the parent chain, the root first: "ROOT->CHILD->THIS".
    void DumpHierarchy(std::FILE* stream) const;

protected:
    // The common initialisation that each kind's Init calls: keeps the component and the parent,
    // reads the name, the own attributes, the Abstract flag and the modules of the "Modules"
    // child. A type declaring "ISDEFAULT" as "1" or "TRUE" (any case) fills defaultSlot (the
    // object model's default container of its kind) when that is still empty; "ISDEFAULT" is
    // then dropped from the symbols whatever its value. False for a null component or unreadable
    // attributes or modules list.
    bool Init(IConfigurationComponent* component, CModuleContainer* parent,
              CModuleContainer*& defaultSlot);

    CModuleContainer* m_parent = nullptr;
    std::string m_name;
    std::vector<std::unique_ptr<CModuleBase>> m_modules;
    std::map<std::string, std::string> m_symbols;
    bool m_abstract = false;
    ISession* m_session;
    CComPtr<IConfigurationComponent> m_component;
};
